// Image files decoded for textures: BMP, PNG and TGA through stb_image and
// JPEG through libjpeg-turbo as 32-bit pixels, DDS by our own reader with
// every level in its file format.
#pragma once

#include <d3dx9/tex.h>

#include <vector>

namespace prism::d3dx9 {

struct ImageLevel {
  UINT width = 0;
  UINT height = 0;
  std::vector<BYTE> data;  // rows packed (block rows for DXT formats)
};

struct DecodedImage {
  D3DFORMAT format = D3DFMT_UNKNOWN;  // of every level's data
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  std::vector<ImageLevel> levels;     // at least one
};

// S_OK or D3DXERR_INVALIDDATA (unknown, truncated or inconsistent file).
HRESULT DecodeImage(const BYTE* data, size_t size, DecodedImage* out);

// What D3DX reports of a decoded image: its top level's size, its format,
// level count and file format.
void DescribeImage(const DecodedImage& image, D3DXIMAGE_INFO* info);

// Whether `size` bytes can begin an image file of a format read here.
bool StartsLikeImage(const BYTE* head, size_t size);

// Only the header: size, format, levels. S_OK or D3DXERR_INVALIDDATA.
HRESULT ReadImageInfo(const BYTE* data, size_t size, D3DXIMAGE_INFO* info);

// Bytes of one level of a format this layer reads or writes (0 for others).
size_t LevelBytes(D3DFORMAT format, UINT width, UINT height);
// Bytes per row (per block row for DXT formats).
size_t RowBytes(D3DFORMAT format, UINT width);
bool IsBlockCompressed(D3DFORMAT format);

// One level converted to A8R8G8B8 memory order (B, G, R, A bytes per texel).
std::vector<BYTE> ToBgra(D3DFORMAT format, const ImageLevel& level);
// A8R8G8B8 texels converted to format; false for a format not supported.
bool FromBgra(const std::vector<BYTE>& bgra, UINT width, UINT height, D3DFORMAT format, std::vector<BYTE>* out);

}  // namespace prism::d3dx9
