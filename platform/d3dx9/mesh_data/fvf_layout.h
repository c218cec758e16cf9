// Where each vertex component of an FVF code lives, for building and reading
// mesh vertices, plus the published FVF size and declarator functions.
#pragma once

#include <d3dx9/mesh.h>

namespace prism::d3dx9 {

struct FvfLayout {
  bool valid = false;
  UINT stride = 0;
  int position = -1;  // byte offsets, -1 when absent
  UINT positionFloats = 0;
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  UINT texCount = 0;
  int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  UINT texFloats[8] = {};
};

// Valid when the FVF names a position and only bits this layer knows.
FvfLayout LayoutOf(DWORD fvf);

}  // namespace prism::d3dx9
