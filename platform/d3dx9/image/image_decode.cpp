// Image decoding for textures: stb_image for BMP/PNG/TGA, libjpeg-turbo for
// JPEG, a strict DDS reader of our own, and conversions between the texel
// formats we write.
#include "image_decode.h"

#include "image_guard.h"
#include "jpeg_decode.h"

#include <stb_dxt.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>

namespace prism::d3dx9 {
namespace {

// Turns the bytes of an image file into a DecodedImage and converts single levels between D3D
// texel formats and B, G, R, A bytes. DecodeImage and ReadImageInfo first settle the container
// with FileFormatOf, then branch: DDS goes through ParseDdsHeader, JPEG through DecodeJpeg, and
// the rest through stb_image behind the image_guard checks. DDS levels keep the format of the
// file, while the other paths give one level of 32-bit texels. ToBgra and FromBgra take their
// layout from RowBytes and LevelBytes, which also size the DDS levels, so a change there reaches
// the file reader too.
constexpr UINT kMaxDimension = 16384;
// Larger images than any texture this layer makes are refused before decoding.
constexpr unsigned long long kMaxTexels = 8192ull * 4096ull;

DWORD ReadU32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// ---- DDS ---------------------------------------------------------------------

constexpr DWORD kDdsMagic = 0x20534444;  // "DDS "
// Without this flag the header's level count is ignored and the file counts as having one level.
constexpr DWORD kDdsdMipMapCount = 0x20000;
constexpr DWORD kDdpfAlphaPixels = 0x1;
constexpr DWORD kDdpfFourCC = 0x4;
constexpr DWORD kDdpfRgb = 0x40;
constexpr DWORD kDdsCaps2CubeMap = 0x200;
constexpr DWORD kDdsCaps2Volume = 0x200000;

// Meaningful only after ParseDdsHeader returned S_OK; a refused header can leave some fields set.
struct DdsHeader {
  UINT width = 0, height = 0, levels = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

// On S_OK both sides are 1 to 16384, the format is one LevelBytes can size, and all announced
// levels fit in size bytes. DecodeDds copies on the strength of that and tests no bounds itself.
HRESULT ParseDdsHeader(const BYTE* data, size_t size, DdsHeader* h) {
  if (size < 128 || ReadU32(data) != kDdsMagic) return D3DXERR_INVALIDDATA;
  // Header offsets count from behind the 4-byte magic, so the pixel format at hd + 72 is byte 76
  // of the file, and texels start at 4 + 124 = 128.
  const BYTE* hd = data + 4;
  if (ReadU32(hd + 0) != 124) return D3DXERR_INVALIDDATA;
  const DWORD flags = ReadU32(hd + 4);
  h->height = ReadU32(hd + 8);
  h->width = ReadU32(hd + 12);
  const DWORD depth = ReadU32(hd + 20);
  const DWORD mips = ReadU32(hd + 24);
  const BYTE* pf = hd + 72;
  if (ReadU32(pf + 0) != 32) return D3DXERR_INVALIDDATA;
  const DWORD pfFlags = ReadU32(pf + 4);
  const DWORD fourCC = ReadU32(pf + 8);
  const DWORD bits = ReadU32(pf + 12);
  const DWORD r = ReadU32(pf + 16), g = ReadU32(pf + 20), b = ReadU32(pf + 24), a = ReadU32(pf + 28);
  const DWORD caps2 = ReadU32(hd + 108);
  if (caps2 & (kDdsCaps2CubeMap | kDdsCaps2Volume)) return D3DXERR_INVALIDDATA;  // 2D textures only
  (void)depth;
  // Bounding the sides before any size is computed keeps the sums below small: the largest 32-bit
  // level is 16384 x 16384 x 4 bytes, 1 GiB.
  if (h->width == 0 || h->height == 0 || h->width > kMaxDimension || h->height > kMaxDimension)
    return D3DXERR_INVALIDDATA;

  if (pfFlags & kDdpfFourCC) {
    if (fourCC == (DWORD)D3DFMT_DXT1) h->format = D3DFMT_DXT1;
    else if (fourCC == (DWORD)D3DFMT_DXT3) h->format = D3DFMT_DXT3;
    else if (fourCC == (DWORD)D3DFMT_DXT5) h->format = D3DFMT_DXT5;
    else return D3DXERR_INVALIDDATA;
  } else if (pfFlags & kDdpfRgb) {
    // A 32-bit file whose alpha flag comes with another alpha mask is read as X8R8G8B8, whereas a
    // 16-bit file with the alpha flag is refused.
    const bool alpha = (pfFlags & kDdpfAlphaPixels) != 0;
    if (bits == 32 && r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF)
      h->format = alpha && a == 0xFF000000 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F && !alpha)
      h->format = D3DFMT_R5G6B5;
    else
      return D3DXERR_INVALIDDATA;
  } else {
    return D3DXERR_INVALIDDATA;
  }

