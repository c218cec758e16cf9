// The seam between the effect system (platform/d3dx9) and the device's draw
// path (platform/d3d9): an effect hands the device its GL program, drawn in
// place of the fixed-function one with its vertex inputs bound by Direct3D
// semantic, and its constants, which it writes into the device's storage.
#pragma once

#include <d3d9.h>

#include "program_override.h"

#include <cstddef>
#include <string>

namespace prism::d3d9 {

class ConstantStorage;

// Makes the device's GL context current; false for a null or foreign device.
bool MakeDeviceCurrent(IDirect3DDevice9* device);

// Draws of this device use the given program (the pointer must stay valid
// until cleared) instead of the fixed-function program, until called again
// with nullptr. Textures and sampler states of stages 0-7 are still bound by
// the device at draw time, so an effect binds its samplers to texture units
// and sets textures with IDirect3DDevice9::SetTexture. Programs linked
// outside the draw path leave the current program as they found it.
void SetProgramOverride(IDirect3DDevice9* device, const ProgramOverride* program);

// The device's per-stage constant storage (see constant_storage.h), which an
// effect writes its stages' blocks into: stage 0 vertex, 1 pixel, laid out as
// the program's block. Draws upload what changed. Null for a null or foreign
// device; valid as long as the device.
ConstantStorage* ConstantStorageOf(IDirect3DDevice9* device);

// Draws with a program override first call beforeDraw(context), so an effect
// can hand over constants changed since it last did. A null beforeDraw
// removes the callback, but only if `context` is the one installed. Cleared by
// Reset too.
void SetBeforeDraw(IDirect3DDevice9* device, void (*beforeDraw)(void* context), void* context);

// GL texture name behind a texture (0 for null). For tests and effects.
unsigned GLTextureName(IDirect3DBaseTexture9* texture);

}  // namespace prism::d3d9
