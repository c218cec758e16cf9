// Fuzzes the X-file path: any bytes either fail with a result code or give a
// mesh whose indices and attributes are in range.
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
    if (!contents.materials.empty() && a >= contents.materials.size()) std::abort();
  return 0;
}