  // Counts the levels down to 1 x 1: 4 x 2 goes to 2 x 1 and then 1 x 1, so full ends at 3.
  UINT full = 1;
  for (UINT w = h->width, hh = h->height; w > 1 || hh > 1; w = std::max(1u, w / 2), hh = std::max(1u, hh / 2)) ++full;
  // A set flag with a count of zero still means one level.
  h->levels = (flags & kDdsdMipMapCount) && mips > 0 ? mips : 1;
  if (h->levels > full) return D3DXERR_INVALIDDATA;

  // Every level the header announces must be in the file.
  size_t need = 128;
  // Must halve the sides just as DecodeDds does. An 8 x 8 DXT1 file with four levels needs 128 +
  // 32 + 8 + 8 + 8 = 184 bytes, since even the 1 x 1 level fills a block.
  for (UINT i = 0, w = h->width, hh = h->height; i < h->levels; ++i, w = std::max(1u, w / 2), hh = std::max(1u, hh / 2))
    need += LevelBytes(h->format, w, hh);
  // Extra bytes after the last level are accepted.
  if (need > size) return D3DXERR_INVALIDDATA;
  return S_OK;
}

HRESULT DecodeDds(const BYTE* data, size_t size, DecodedImage* out) {
  DdsHeader h;
  HRESULT hr = ParseDdsHeader(data, size, &h);
  if (FAILED(hr)) return hr;
  out->format = h.format;
  out->fileFormat = D3DXIFF_DDS;
  out->levels.clear();
  size_t offset = 128;
  for (UINT i = 0, w = h.width, hh = h.height; i < h.levels; ++i, w = std::max(1u, w / 2), hh = std::max(1u, hh / 2)) {
    ImageLevel level;
    level.width = w;
    level.height = hh;
    const size_t bytes = LevelBytes(h.format, w, hh);
    // Stays inside data because ParseDdsHeader added up these same sizes and compared the total
    // with the file size.
    level.data.assign(data + offset, data + offset + bytes);
    offset += bytes;
    out->levels.push_back(std::move(level));
  }
  return S_OK;
}

// ---- stb_image -----------------------------------------------------------------

bool FileFormatOf(const BYTE* data, size_t size, D3DXIMAGE_FILEFORMAT* format) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') { *format = D3DXIFF_BMP; return true; }
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) { *format = D3DXIFF_PNG; return true; }
  // stb_image takes any file starting with the start-of-image marker as JPEG,
  // fill bytes (0xFF) before it included.
  if (size >= 2 && data[0] == 0xFF) {
    // Starting at 1 lets a plain FF D8 match at once, while FF FF D8 matches at i = 2.
    size_t i = 1;
    while (i < size && data[i] == 0xFF) ++i;
    if (i < size && data[i] == 0xD8) { *format = D3DXIFF_JPG; return true; }
  }
  if (size >= 4 && ReadU32(data) == kDdsMagic) { *format = D3DXIFF_DDS; return true; }
  // TGA has no magic: with only these formats compiled into stb_image, an
  // image it recognises that is none of the above is a TGA file.
  int w, h, c;
  // stb_image takes the length as an int, so a larger file is never offered to it.
  if (size <= 0x7FFFFFFF && stbi_info_from_memory(data, (int)size, &w, &h, &c)) { *format = D3DXIFF_TGA; return true; }
  return false;
}

