// Resizing A8R8G8B8 texels with the D3DX filters: point (nearest), linear and
// triangle (a tent filter), box; and the box halving of a mip chain.
#pragma once

#include <d3dx9/core.h>

#include <vector>

namespace prism::d3dx9 {

// filter: D3DX_FILTER_* (the low byte counts; D3DX_DEFAULT is TRIANGLE).
std::vector<BYTE> ResizeBgra(const std::vector<BYTE>& src, UINT width, UINT height, UINT newWidth, UINT newHeight,
                             DWORD filter);

// The next mip level: each texel the mean of a 2 x 2 block (edges repeated).
std::vector<BYTE> HalveBgra(const std::vector<BYTE>& src, UINT width, UINT height, UINT newWidth, UINT newHeight);

}  // namespace prism::d3dx9
