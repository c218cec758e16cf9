// The format table: each D3D format's GL mapping, chosen so that the bytes of
// a locked D3D surface can be handed to GL (and read back) unchanged.
#include "d3d9/formats.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace prism::d3d9 {
namespace {

#define SW(a, b, c, d) {a, b, c, d}

const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, FormatKind::Colour, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_X8R8G8B8, FormatKind::Colour, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, false},
    {D3DFMT_A2R10G10B10, FormatKind::Colour, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_R5G6B5, FormatKind::Colour, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, false},
    {D3DFMT_X1R5G5B5, FormatKind::Colour, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, false},
    {D3DFMT_A1R5G5B5, FormatKind::Colour, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_A4R4G4B4, FormatKind::Colour, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_X4R4G4B4, FormatKind::Colour, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, false},
    {D3DFMT_A8B8G8R8, FormatKind::Colour, GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_X8B8G8R8, FormatKind::Colour, GL_RGB8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, false},
    {D3DFMT_L8, FormatKind::Colour, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, false},
    {D3DFMT_A8, FormatKind::Colour, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0, SW(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED),
     true, false},
    {D3DFMT_A8L8, FormatKind::Colour, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 0, SW(GL_RED, GL_RED, GL_RED, GL_GREEN),
     true, false},
    {D3DFMT_DXT1, FormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT3, FormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT5, FormatKind::Compressed, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    // Floating-point formats: the channels a format lacks read as 1.
    {D3DFMT_R16F, FormatKind::Colour, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 0, SW(GL_RED, GL_ONE, GL_ONE, GL_ONE), false,
     false},
    {D3DFMT_G16R16F, FormatKind::Colour, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, 0, SW(GL_RED, GL_GREEN, GL_ONE, GL_ONE),
     false, false},
    {D3DFMT_A16B16G16R16F, FormatKind::Colour, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_R32F, FormatKind::Colour, GL_R32F, GL_RED, GL_FLOAT, 4, 0, SW(GL_RED, GL_ONE, GL_ONE, GL_ONE), false,
     false},
    {D3DFMT_G32R32F, FormatKind::Colour, GL_RG32F, GL_RG, GL_FLOAT, 8, 0, SW(GL_RED, GL_GREEN, GL_ONE, GL_ONE), false,
     false},
    {D3DFMT_A32B32G32R32F, FormatKind::Colour, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 0,
     SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_D16, FormatKind::Depth, GL_DEPTH_COMPONENT16, 0, 0, 2, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, false},
    {D3DFMT_D24X8, FormatKind::Depth, GL_DEPTH_COMPONENT24, 0, 0, 4, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, false},
    {D3DFMT_D24S8, FormatKind::Depth, GL_DEPTH24_STENCIL8, 0, 0, 4, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, true},
    {D3DFMT_D32, FormatKind::Depth, GL_DEPTH_COMPONENT32, 0, 0, 4, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, false},
};
#undef SW

}  // namespace

// Null means the layer has no mapping for the format, so callers must test the result. The pointer
// refers to the static table and stays valid for the whole run.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

namespace {

uint16_t HalfOf(float value) {
  // Values of a colour channel: 0..1, exact enough for the 10-bit mantissa.
  if (value <= 0.0f) return 0;
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  if (exponent <= 0) return 0;
  const uint32_t mantissa = (bits >> 13) & 0x3FF;
  const uint32_t round = (bits >> 12) & 1;
  return static_cast<uint16_t>(((static_cast<uint32_t>(exponent) << 10) | mantissa) + round);
}

}  // namespace

void EncodeColour(const FormatInfo& info, D3DCOLOR colour, uint8_t* texel) {
  const uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  const float channels[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};  // R, G, B, A
  auto put16 = [texel](uint32_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(texel, &v, 2);
  };
  auto put32 = [texel](uint32_t value) { std::memcpy(texel, &value, 4); };
  switch (info.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return put32(colour);
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      return put32((a << 24) | (b << 16) | (g << 8) | r);
    case D3DFMT_A2R10G10B10:
      return put32(((a >> 6) << 30) | ((r * 1023 / 255) << 20) | ((g * 1023 / 255) << 10) | (b * 1023 / 255));
    case D3DFMT_R5G6B5:
      return put16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return put16(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      return put16(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    case D3DFMT_L8:
      texel[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
      return;
    case D3DFMT_A8:
      texel[0] = static_cast<uint8_t>(a);
      return;
    case D3DFMT_A8L8:
      texel[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
      texel[1] = static_cast<uint8_t>(a);
      return;
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
      for (int i = 0; i < info.bytesPerPixel / 2; ++i) {
        const uint16_t half = HalfOf(channels[i]);
        std::memcpy(texel + 2 * i, &half, 2);
      }
      return;
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
      std::memcpy(texel, channels, static_cast<size_t>(info.bytesPerPixel));
      return;
    default:
      std::memset(texel, 0, 16);
  }
}

UINT PitchOf(const FormatInfo& info, UINT width) {
  // A partly filled block still takes a whole one: DXT1 at width 5 gives (5 + 3) / 4 = 2 blocks,
  // or 16 bytes. The minimum of one block also covers width 0.
  if (info.kind == FormatKind::Compressed) return std::max(1u, (width + 3) / 4) * info.blockBytes;
  // Rows are 4-byte aligned, which is also GL's default unpack alignment.
  return (width * info.bytesPerPixel + 3) & ~3u;
}

UINT RowsOf(const FormatInfo& info, UINT height) {
  // Must round blocks as PitchOf does, since LevelBytes multiplies the two: a DXT1 level of 5x5 is
  // 16 bytes by 2 rows, 32 bytes.
  return info.kind == FormatKind::Compressed ? std::max(1u, (height + 3) / 4) : height;
}

UINT FullMipCount(UINT width, UINT height) {
  UINT levels = 1;
  // The larger side decides, halving with the remainder dropped: 256x64 gives 9 levels, 5x3 gives
  // 3 (5, 2, 1). A size of 0 or 1 gives one level.
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

bool IsDisplayFormat(D3DFORMAT format) {
  return std::find(std::begin(kDisplayFormats), std::end(kDisplayFormats), format) != std::end(kDisplayFormats);
}

bool IsBackBufferFormat(D3DFORMAT format) {
  return std::find(std::begin(kBackBufferFormats), std::end(kBackBufferFormats), format) !=
         std::end(kBackBufferFormats);
}

bool MatchesDisplayFormat(D3DFORMAT display, D3DFORMAT backBuffer) {
  // The relation runs one way: an X8R8G8B8 display accepts an A8R8G8B8 back buffer, but not the
  // reverse. R5G6B5 has no alpha variant and matches only itself.
  if (display == backBuffer) return true;
  return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
         (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

}  // namespace prism::d3d9