// Decodes into a local level first, so out changes only once the whole file has been read. The
// format is X8R8G8B8 because JPEG carries no alpha.
HRESULT DecodeJpegFile(const BYTE* data, size_t size, DecodedImage* out) {
  ImageLevel level;
  if (!DecodeJpeg(data, size, kMaxTexels, &level.width, &level.height, &level.data)) return D3DXERR_INVALIDDATA;
  out->format = D3DFMT_X8R8G8B8;
  out->fileFormat = D3DXIFF_JPG;
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return S_OK;
}

HRESULT DecodeStb(const BYTE* data, size_t size, D3DXIMAGE_FILEFORMAT fileFormat, DecodedImage* out) {
  if (size > 0x7FFFFFFF) return D3DXERR_INVALIDDATA;
  // The completeness checks come before decoding because stb_image would pad or allocate on the
  // word of the header.
  if (fileFormat == D3DXIFF_BMP && !BmpComplete(data, size)) return D3DXERR_INVALIDDATA;
  if (fileFormat == D3DXIFF_TGA && !TgaComplete(data, size)) return D3DXERR_INVALIDDATA;
  if (fileFormat == D3DXIFF_PNG && !PngChunksComplete(data, size)) return D3DXERR_INVALIDDATA;
  int w = 0, h = 0, channels = 0;
  // Reading the size first means no pixel memory is reserved for a refused picture; an accepted
  // one takes at most 8192 x 4096 x 4 bytes, 128 MiB.
  if (!stbi_info_from_memory(data, (int)size, &w, &h, &channels) || w <= 0 || h <= 0 ||
      (unsigned long long)w * (unsigned long long)h > kMaxTexels ||
      !PlausibleSize(fileFormat, data, size, (UINT)w, (UINT)h))
    return D3DXERR_INVALIDDATA;
  // Asks for four channels per texel, yet channels still receives the file's own count, which
  // picks the format below.
  stbi_uc* pixels = stbi_load_from_memory(data, (int)size, &w, &h, &channels, 4);
  if (!pixels) return D3DXERR_INVALIDDATA;
  if (w <= 0 || h <= 0) {
    stbi_image_free(pixels);
    return D3DXERR_INVALIDDATA;
  }
  ImageLevel level;
  level.width = (UINT)w;
  level.height = (UINT)h;
  level.data.resize((size_t)w * h * 4);
  BYTE* texels = level.data.data();
  // stb_image delivers R, G, B, A, while A8R8G8B8 lies in memory as B, G, R, A, so bytes 0 and 2
  // change places.
  for (size_t i = 0, n = (size_t)w * h * 4; i < n; i += 4) {
    texels[i + 0] = pixels[i + 2];
    texels[i + 1] = pixels[i + 1];
    texels[i + 2] = pixels[i + 0];
    texels[i + 3] = pixels[i + 3];
  }
  stbi_image_free(pixels);
  // Files with an alpha channel keep it; the others are opaque.
  out->format = (channels == 2 || channels == 4) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  out->fileFormat = fileFormat;
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return S_OK;
}

// ---- DXT blocks -------------------------------------------------------------------

void Rgb565(WORD c, BYTE* bgr) {
  // Scaling by 255 / 31 and 255 / 63 maps both ends exactly: 31 gives 255, 16 gives 131.
  bgr[2] = (BYTE)(((c >> 11) & 31) * 255 / 31);
  bgr[1] = (BYTE)(((c >> 5) & 63) * 255 / 63);
  bgr[0] = (BYTE)((c & 31) * 255 / 31);
}

