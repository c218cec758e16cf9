// A structural check of X files before the importer sees them: the importer
// trusts counts and indices (it reads past its arrays for a face index equal
// to the vertex count and silently drops larger ones), so every index and
// count that the mesh templates carry is validated here first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace prism::d3dx9 {

// Undoes MSZIP compression ("tzip"/"bzip"): a file with the plain header
// ("txt "/"bin ") and the decompressed body. False for a broken stream.
// Uncompressed files are returned unchanged.
bool DecompressXFile(const BYTE* data, size_t size, std::vector<BYTE>* out);

// True when the (uncompressed) file is well formed and every Mesh,
// MeshNormals, MeshTextureCoords, MeshVertexColors, MeshMaterialList,
// SkinWeights and FrameTransformMatrix object is consistent.
bool CheckXFile(const BYTE* data, size_t size);

}  // namespace prism::d3dx9
