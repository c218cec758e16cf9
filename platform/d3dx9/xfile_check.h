// What the importer is given: every X file is checked and written again
// before the importer sees it. The importer trusts counts and indices (it
// reads past its arrays for a face index equal to the vertex count) and its
// text tokeniser disagrees with any other on odd input, so it only ever reads
// a binary file in one layout, holding only the templates it turns into the
// mesh, each with exactly the numbers that template has.
#pragma once

#include <windows.h>

#include <vector>

namespace prism::d3dx9 {

// Checks an uncompressed text or binary X file and writes it to `out` as a
// binary file ("xof 0303bin 0032") of its frames, frame transforms, meshes
// with their normals, texture coordinates, vertex colours and material lists,
// and materials with their texture file names; other templates are dropped.
// False when the file is malformed or a count, index or number does not hold.
bool RewriteXFile(const BYTE* data, size_t size, std::vector<BYTE>* out);

}  // namespace prism::d3dx9
