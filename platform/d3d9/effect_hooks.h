// The seam between the effect system (platform/d3dx9) and the device's draw
// path (platform/d3d9): an effect hands the device its GL program, drawn in
// place of the fixed-function one with its vertex inputs bound by Direct3D
// semantic, and its constants, which the device uploads and binds.
#pragma once

#include <d3d9.h>

#include "program_override.h"

#include <cstddef>
#include <string>

namespace prism::d3d9 {

// Makes the device's GL context current; false for a null or foreign device.
bool MakeDeviceCurrent(IDirect3DDevice9* device);

// Draws of this device use the given program (the pointer must stay valid
// until cleared) instead of the fixed-function program, until called again
// with nullptr. Textures and sampler states of stages 0-7 are still bound by
// the device at draw time, so an effect binds its samplers to texture units
// and sets textures with IDirect3DDevice9::SetTexture.
//
// The device re-issues glUseProgram on every draw (it caches no program
// binding), as programs are linked outside its draw path.
void SetProgramOverride(IDirect3DDevice9* device, const ProgramOverride* program);

// The bytes of an effect stage's uniform block (stage 0 vertex, 1 pixel), laid
// out as the program's block: the device keeps a copy, and the next draw with
// an effect program uploads it into a buffer of the device and binds it to
// kEffectConstantBinding[stage], unless the device holds these bytes already.
void SetEffectConstants(IDirect3DDevice9* device, int stage, const void* bytes, size_t size);

// Draws with a program override first call beforeDraw(context), so an effect
// can hand over constants changed since it last did. A null beforeDraw
// removes the callback, but only if `context` is the one installed. Cleared by
// Reset too.
void SetBeforeDraw(IDirect3DDevice9* device, void (*beforeDraw)(void* context), void* context);

// GL texture name behind a texture (0 for null). For tests and effects.
unsigned GLTextureName(IDirect3DBaseTexture9* texture);

}  // namespace prism::d3d9
