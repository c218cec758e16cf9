// Bit counts of the surface formats the enumeration filters on; 0 for any
// format not in the tables.
#pragma once

#include <d3d9.h>

UINT ColorBitsOf(D3DFORMAT fmt);    // bits per colour channel
UINT AlphaBitsOf(D3DFORMAT fmt);
UINT DepthBitsOf(D3DFORMAT fmt);
UINT StencilBitsOf(D3DFORMAT fmt);
