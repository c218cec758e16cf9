// Pass states on the device: each state assignment of a pass set through the
// IDirect3DDevice9 calls it stands for, and recorded into the state block
// that Begin captures and End applies.
#pragma once

#include <d3d9.h>

#include "effect_parameters.h"
#include "effect_parser.h"

namespace prism::d3dx9 {

// Sets one state of a pass (any kind but shaders, textures and samplers,
// which the effect binds itself). `parameter` is the value a <param> names,
// null for a literal value.
void ApplyPassState(IDirect3DDevice9* device, const StateAssignment& a, const ParameterValue* parameter);

// While the device records a state block: sets each device state the
// assignment changes to its current value, so the block holds just those.
void RecordPassState(IDirect3DDevice9* device, const StateAssignment& a);
void RecordSamplerState(IDirect3DDevice9* device, DWORD unit, DWORD state);
void RecordTexture(IDirect3DDevice9* device, DWORD stage);

}  // namespace prism::d3dx9
