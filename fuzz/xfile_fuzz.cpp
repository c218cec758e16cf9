// Fuzzes the X-file reader (MSZIP, lexer, parser, mesh assembly): any bytes
// either fail with a result code or give a mesh whose indices and
// attributes are in range, every attribute naming one of its materials.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "d3dx9/xfile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prism::d3dx9::XFileContents contents;
  if (prism::d3dx9::ReadXFile(data, size, &contents) != S_OK) return 0;
  const prism::d3dx9::MeshData& mesh = contents.mesh;
  if (!prism::d3dx9::IndicesValid(mesh)) std::abort();
  for (DWORD a : mesh.attributes)
    if (a >= contents.materials.size()) std::abort();
  if (mesh.attributes.size() * 3 != mesh.indices.size()) std::abort();
  return 0;
}
