// CTextureFont's glyph atlas on a recording fake device with the real GDI layer:
// atlas size and scale, the GDI height, margins, row packing, texel conversion,
// failures and the release of the atlas.
#include "fake_text_device.h"
#include "prism_testing/gdi_hooks.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Cell of a character in the font the atlas should have asked GDI for.
SIZE GdiCell(int height, bool bold, char c) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, &c, 1, &size);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return size;
}

// Box of a character in texels (left, top, right, bottom); the edges are whole
// texels stored as float fractions, so they are rounded back.
struct TexelBox {
  double left, top, right, bottom;
};
TexelBox BoxOf(const CTextureFont& font, char c) {
  const FLOAT* box = font.m_GlyphBox[c - 32];
  const double w = font.m_dwAtlasWidth, h = font.m_dwAtlasHeight;
  return {std::round(box[0] * w), std::round(box[1] * h), std::round(box[2] * w), std::round(box[3] * h)};
}

TEST(GlyphAtlas, SizeFollowsThePointSize) {
  const struct {
    DWORD points;
    UINT size;
  } cases[] = {{15, 256}, {16, 512}, {30, 512}, {31, 1024}, {60, 1024}, {61, 2048}};
  for (const auto& c : cases) {
    textfake::Device device;
    CTextureFont font("Arial", c.points, 0);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK) << c.points;
    EXPECT_EQ(font.m_dwAtlasWidth, c.size) << c.points << " points";
    EXPECT_EQ(font.m_dwAtlasHeight, c.size) << c.points << " points";
    EXPECT_EQ(font.m_fAtlasScale, 1.0f);
    const auto created = device.CallsNamed({"CreateTexture"});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], (textfake::Call{"CreateTexture", c.size, c.size, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED}));
    font.DestroyDeviceObjects();
  }
}

TEST(GlyphAtlas, LargeFontIsShrunkToTheDevicesMaximumWidth) {
  // The GDI height comes from the scaled DPI truncated to an integer before MulDiv:
  // 96 * 0.5 = 48 gives -MulDiv(61, 48, 72) = -41; 96 * 1000/2048 = 46.875 gives 46
  // and -39 (not the -40 the untruncated product would give).
  const struct {
    DWORD maxWidth;
    FLOAT scale;
    int gdiHeight;
  } cases[] = {{1024, 0.5f, -41}, {1000, 1000.0f / 2048.0f, -39}};
  for (const auto& c : cases) {
    textfake::Device device;
    device.caps.MaxTextureWidth = c.maxWidth;
    device.caps.MaxTextureHeight = 16;  // not consulted
    CTextureFont font("Arial", 61, 0);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    EXPECT_EQ(font.m_dwAtlasWidth, c.maxWidth);
    EXPECT_EQ(font.m_dwAtlasHeight, c.maxWidth);
    EXPECT_EQ(font.m_fAtlasScale, c.scale);
    const SIZE cell = GdiCell(c.gdiHeight, false, ' ');
    const TexelBox space = BoxOf(font, ' ');
    EXPECT_DOUBLE_EQ(space.bottom - space.top, cell.cy) << "max width " << c.maxWidth;
    EXPECT_DOUBLE_EQ(space.right - space.left, cell.cx + 2.0 * font.m_dwGlyphPad) << "max width " << c.maxWidth;
  }
  ASSERT_NE(GdiCell(-39, false, ' ').cy, GdiCell(-40, false, ' ').cy);
}

TEST(GlyphAtlas, SceneFontAsksGdiForSixteenPixelsAndPadsByTheCellHeight) {
  textfake::Device device;
  CTextureFont font("Arial", 12, TFS_BOLD);
  const int gdiObjects = prism::test::LiveObjectCount();
  ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
  EXPECT_EQ(prism::test::LiveObjectCount(), gdiObjects) << "GDI objects left behind";
  EXPECT_EQ(font.m_dwAtlasWidth, 256u);
  for (char c : std::string(" HW~")) {
    const SIZE cell = GdiCell(-16, true, c);
    const TexelBox box = BoxOf(font, c);
    EXPECT_DOUBLE_EQ(box.bottom - box.top, cell.cy) << c;
    EXPECT_DOUBLE_EQ(box.right - box.left, cell.cx + 2.0 * font.m_dwGlyphPad) << c;
  }
  font.DestroyDeviceObjects();
}

