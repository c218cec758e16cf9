// Fuzzes the X-file reader (MSZIP, lexer, parser, mesh assembly) and what the
// loader and the mesh object do next (adjacency, in-place optimisation): any
// bytes either fail with a result code or give a mesh whose indices and
// attributes are in range, every attribute naming one of its materials, with
// adjacency that names real faces and an optimised mesh that is still valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "xfile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prism::d3dx9::XFileContents contents;
  if (prism::d3dx9::ReadXFile(data, size, &contents) != S_OK) return 0;
  prism::d3dx9::MeshData& mesh = contents.mesh;
  if (!prism::d3dx9::IndicesValid(mesh)) std::abort();
  if (mesh.attributes.size() * 3 != mesh.indices.size()) std::abort();
  for (DWORD a : mesh.attributes)
    if (a >= contents.materials.size()) std::abort();
  const std::vector<DWORD> adjacency = prism::d3dx9::GenerateAdjacency(mesh, 0.0f);
  if (adjacency.size() != mesh.indices.size()) std::abort();
  for (DWORD n : adjacency)
    if (n != prism::d3dx9::kNoNeighbour && n >= mesh.NumFaces()) std::abort();
  prism::d3dx9::OptimizeResult result;
  constexpr DWORD kLoaderFlags = 0x07000000;  // compact, attribute sort, vertex cache
  if (prism::d3dx9::Optimize(mesh, kLoaderFlags, adjacency.data(), &result) != S_OK) std::abort();
  if (!prism::d3dx9::IndicesValid(mesh)) std::abort();
  return 0;
}
