// Writes a MeshData as a text X file (format "xof 0303txt 0032"): one Mesh
// with MeshNormals, MeshTextureCoords and MeshMaterialList.
#pragma once

#include <string>

#include "mesh_data.h"

namespace mediagen {

// The file's whole text; deterministic for the same mesh.
std::string FormatXFile(const MeshData& mesh, const char* meshName);

}  // namespace mediagen