TEST(GlyphAtlas, MarginIsThreeTenthsOfTheCellHeightFormedInDouble) {
  // 12 points gives a 19-pixel cell, 13 points (a 17-pixel em) a 20-pixel cell,
  // where the float 0.3 times 20 just exceeds 6.
  const struct {
    DWORD points;
    LONG cellHeight;
    DWORD margin;
  } cases[] = {{12, 19, 6}, {13, 20, 7}};
  for (const auto& c : cases) {
    textfake::Device device;
    CTextureFont font("Arial", c.points, TFS_BOLD);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    const TexelBox space = BoxOf(font, ' ');
    ASSERT_EQ(space.bottom - space.top, c.cellHeight) << c.points << " points";
    EXPECT_EQ(font.m_dwGlyphPad, c.margin) << "cell height " << c.cellHeight;
  }
}

TEST(GlyphAtlas, FaceNameKeepsSeventyNineCharacters) {
  const std::string hundred(100, 'f');
  CTextureFont font(hundred.c_str(), 12, 0);
  EXPECT_EQ(std::strlen(font.m_szFace), 79u);
  EXPECT_EQ(std::string(font.m_szFace), hundred.substr(0, 79));
  CTextureFont arial("Arial", 12, 0);
  EXPECT_STREQ(arial.m_szFace, "Arial");
  CTextureFont none(nullptr, 12, 0);
  EXPECT_STREQ(none.m_szFace, "");
}

// Boxes of one row touch; a new row starts at the left a cell height plus one lower,
// exactly when the box would have passed the atlas width.
void CheckPacking(const CTextureFont& font, int* exactFits, int* onePastWraps) {
  const double width = font.m_dwAtlasWidth;
  const double m = font.m_dwGlyphPad;
  for (int c = 33; c < 127; ++c) {
    const TexelBox prev = BoxOf(font, static_cast<char>(c - 1));
    const TexelBox box = BoxOf(font, static_cast<char>(c));
    const double boxWidth = box.right - box.left;
    const bool wrapped = box.top != prev.top;
    if (wrapped) {
      EXPECT_EQ(box.left, 0.0) << static_cast<char>(c);
      EXPECT_EQ(box.top, prev.top + (prev.bottom - prev.top) + 1) << static_cast<char>(c);
      EXPECT_GT(prev.right + boxWidth, width) << static_cast<char>(c) << " wrapped although it fits";
      if (prev.right + boxWidth == width + 1) ++*onePastWraps;
    } else {
      EXPECT_EQ(box.left, prev.right) << static_cast<char>(c);
      EXPECT_LE(box.right, width) << static_cast<char>(c);
      if (box.right == width) ++*exactFits;
    }
    EXPECT_GE(boxWidth, 2 * m);
  }
}

TEST(GlyphAtlas, RowsWrapOnePastTheWidthAndNotAtIt) {
  // Narrow devices shrink the 12-point atlas; some width puts a box's end exactly
  // on the edge and some one texel past it.
  int exactFits = 0, onePastWraps = 0;
  for (DWORD maxWidth = 96; maxWidth < 256 && (exactFits == 0 || onePastWraps == 0); ++maxWidth) {
    textfake::Device device;
    device.caps.MaxTextureWidth = maxWidth;
    CTextureFont font("Arial", 12, TFS_BOLD);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    ASSERT_EQ(font.m_dwAtlasWidth, maxWidth);
    CheckPacking(font, &exactFits, &onePastWraps);
    if (HasFailure()) return;
  }
  EXPECT_GT(exactFits, 0) << "no width made a box end exactly at the edge";
  EXPECT_GT(onePastWraps, 0) << "no width made a box end one past the edge";
}

TEST(GlyphAtlas, BlueByteBecomesTheAlphaOfAWhiteTexel) {
  const struct {
    DWORD pixel;
    WORD texel;
  } cases[] = {{0x00000000, 0x0000}, {0x0000000F, 0x0000}, {0x00000010, 0x1FFF}, {0x000000FF, 0xFFFF},
               {0x00000080, 0x8FFF}, {0x00FFFF0F, 0x0000}, {0xFFFFFF00, 0x0000}, {0x000000F7, 0xFFFF}};
  for (const auto& c : cases) EXPECT_EQ(GlyphTexelFromDib(c.pixel), c.texel) << std::hex << c.pixel;
}

