// Image files written from texels: BMP, PNG, TGA and JPEG through
// stb_image_write from A8R8G8B8 texels, DDS by our own writer with every
// level in a format the DDS reader takes back.
#pragma once

#include <d3dx9/tex.h>

#include <vector>

#include "image_decode.h"

namespace prism::d3dx9 {

// The image's levels (all in image.format) as a file of the given format:
// BMP and DIB, PNG, TGA and JPG of the top level (with alpha where the
// format has it and the file can hold it), DDS of every level (formats the
// DDS reader does not take are written as A8R8G8B8). D3DERR_INVALIDCALL for
// a file format that cannot be written, E_OUTOFMEMORY when memory runs out.
HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT fileFormat, const DecodedImage& image, std::vector<BYTE>* out);

// Whether texels of the format carry alpha.
bool HasAlpha(D3DFORMAT format);

}  // namespace prism::d3dx9
