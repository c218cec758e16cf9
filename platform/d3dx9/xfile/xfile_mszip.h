// MSZIP compression of X files ("tzip"/"bzip" in the header).
#pragma once

#include <windows.h>

#include <vector>

namespace prism::d3dx9 {

// Inflates a compressed X file into a file with the plain header ("txt "/
// "bin ") and the inflated body. False for a broken stream, and for one
// that inflates past the size its header declares or past `maxBytes`: the
// inflation stops there, so a small file cannot claim unbounded memory.
bool DecompressXFile(const BYTE* data, size_t size, size_t maxBytes, std::vector<BYTE>* out);

}  // namespace prism::d3dx9
