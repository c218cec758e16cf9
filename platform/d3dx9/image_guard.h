// Checks made before stb_image sees a file: the copy we build against trusts
// some header fields (a JPEG Huffman table with more than 256 codes overruns
// its tables; truncated BMP, TGA and JPEG files decode as if padded with zeros).
#pragma once

#include <d3dx9/tex.h>

namespace prism::d3dx9 {

// False for a JPEG whose Huffman tables are malformed or whose segments run
// past the end of the file.
bool JpegSegmentsSound(const BYTE* data, size_t size);

// False for an uncompressed BMP or TGA file too short for its pixels.
bool BmpComplete(const BYTE* data, size_t size);
bool TgaComplete(const BYTE* data, size_t size);

// False when the file is too small to hold a w x h image even at the best
// compression its format allows (a tiny file claiming a huge image would be
// decoded in full, padded with zeros).
bool PlausibleSize(D3DXIMAGE_FILEFORMAT format, const BYTE* data, size_t size, UINT w, UINT h);

}  // namespace prism::d3dx9
