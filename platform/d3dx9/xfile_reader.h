// Reads an X file (text, binary or MSZIP-compressed) into one mesh with the
// frame transforms applied and one attribute per material, as the file has it.
#pragma once

#include "mesh_data.h"

#include <optional>
#include <string>

namespace prism::d3dx9 {

struct XMaterial {
  D3DMATERIAL9 material{};
  std::optional<std::string> textureFilename;
};

struct XFileContents {
  MeshData mesh;
  std::vector<XMaterial> materials;
};

// S_OK, D3DXERR_INVALIDDATA for anything that is not a readable X file, or
// D3DXERR_LOADEDMESHHASNODATA for a file without triangles.
HRESULT ReadXFile(const void* data, size_t size, XFileContents* out);

}  // namespace prism::d3dx9
