// Image decoding for textures: each file format, DDS levels and block
// formats, and files that must fail cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "image_decode.h"
#include "support/image_fixtures.h"

namespace {

using prism::d3dx9::DecodedImage;
using prism::d3dx9::DecodeImage;

TEST(ImageDecode, EachFileFormatGivesItsPixelsAndFormat) {
  struct Case {
    const char* format;
    int channels;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DFORMAT expected;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {
      {"png", 3, D3DXIFF_PNG, D3DFMT_X8R8G8B8, 0}, {"png", 4, D3DXIFF_PNG, D3DFMT_A8R8G8B8, 0},
      {"bmp", 3, D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0}, {"tga", 4, D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0},
      {"tga", 3, D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0}, {"jpg", 3, D3DXIFF_JPG, D3DFMT_X8R8G8B8, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " with " + std::to_string(c.channels) + " channels");
    std::vector<unsigned char> file = EncodePicture(c.format, 3, 5, c.channels);
    DecodedImage image;
    ASSERT_EQ(DecodeImage(file.data(), file.size(), &image), S_OK);
    EXPECT_EQ(image.fileFormat, c.fileFormat);
    EXPECT_EQ(image.format, c.expected);
    ASSERT_EQ(image.levels.size(), 1u);
    ASSERT_EQ(image.levels[0].width, 3u);
    ASSERT_EQ(image.levels[0].height, 5u);
    // Texel (2, 4) is R 80, G 200, B 200 (alpha 128 when stored); bytes are B, G, R, A.
    const BYTE* t = &image.levels[0].data[(4 * 3 + 2) * 4];
    EXPECT_NEAR(t[0], 200, c.tolerance);
    EXPECT_NEAR(t[1], 200, c.tolerance);
    EXPECT_NEAR(t[2], 80, c.tolerance);
    EXPECT_EQ(t[3], c.channels == 4 ? 128 : 255);
  }
}

TEST(ImageDecode, DdsKeepsItsLevelsAndFormat) {
  // 4 x 2 A8R8G8B8 with three levels: 32 + 8 + 4 bytes.
  std::vector<unsigned char> data(44);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)i;
  DdsLayout layout;
  layout.width = 4;
  layout.height = 2;
  layout.mipCount = 3;
  layout.hasMipCountFlag = true;
  std::vector<unsigned char> file = MakeDds(layout, data);
  DecodedImage image;
  ASSERT_EQ(DecodeImage(file.data(), file.size(), &image), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.fileFormat, D3DXIFF_DDS);
  ASSERT_EQ(image.levels.size(), 3u);
  EXPECT_EQ(image.levels[1].width, 2u);
  EXPECT_EQ(image.levels[1].height, 1u);
  EXPECT_EQ(image.levels[2].width, 1u);
  EXPECT_EQ(image.levels[1].data[0], 32);
  EXPECT_EQ(image.levels[2].data[3], 43);

  // Without the alpha flag the same masks are X8R8G8B8; 16-bit 5-6-5 too.
  layout.pfFlags = 0x40;
  file = MakeDds(layout, data);
  ASSERT_EQ(DecodeImage(file.data(), file.size(), &image), S_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  DdsLayout rgb565;
  rgb565.pfFlags = 0x40;
  rgb565.bits = 16;
  rgb565.r = 0xF800;
  rgb565.g = 0x07E0;
  rgb565.b = 0x001F;
  rgb565.a = 0;
  file = MakeDds(rgb565, std::vector<unsigned char>(32, 0));
  ASSERT_EQ(DecodeImage(file.data(), file.size(), &image), S_OK);
  EXPECT_EQ(image.format, D3DFMT_R5G6B5);
}

TEST(ImageDecode, DxtBlocksDecodeToTheirColours) {
  // One DXT1 block: colour 0 pure red, colour 1 pure blue; texels alternate.
  const std::vector<unsigned char> block = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44};
  DdsLayout layout;
  layout.pfFlags = 0x4;
  layout.fourCC = D3DFMT_DXT1;
  std::vector<unsigned char> file = MakeDds(layout, block);
  DecodedImage image;
  ASSERT_EQ(DecodeImage(file.data(), file.size(), &image), S_OK);
  ASSERT_EQ(image.format, D3DFMT_DXT1);
  std::vector<BYTE> bgra = prism::d3dx9::ToBgra(image.format, image.levels[0]);
  // Index pattern 0x44 = texels 0, 1, 0, 1 per row (2 bits each, low first).
  EXPECT_EQ(bgra[0 * 4 + 2], 255);  // texel 0: red
  EXPECT_EQ(bgra[0 * 4 + 0], 0);
  EXPECT_EQ(bgra[1 * 4 + 0], 255);  // texel 1: blue
  EXPECT_EQ(bgra[1 * 4 + 2], 0);
  EXPECT_EQ(bgra[1 * 4 + 3], 255);

  // Re-encoding an opaque red picture as DXT1 and decoding it gives red back.
  std::vector<BYTE> red(16 * 4);
  for (int i = 0; i < 16; ++i) {
    red[i * 4 + 2] = 255;
    red[i * 4 + 3] = 255;
  }
  prism::d3dx9::ImageLevel level{4, 4, {}};
  ASSERT_TRUE(prism::d3dx9::FromBgra(red, 4, 4, D3DFMT_DXT5, &level.data));
  EXPECT_EQ(level.data.size(), 16u);
  EXPECT_EQ(prism::d3dx9::ToBgra(D3DFMT_DXT5, level), red);
}

TEST(ImageDecode, BrokenFilesFailWithInvalidData) {
  std::vector<unsigned char> png = EncodePicture("png", 3, 5, 3);
  std::vector<unsigned char> truncatedPng(png.begin(), png.begin() + (long)png.size() / 2);
  // The first data chunk (after the 8-byte signature and 25-byte header) claims 1 GiB.
  std::vector<unsigned char> longChunkPng = png;
  longChunkPng[33] = 0x40;
  std::vector<unsigned char> jpg = EncodePicture("jpg", 3, 5, 3);
  std::vector<unsigned char> truncatedJpg(jpg.begin(), jpg.begin() + 20);
  std::vector<unsigned char> bigJpg = EncodePicture("jpg", 64, 64, 3);
  std::vector<unsigned char> cutJpg(bigJpg.begin(), bigJpg.begin() + (long)bigJpg.size() * 3 / 4);
  std::vector<unsigned char> bmp = EncodePicture("bmp", 3, 5, 3);
  std::vector<unsigned char> truncatedBmp(bmp.begin(), bmp.end() - 7);
  // stb_image_write packs TGA with RLE; an uncompressed one is header + texels.
  std::vector<unsigned char> rawTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 5, 0, 24, 0};
  rawTga.resize(rawTga.size() + 3 * 5 * 3 - 4, 0x40);
  // A Huffman table announcing 16 x 255 codes (at most 256 exist).
  std::vector<unsigned char> hugeHuffman = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
  hugeHuffman.insert(hugeHuffman.end(), 16, 0xFF);
  hugeHuffman.insert(hugeHuffman.end(), {0xFF, 0xD9});
  // The same behind fill bytes, which also start a JPEG file.
  std::vector<unsigned char> filledHuffman = {0xFF, 0xFF};
  filledHuffman.insert(filledHuffman.end(), hugeHuffman.begin() + 1, hugeHuffman.end());

