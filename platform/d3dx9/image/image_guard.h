// Checks made before stb_image sees a file: the copy we build against decodes
// truncated BMP and TGA files as if padded with zeros, trusts PNG chunk
// lengths, and decodes in full a tiny file that claims a huge image.
#pragma once

#include <d3dx9/tex.h>

namespace prism::d3dx9 {

// False for an uncompressed BMP or TGA file too short for its pixels.
bool BmpComplete(const BYTE* data, size_t size);
bool TgaComplete(const BYTE* data, size_t size);

// False for a PNG whose chunks run past the end of the file (stb_image would
// reserve memory for the lengths they claim first).
bool PngChunksComplete(const BYTE* data, size_t size);

// False when the file is too small to hold a w x h image even at the best
// compression its format allows (a tiny file claiming a huge image would be
// decoded in full, padded with zeros).
bool PlausibleSize(D3DXIMAGE_FILEFORMAT format, const BYTE* data, size_t size, UINT w, UINT h);

}  // namespace prism::d3dx9
