// Image writers: stb_image_write for BMP, PNG, TGA and JPEG, and DDS by hand.
#include "image_encode.h"

#include <cstring>
#include <new>

// Compiled here, file-local: the tests link a copy of their own. Its
// warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace prism::d3dx9 {
namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<BYTE>*>(context);
  out->insert(out->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
}

void PutU32(std::vector<BYTE>& out, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (BYTE)(v >> (8 * i));
}

// DDS formats the reader takes back; others are written as A8R8G8B8.
bool DdsKeeps(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5 || format == D3DFMT_A8R8G8B8 ||
         format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5;
}

HRESULT EncodeDds(const DecodedImage& image, std::vector<BYTE>* out) {
  const D3DFORMAT format = DdsKeeps(image.format) ? image.format : D3DFMT_A8R8G8B8;
  const ImageLevel& top = image.levels[0];
  out->assign(128, 0);
  PutU32(*out, 0, 0x20534444);  // "DDS "
  PutU32(*out, 4, 124);
  const bool compressed = IsBlockCompressed(format);
  // CAPS | HEIGHT | WIDTH | PIXELFORMAT, and PITCH or LINEARSIZE, and MIPMAPCOUNT.
  PutU32(*out, 8, 0x1007 | (compressed ? 0x80000 : 0x8) | (image.levels.size() > 1 ? 0x20000 : 0));
  PutU32(*out, 12, top.height);
  PutU32(*out, 16, top.width);
  PutU32(*out, 20, (DWORD)(compressed ? LevelBytes(format, top.width, top.height) : RowBytes(format, top.width)));
  PutU32(*out, 28, (DWORD)image.levels.size());
  PutU32(*out, 76, 32);
  if (compressed) {
    PutU32(*out, 80, 0x4);  // FOURCC
    PutU32(*out, 84, (DWORD)format);
  } else if (format == D3DFMT_R5G6B5) {
    PutU32(*out, 80, 0x40);
    PutU32(*out, 88, 16);
    PutU32(*out, 92, 0xF800);
    PutU32(*out, 96, 0x07E0);
    PutU32(*out, 100, 0x001F);
  } else {
    const bool alpha = format == D3DFMT_A8R8G8B8;
    PutU32(*out, 80, alpha ? 0x41 : 0x40);
    PutU32(*out, 88, 32);
    PutU32(*out, 92, 0x00FF0000);
    PutU32(*out, 96, 0x0000FF00);
    PutU32(*out, 100, 0x000000FF);
    PutU32(*out, 104, alpha ? 0xFF000000 : 0);
  }
  PutU32(*out, 108, 0x1000 | (image.levels.size() > 1 ? 0x400008 : 0));  // TEXTURE, and COMPLEX | MIPMAP
  for (const ImageLevel& level : image.levels) {
    if (format == image.format) {
      out->insert(out->end(), level.data.begin(), level.data.end());
    } else {
      std::vector<BYTE> converted;
      if (!FromBgra(ToBgra(image.format, level), level.width, level.height, format, &converted))
        return D3DERR_INVALIDCALL;
      out->insert(out->end(), converted.begin(), converted.end());
    }
  }
  return S_OK;
}

}  // namespace

bool HasAlpha(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
         format == D3DFMT_A8 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5 || format == D3DFMT_DXT1;
}

HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT fileFormat, const DecodedImage& image, std::vector<BYTE>* out) {
  out->clear();
  if (image.levels.empty()) return D3DERR_INVALIDCALL;
  try {
    if (fileFormat == D3DXIFF_DDS) return EncodeDds(image, out);
    const ImageLevel& top = image.levels[0];
    const std::vector<BYTE> bgra = ToBgra(image.format, top);
    if (bgra.empty()) return D3DERR_INVALIDCALL;
    // stb writes R, G, B(, A) bytes.
    const bool alpha = HasAlpha(image.format) && fileFormat != D3DXIFF_JPG;
    const int channels = alpha ? 4 : 3;
    std::vector<BYTE> rgb((size_t)top.width * top.height * channels);
    for (size_t i = 0, o = 0; i < bgra.size(); i += 4, o += channels) {
      rgb[o] = bgra[i + 2];
      rgb[o + 1] = bgra[i + 1];
      rgb[o + 2] = bgra[i];
      if (alpha) rgb[o + 3] = bgra[i + 3];
    }
    const int w = (int)top.width, h = (int)top.height;
    int written = 0;
    switch (fileFormat) {
      case D3DXIFF_BMP:
      case D3DXIFF_DIB: written = stbi_write_bmp_to_func(Append, out, w, h, channels, rgb.data()); break;
      case D3DXIFF_PNG: written = stbi_write_png_to_func(Append, out, w, h, channels, rgb.data(), w * channels); break;
      case D3DXIFF_TGA: written = stbi_write_tga_to_func(Append, out, w, h, channels, rgb.data()); break;
      case D3DXIFF_JPG: written = stbi_write_jpg_to_func(Append, out, w, h, channels, rgb.data(), 90); break;
      default: return D3DERR_INVALIDCALL;
    }
    return written ? S_OK : E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    out->clear();
    return E_OUTOFMEMORY;
  }
}

}  // namespace prism::d3dx9
