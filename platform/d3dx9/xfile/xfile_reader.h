// Reads an X file (text or binary, plain or MSZIP-compressed, 32- or 64-bit
// floats) into one mesh: the meshes of the file in file order with their
// frame transforms applied, one attribute per material of their material
// lists concatenated in file order.
#pragma once

#include "mesh_data.h"
#include "xfile_parser.h"

#include <cstddef>
#include <vector>

namespace prism::d3dx9 {

// The most a compressed file inflates to: the loaders' own limit on what they
// read from one file, so a small file cannot stand for a larger one.
constexpr size_t kMaxInflatedXFileBytes = size_t{1} << 30;

struct XFileContents {
  MeshData mesh;
  std::vector<XMaterial> materials;
};

// Whether `size` bytes can begin an X file: the 16-byte header of a format
// and float size this reader takes.
bool StartsLikeXFile(const BYTE* head, size_t size);

// S_OK, D3DXERR_INVALIDDATA for anything that is not a readable X file
// (one without a mesh included, or one whose frames move a vertex to
// infinity), or D3DXERR_LOADEDMESHHASNODATA for a file
// whose meshes have no triangles. `out` is left
// as it was on failure.
HRESULT ReadXFile(const void* data, size_t size, XFileContents* out);

}  // namespace prism::d3dx9
