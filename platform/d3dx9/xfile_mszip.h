// MSZIP compression of X files ("tzip"/"bzip" in the header).
#pragma once

#include <windows.h>

#include <vector>

namespace prism::d3dx9 {

// Undoes MSZIP compression: a file with the plain header ("txt "/"bin ") and
// the decompressed body. False for a broken stream. Uncompressed files are
// returned unchanged.
bool DecompressXFile(const BYTE* data, size_t size, std::vector<BYTE>* out);

}  // namespace prism::d3dx9
