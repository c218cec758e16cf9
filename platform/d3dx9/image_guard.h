// Checks made before stb_image sees a file: the copy we build against trusts
// some header fields (a JPEG Huffman table with more than 256 codes overruns
// its tables; truncated BMP and TGA files decode as if padded with zeros).
#pragma once

#include <windows.h>

namespace prism::d3dx9 {

// False for a JPEG whose Huffman tables are malformed or whose segments run
// past the end of the file.
bool JpegSegmentsSound(const BYTE* data, size_t size);

// False for an uncompressed BMP or TGA file too short for its pixels.
bool BmpComplete(const BYTE* data, size_t size);
bool TgaComplete(const BYTE* data, size_t size);

}  // namespace prism::d3dx9
