// Header and chunk checks for BMP, TGA and PNG files ahead of stb_image.
#include "image_guard.h"

#include <cstdlib>

namespace prism::d3dx9 {
namespace {

// Works out from the headers of BMP, TGA and PNG files how many bytes they must hold and compares
// that with the real size, without decoding pixels. The completeness checks use what the file
// itself declares; PlausibleSize takes a width and height the caller has already read. DecodeStb
// runs the check for its format first and PlausibleSize after it, both ahead of the full decode.
DWORD U32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }
WORD U16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

}  // namespace

bool BmpComplete(const BYTE* data, size_t size) {
  if (size < 26) return false;
  const DWORD offset = U32(data + 10);
  const DWORD headerSize = U32(data + 14);
  if (headerSize < 12) return false;
  long long width, height;
  unsigned bits, compression = 0;
  // The 12-byte header has 16-bit sides, so its fields sit at other offsets than in the longer
  // ones.
  if (headerSize == 12) {
    width = U16(data + 18);
    height = (short)U16(data + 20);
    bits = U16(data + 24);
  } else {
    if (size < 34) return false;
    width = (int32_t)U32(data + 18);
    height = (int32_t)U32(data + 22);
    bits = U16(data + 28);
    compression = U32(data + 30);
  }
  if (compression != 0 && compression != 3) return true;  // RLE: stb_image checks as it goes
  if (width <= 0 || bits == 0 || bits > 32) return false;
  // Rows are padded to four bytes: 3 texels of 24 bits take 12 bytes, not 9.
  const unsigned long long rowBytes = ((unsigned long long)width * bits + 31) / 32 * 4;
  // A negative height marks rows stored top to bottom; only its magnitude counts here.
  const unsigned long long need = (unsigned long long)offset + rowBytes * (unsigned long long)std::llabs(height);
  return need <= size;
}

bool TgaComplete(const BYTE* data, size_t size) {
  if (size < 18) return false;
  const unsigned idLength = data[0];
  const unsigned mapType = data[1];
  const unsigned type = data[2];
  const unsigned mapLength = U16(data + 5);
  const unsigned mapBits = data[7];
  const unsigned width = U16(data + 12), height = U16(data + 14);
  const unsigned bits = data[16];
  if (type >= 8) return true;  // RLE: stb_image checks as it goes
  const unsigned long long map = mapType ? (unsigned long long)mapLength * ((mapBits + 7) / 8) : 0;
  const unsigned long long need =
      18ull + idLength + map + (unsigned long long)width * height * ((bits + 7) / 8);
  return need <= size;
}

bool PngChunksComplete(const BYTE* data, size_t size) {
  size_t pos = 8;  // after the signature
  // Needs size to be at least 8. Each length is checked against what is left, so pos never passes
  // size and the subtraction cannot wrap.
  while (size - pos >= 12) {
    const size_t length = ((size_t)data[pos] << 24) | ((size_t)data[pos + 1] << 16) | ((size_t)data[pos + 2] << 8) |
                          data[pos + 3];
    if (length > size - pos - 12) return false;
    const bool end = data[pos + 4] == 'I' && data[pos + 5] == 'E' && data[pos + 6] == 'N' && data[pos + 7] == 'D';
    pos += 12 + length;
    if (end) return true;
  }
  return false;  // no end chunk
}

bool PlausibleSize(D3DXIMAGE_FILEFORMAT format, const BYTE* data, size_t size, UINT w, UINT h) {
  const unsigned long long texels = (unsigned long long)w * h;
  unsigned long long least = 0;
  switch (format) {
    // Counts a filter byte and at least one bit per texel for each row: 8192 x 4096 needs 4068
    // bytes.
    case D3DXIFF_PNG: least = (unsigned long long)h * (1 + w / 8) / 1032; break;  // deflate's best ratio
    case D3DXIFF_TGA:
      if (size >= 18 && data[2] >= 8) least = 18 + texels / 128 * (1 + (data[16] + 7) / 8);  // 128 texels a packet
      break;
    case D3DXIFF_BMP:
      if (size >= 34 && U32(data + 14) >= 40 && (U32(data + 30) == 1 || U32(data + 30) == 2))
        least = texels / 255 * 2;  // 255 texels per two-byte run
      break;
    default: break;
  }
  return size >= least;
}

}  // namespace prism::d3dx9
