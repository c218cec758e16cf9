// The device states a sprite batch draws with, set at Begin unless the
// caller keeps its own (D3DXSPRITE_DONOTMODIFY_RENDERSTATE).
#pragma once

#include <d3dx9.h>

namespace prism::d3dx9 {

void SetSpriteStates(IDirect3DDevice9* device, DWORD flags);

}  // namespace prism::d3dx9