  DdsLayout liar;  // three levels announced, one level of data
  liar.mipCount = 3;
  liar.hasMipCountFlag = true;
  DdsLayout huge;  // 65536 x 4 announced
  huge.width = 65536;
  DdsLayout tooManyLevels;  // 4 x 4 has three levels at most
  tooManyLevels.mipCount = 4;
  tooManyLevels.hasMipCountFlag = true;
  DdsLayout unknownFourCC;
  unknownFourCC.pfFlags = 0x4;
  unknownFourCC.fourCC = 0x30315844;  // "DX10"
  DdsLayout zeroWidth;
  zeroWidth.width = 0;
  std::vector<unsigned char> badHeaderSize = MakeDds(DdsLayout{}, std::vector<unsigned char>(64));
  badHeaderSize[4] = 100;
  const std::vector<unsigned char> shortHeader = MakeDds(DdsLayout{}, {});

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"unknown", {'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"truncated png", truncatedPng},
      {"png with a chunk longer than the file", longChunkPng},
      {"truncated jpeg", truncatedJpg},
      {"jpeg cut inside its image data", cutJpg},
      {"jpeg with an oversized Huffman table", hugeHuffman},
      {"the same after fill bytes", filledHuffman},
      {"truncated bmp", truncatedBmp},
      {"truncated uncompressed tga", rawTga},
      {"dds with more levels than data", MakeDds(liar, std::vector<unsigned char>(64))},
      {"dds with a huge width", MakeDds(huge, std::vector<unsigned char>(64))},
      {"dds with too many levels", MakeDds(tooManyLevels, std::vector<unsigned char>(1024))},
      {"dds of an unknown block format", MakeDds(unknownFourCC, std::vector<unsigned char>(64))},
      {"dds without a width", MakeDds(zeroWidth, std::vector<unsigned char>(64))},
      {"dds with a wrong header size", badHeaderSize},
      {"dds header cut short", std::vector<unsigned char>(shortHeader.begin(), shortHeader.begin() + 60)},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    EXPECT_EQ(DecodeImage(c.bytes.data(), c.bytes.size(), &image), D3DXERR_INVALIDDATA) << c.what;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(prism::d3dx9::ReadImageInfo(c.bytes.data(), c.bytes.size(), &info), D3DXERR_INVALIDDATA) << c.what;
  }
}

}  // namespace