TEST(GlyphAtlas, TexelsHoldTheGlyphsInsideTheirBoxesRowByRowOfThePitch) {
  textfake::Device device;
  device.texturePitchPadding = 24;  // rows must start one pitch apart, not one width
  CTextureFont font("Arial", 12, TFS_BOLD);
  ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
  ASSERT_EQ(device.textures.size(), 1u);
  const textfake::Texture& atlas = *device.textures[0];
  EXPECT_EQ(atlas.locks, 1);
  EXPECT_EQ(atlas.unlocks, 1);
  const auto lock = device.CallsNamed({"Texture::LockRect"});
  ASSERT_EQ(lock.size(), 1u);
  EXPECT_EQ(lock[0].a, 0u);  // level 0
  EXPECT_EQ(lock[0].b, 0u);  // flags 0
  EXPECT_EQ(lock[0].c, 0u);  // whole level

  std::vector<int> owner(256 * 256, -1);
  for (int c = 32; c < 127; ++c) {
    const TexelBox box = BoxOf(font, static_cast<char>(c));
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom) && y < 256; ++y)
      for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) owner[y * 256 + x] = c;
  }
  std::vector<int> inked(127, 0);
  for (UINT y = 0; y < 256; ++y) {
    for (UINT x = 0; x < 256; ++x) {
      const WORD texel = atlas.Texel(x, y);
      ASSERT_TRUE(texel == 0 || (texel & 0x0FFF) == 0x0FFF) << std::hex << texel;
      if (texel == 0) continue;
      ASSERT_GE(owner[y * 256 + x], 0) << "ink outside every glyph box at " << x << ", " << y;
      ++inked[owner[y * 256 + x]];
    }
    // The padding after each row is not written.
    for (INT b = 256 * 2; b < atlas.pitch; ++b) ASSERT_EQ(atlas.memory[y * atlas.pitch + b], 0xCD);
  }
  EXPECT_EQ(inked[' '], 0);
  for (char c : std::string("AHMWgjy~!")) EXPECT_GT(inked[static_cast<unsigned char>(c)], 5) << c;
}

TEST(GlyphAtlas, CreateTextureFailureIsReturnedBeforeAnythingElse) {
  textfake::Device device;
  device.createTextureResult = E_OUTOFMEMORY;
  CTextureFont font("Arial", 40, 0);
  const int gdiObjects = prism::test::LiveObjectCount();
  EXPECT_EQ(font.InitDeviceObjects(&device), E_OUTOFMEMORY);
  EXPECT_EQ(prism::test::LiveObjectCount(), gdiObjects);
  EXPECT_EQ(font.m_pDevice, &device);
  EXPECT_EQ(font.m_dwAtlasWidth, 1024u);
  EXPECT_EQ(font.m_pAtlas, nullptr);
  EXPECT_TRUE(device.CallsNamed({"Texture::LockRect"}).empty());
}

TEST(GlyphAtlas, AtlasThatCannotBeLockedStillGivesAGlyphTable) {
  textfake::Device device;
  device.textureLockResult = D3DERR_INVALIDCALL;
  CTextureFont font("Arial", 12, 0);
  EXPECT_EQ(font.InitDeviceObjects(&device), S_OK);
  EXPECT_GT(font.m_GlyphBox['H' - 32][2], font.m_GlyphBox['H' - 32][0]);
  EXPECT_TRUE(device.CallsNamed({"Texture::UnlockRect"}).empty());
}

TEST(GlyphAtlas, NullDeviceIsRefused) {
  CTextureFont font("Arial", 12, 0);
  EXPECT_EQ(font.InitDeviceObjects(nullptr), E_INVALIDARG);
  EXPECT_EQ(font.m_pDevice, nullptr);
}

TEST(GlyphAtlas, DestroyReleasesTheAtlasOnceAndForgetsTheDevice) {
  textfake::Device device;
  {
    CTextureFont font("Arial", 12, 0);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    EXPECT_EQ(device.refCount, 1u);  // the font keeps no reference on the device
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(font.DestroyDeviceObjects(), S_OK);
    EXPECT_EQ(font.m_pAtlas, nullptr);
    EXPECT_EQ(font.m_pDevice, nullptr);
    EXPECT_EQ(device.textures[0]->refCount, 0u);
    EXPECT_EQ(font.DestroyDeviceObjects(), S_OK);
    // A new device: the atlas is built again.
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    ASSERT_EQ(device.textures.size(), 2u);
  }
  // The destructor releases what the font still holds.
  EXPECT_EQ(device.textures[1]->refCount, 0u);
}

}  // namespace