// Colour part of a DXT block into 16 BGRA texels; alpha is set to 255 (or 0
// for the DXT1 transparent entry).
void DecodeColorBlock(const BYTE* block, bool dxt1, BYTE out[16][4]) {
  const WORD c0 = (WORD)(block[0] | (block[1] << 8));
  const WORD c1 = (WORD)(block[2] | (block[3] << 8));
  BYTE palette[4][4] = {};
  Rgb565(c0, palette[0]);
  Rgb565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 255;
  // The order of the two end colours selects the DXT1 mode; DXT3 and DXT5 blocks have four colours
  // whatever the order. With red 255 and 0 at the ends, the entries between are 170 and 85.
  if (!dxt1 || c0 > c1) {
    for (int k = 0; k < 3; ++k) {
      palette[2][k] = (BYTE)((2 * palette[0][k] + palette[1][k] + 1) / 3);
      palette[3][k] = (BYTE)((palette[0][k] + 2 * palette[1][k] + 1) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) palette[2][k] = (BYTE)((palette[0][k] + palette[1][k]) / 2);
    palette[2][3] = 255;
    palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0;
  }
  // Two bits per texel, lowest first: a row byte of 0xE4 picks entries 0, 1, 2, 3.
  const DWORD bits = ReadU32(block + 4);
  for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[(bits >> (2 * i)) & 3], 4);
}

// Writes only the alpha byte of each texel, so it has to run after DecodeColorBlock, which
// overwrites all four.
void DecodeAlphaDxt5(const BYTE* block, BYTE out[16][4]) {
  BYTE a[8];
  a[0] = block[0];
  a[1] = block[1];
  // The end order picks the ramp: 255 then 0 gives six steps between, from 218 down to 36; 0 then
  // 255 gives four, 51 to 204, plus fixed 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = (BYTE)(((7 - i) * a[0] + i * a[1]) / 7);
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = (BYTE)(((5 - i) * a[0] + i * a[1]) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  // The 16 three-bit indices are gathered into one 48-bit number because some straddle bytes, such
  // as texel 2 in bits 6 to 8.
  unsigned long long bits = 0;
  for (int i = 0; i < 6; ++i) bits |= (unsigned long long)block[2 + i] << (8 * i);
  for (int i = 0; i < 16; ++i) out[i][3] = a[(bits >> (3 * i)) & 7];
}

}  // namespace

