// A surface's texels read out and written back: rectangles checked against
// the surface, locked directly or, for surfaces that cannot be locked (render
// targets, the back buffer), read through a system-memory copy.
#pragma once

#include <d3dx9.h>

#include "image_decode.h"

namespace prism::d3dx9 {

// The rectangle, or the whole surface for null; false when it is empty or
// reaches outside the surface.
bool ResolveRect(const D3DSURFACE_DESC& desc, const RECT* rect, RECT* out);

// The texels of the rectangle in the surface's own format (one level).
HRESULT ReadSurface(IDirect3DSurface9* surface, const RECT& rect, DecodedImage* out);

// A8R8G8B8 texels of the rectangle's size written into it, converted to the
// surface's format. D3DERR_INVALIDCALL for a surface that cannot be locked.
HRESULT WriteSurface(IDirect3DSurface9* surface, const RECT& rect, const std::vector<BYTE>& bgra);

}  // namespace prism::d3dx9