bool IsBlockCompressed(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// Partial blocks count as whole ones: a DXT1 row 5 texels wide takes 2 blocks, 16 bytes. The 0 for
// other formats is what FromBgra turns into a refusal.
size_t RowBytes(D3DFORMAT format, UINT width) {
  switch (format) {
    case D3DFMT_DXT1: return (size_t)std::max(1u, (width + 3) / 4) * 8;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5: return (size_t)std::max(1u, (width + 3) / 4) * 16;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return (size_t)width * 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return (size_t)width * 2;
    case D3DFMT_L8:
    case D3DFMT_A8: return width;
    default: return 0;
  }
}

size_t LevelBytes(D3DFORMAT format, UINT width, UINT height) {
  const size_t rows = IsBlockCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
  return RowBytes(format, width) * rows;
}

// The result has w x h x 4 bytes in every case. Level data that is too short leaves it all zero,
// as does an uncompressed format without a case in the texel loop.
std::vector<BYTE> ToBgra(D3DFORMAT format, const ImageLevel& level) {
  const UINT w = level.width, h = level.height;
  std::vector<BYTE> out((size_t)w * h * 4, 0);
  if (level.data.size() < LevelBytes(format, w, h)) return out;
  const BYTE* in = level.data.data();
  if (IsBlockCompressed(format)) {
    const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const UINT bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
    for (UINT by = 0; by < bh; ++by) {
      for (UINT bx = 0; bx < bw; ++bx) {
        const BYTE* block = in + ((size_t)by * bw + bx) * blockBytes;
        BYTE texels[16][4];
        if (format == D3DFMT_DXT1) {
          DecodeColorBlock(block, true, texels);
        } else {
          // DXT3 and DXT5 blocks hold 8 bytes of alpha first and the colours in the second half.
          DecodeColorBlock(block + 8, false, texels);
          if (format == D3DFMT_DXT5) {
            DecodeAlphaDxt5(block, texels);
          } else {
            // DXT3 stores four bits of alpha per texel, even texels in the low half; times 17
            // spreads 0 to 15 over 0 to 255, so 8 becomes 136.
            for (int i = 0; i < 16; ++i) texels[i][3] = (BYTE)(((block[i / 2] >> (4 * (i & 1))) & 15) * 17);
          }
        }
        for (int i = 0; i < 16; ++i) {
          const UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
          // Blocks at the right and bottom edges reach past the picture; in one 6 texels wide,
          // columns 6 and 7 of the second block are dropped.
          if (x < w && y < h) std::memcpy(&out[((size_t)y * w + x) * 4], texels[i], 4);
        }
      }
    }
    return out;
  }
  for (size_t i = 0; i < (size_t)w * h; ++i) {
    BYTE* o = &out[i * 4];
    switch (format) {
      case D3DFMT_A8R8G8B8: std::memcpy(o, in + i * 4, 4); break;
      case D3DFMT_X8R8G8B8: std::memcpy(o, in + i * 4, 3); o[3] = 255; break;
      case D3DFMT_R5G6B5: {
        Rgb565((WORD)(in[i * 2] | (in[i * 2 + 1] << 8)), o);
        o[3] = 255;
        break;
      }
      default: break;
    }
  }
  return out;
}

bool FromBgra(const std::vector<BYTE>& bgra, UINT w, UINT h, D3DFORMAT format, std::vector<BYTE>* out) {
  const size_t texels = (size_t)w * h;
  if (bgra.size() < texels * 4) return false;
  out->assign(LevelBytes(format, w, h), 0);
  // No bytes means a format RowBytes does not know, or an uncompressed picture without texels.
  if (out->empty()) return false;
  BYTE* o = out->data();
  if (IsBlockCompressed(format)) {
    if (format != D3DFMT_DXT1 && format != D3DFMT_DXT3 && format != D3DFMT_DXT5) return false;
    const UINT bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
    const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    for (UINT by = 0; by < bh; ++by) {
      for (UINT bx = 0; bx < bw; ++bx) {
        BYTE rgba[16 * 4];
        for (int i = 0; i < 16; ++i) {
          // Edge blocks repeat the last column and row, so no foreign colour enters the
          // compression: at width 5 the second block reads column 4 four times.
          const UINT x = std::min(w - 1, bx * 4 + (i & 3)), y = std::min(h - 1, by * 4 + (i >> 2));
          const BYTE* p = &bgra[((size_t)y * w + x) * 4];
          rgba[i * 4 + 0] = p[2];
          rgba[i * 4 + 1] = p[1];
          rgba[i * 4 + 2] = p[0];
          rgba[i * 4 + 3] = p[3];
        }
        BYTE* block = o + ((size_t)by * bw + bx) * blockBytes;
        if (format == D3DFMT_DXT1) {
          stb_compress_dxt_block(block, rgba, 0, STB_DXT_NORMAL);
        } else if (format == D3DFMT_DXT5) {
          stb_compress_dxt_block(block, rgba, 1, STB_DXT_NORMAL);
        } else {
          // Packs two alphas into a byte, keeping their top four bits: 0x80 and 0xFF give 0xF8,
          // which ToBgra reads back as 136 and 255.
          for (int i = 0; i < 16; i += 2)
            block[i / 2] = (BYTE)((rgba[i * 4 + 3] >> 4) | (rgba[(i + 1) * 4 + 3] & 0xF0));
          stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_NORMAL);
        }
      }
    }
    return true;
  }
  for (size_t i = 0; i < texels; ++i) {
    const BYTE b = bgra[i * 4], g = bgra[i * 4 + 1], r = bgra[i * 4 + 2], a = bgra[i * 4 + 3];
    WORD v16 = 0;
    // Cases ending in continue have stored their texel already; those ending in break leave a
    // 16-bit value for the low-byte-first store below.
    switch (format) {
      case D3DFMT_A8R8G8B8: std::memcpy(o + i * 4, &bgra[i * 4], 4); continue;
      case D3DFMT_X8R8G8B8: o[i * 4] = b; o[i * 4 + 1] = g; o[i * 4 + 2] = r; o[i * 4 + 3] = 255; continue;
      case D3DFMT_R5G6B5: v16 = (WORD)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); break;
      case D3DFMT_X1R5G5B5: v16 = (WORD)(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); break;
      // One bit of alpha: 127 becomes 0 and 128 becomes 1.
      case D3DFMT_A1R5G5B5: v16 = (WORD)(((a >= 128) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); break;
      case D3DFMT_A4R4G4B4: v16 = (WORD)(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)); break;
      // The weights add up to 256, so white stays 255.
      case D3DFMT_L8: o[i] = (BYTE)((r * 77 + g * 150 + b * 29 + 128) >> 8); continue;
      case D3DFMT_A8: o[i] = a; continue;
      default: return false;
    }
    o[i * 2] = (BYTE)(v16 & 0xFF);
    o[i * 2 + 1] = (BYTE)(v16 >> 8);
  }
  return true;
}

bool StartsLikeImage(const BYTE* head, size_t size) {
  D3DXIMAGE_FILEFORMAT format;
  return head && FileFormatOf(head, size, &format);
}

// The branches fill out only after their checks and decoding succeed, so an error result leaves it
// as it was.
HRESULT DecodeImage(const BYTE* data, size_t size, DecodedImage* out) {
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  D3DXIMAGE_FILEFORMAT format;
  if (!FileFormatOf(data, size, &format)) return D3DXERR_INVALIDDATA;
  if (format == D3DXIFF_DDS) return DecodeDds(data, size, out);
  if (format == D3DXIFF_JPG) return DecodeJpegFile(data, size, out);
  return DecodeStb(data, size, format, out);
}

void DescribeImage(const DecodedImage& image, D3DXIMAGE_INFO* info) {
  info->Width = image.levels[0].width;
  info->Height = image.levels[0].height;
  info->Depth = 1;
  info->MipLevels = (UINT)image.levels.size();
  info->Format = image.format;
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = image.fileFormat;
}

// For DDS this parses the header and copies no texels; for the others it costs as much as
// DecodeImage. info is written only on success.
HRESULT ReadImageInfo(const BYTE* data, size_t size, D3DXIMAGE_INFO* info) {
  if (!data || size == 0 || !info) return D3DXERR_INVALIDDATA;
  D3DXIMAGE_FILEFORMAT format;
  if (!FileFormatOf(data, size, &format)) return D3DXERR_INVALIDDATA;
  D3DXIMAGE_INFO result{};
  result.Depth = 1;
  result.ResourceType = D3DRTYPE_TEXTURE;
  result.ImageFileFormat = format;
  if (format == D3DXIFF_DDS) {
    DdsHeader h;
    HRESULT hr = ParseDdsHeader(data, size, &h);
    if (FAILED(hr)) return hr;
    result.Width = h.width;
    result.Height = h.height;
    result.MipLevels = h.levels;
    result.Format = h.format;
  } else {
    // Decoding the whole image is the only way to know the file is sound.
    DecodedImage image;
    HRESULT hr = format == D3DXIFF_JPG ? DecodeJpegFile(data, size, &image) : DecodeStb(data, size, format, &image);
    if (FAILED(hr)) return hr;
    result.Width = image.levels[0].width;
    result.Height = image.levels[0].height;
    result.MipLevels = 1;
    result.Format = image.format;
  }
  *info = result;
  return S_OK;
}

}  // namespace prism::d3dx9
