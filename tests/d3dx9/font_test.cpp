// ID3DXFont on a headless device: text in each alignment, word-broken and
// clipped, pixel for pixel as the layer's GDI DrawTextA draws it with the
// same font; measuring, metrics, glyph data, colour, a caller's sprite, bad
// calls and device loss.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d3d9/d3d9_fixture.h"

namespace {

constexpr int kWidth = 160, kHeight = 64;

class FontTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, kWidth, kHeight)), D3D_OK);
    ASSERT_EQ(D3DXCreateFontA(m_device, -16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &m_font),
              D3D_OK);
  }
  void TearDown() override {
    if (m_font) {
      EXPECT_EQ(m_font->Release(), 0u);
    }
    DeviceTest::TearDown();
  }

  // The text drawn white by the font on black: one coverage byte per pixel.
  std::vector<uint8_t> DrawnByFont(const char* text, RECT rect, DWORD format, int* result = nullptr) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    const int height = m_font->DrawTextA(nullptr, text, -1, &rect, format, 0xFFFFFFFF);
    if (result) *result = height;
    m_device->EndScene();
    std::vector<uint8_t> coverage;
    for (uint32_t pixel : ReadBack()) coverage.push_back(pixel & 0xFF);
    return coverage;
  }

  // The same text drawn by GDI's DrawTextA with the font's own DC settings.
  std::vector<uint8_t> DrawnByGdi(const char* text, RECT rect, DWORD format, int* result = nullptr) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTA logFont{};
    logFont.lfHeight = -16;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    std::strcpy(logFont.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const int height = DrawTextA(dc, text, -1, &rect, format);
    if (result) *result = height;
    std::vector<uint8_t> coverage;
    for (int i = 0; i < kWidth * kHeight; ++i) coverage.push_back(static_cast<uint32_t*>(bits)[i] & 0xFF);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return coverage;
  }

  static int Inked(const std::vector<uint8_t>& coverage) {
    int n = 0;
    for (uint8_t c : coverage) n += c > 0;
    return n;
  }

  ID3DXFont* m_font = nullptr;
};

TEST_F(FontTest, EachLayoutMatchesGdiDrawText) {
  const RECT box = {10, 8, 150, 56};
  const struct {
    const char* name;
    const char* text;
    DWORD format;
  } cases[] = {
      {"left", "Left aligned", DT_LEFT},
      {"centre", "Centred", DT_CENTER},
      {"right", "Right", DT_RIGHT},
      {"middle", "Middle", DT_VCENTER | DT_SINGLELINE | DT_CENTER},
      {"bottom", "Bottom", DT_BOTTOM | DT_SINGLELINE | DT_RIGHT},
      {"lines", "First line\nsecond line", DT_LEFT},
      {"word breaks", "Words that do not fit on one line", DT_WORDBREAK | DT_CENTER},
      {"clipped", "A line far too long for the box it is given", DT_LEFT},
      {"clipped at the bottom", "1\n2\n3\n4", DT_LEFT},
      {"unclipped", "1\n2\n3\n4", DT_LEFT | DT_NOCLIP},
      {"single line", "One\nline", DT_SINGLELINE},
      {"prefix", "&File", DT_LEFT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fontHeight = 0, gdiHeight = 0;
    const auto font = DrawnByFont(c.text, box, c.format, &fontHeight);
    const auto gdi = DrawnByGdi(c.text, box, c.format, &gdiHeight);
    EXPECT_EQ(fontHeight, gdiHeight);
    ASSERT_GT(Inked(gdi), 20);
    int differing = 0, worst = 0;
    for (size_t i = 0; i < gdi.size(); ++i) {
      const int d = std::abs(font[i] - gdi[i]);
      differing += d > 2;
      worst = std::max(worst, d);
    }
    // Glyphs are drawn one by one: where the ink of two neighbours overlaps
    // ("ft", "tt") it blends as a + b(1 - a) rather than as one run's
    // coverage, a pixel or two apart by a fraction.
    EXPECT_LE(differing, 3) << "worst difference " << worst;
    EXPECT_LE(worst, 64);
  }
}

TEST_F(FontTest, CalcRectMeasuresWithoutDrawing) {
  RECT rect = {5, 5, 100, 5};
  RECT gdiRect = rect;
  const auto drawn = DrawnByFont("Two\nlines", rect, DT_CALCRECT);
  int height = m_font->DrawTextA(nullptr, "Two\nlines", -1, &rect, DT_CALCRECT, 0xFFFFFFFF);
  int gdiHeight = 0;
  DrawnByGdi("Two\nlines", gdiRect, DT_CALCRECT, &gdiHeight);
  EXPECT_EQ(Inked(drawn), 0);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(m_font->GetTextMetricsA(&metrics));
  EXPECT_EQ(height, 2 * metrics.tmHeight);
  EXPECT_EQ(rect.bottom, 5 + 2 * metrics.tmHeight);
  EXPECT_GT(rect.right, 5);
  SIZE size{};
  GetTextExtentPoint32A(m_font->GetDC(), "lines", 5, &size);
  EXPECT_EQ(rect.right, 5 + size.cx);
}

TEST_F(FontTest, TabsExpandToEightAverageCharacters) {
  TEXTMETRICA metrics{};
  ASSERT_TRUE(m_font->GetTextMetricsA(&metrics));
  RECT rect = {0, 0, 0, 0};
  m_font->DrawTextA(nullptr, "a\tb", -1, &rect, DT_CALCRECT | DT_EXPANDTABS, 0xFFFFFFFF);
  SIZE b{};
  GetTextExtentPoint32A(m_font->GetDC(), "b", 1, &b);
  EXPECT_EQ(rect.right, 8 * metrics.tmAveCharWidth + b.cx);
}

TEST_F(FontTest, MetricsDescriptionAndGlyphs) {
  TEXTMETRICA metrics{}, gdi{};
  ASSERT_TRUE(m_font->GetTextMetricsA(&metrics));
  ASSERT_NE(m_font->GetDC(), nullptr);
  ASSERT_TRUE(GetTextMetricsA(m_font->GetDC(), &gdi));
  EXPECT_EQ(metrics.tmHeight, gdi.tmHeight);
  EXPECT_GE(metrics.tmHeight, 16);
  D3DXFONT_DESCA desc{};
  ASSERT_EQ(m_font->GetDescA(&desc), D3D_OK);
  EXPECT_EQ(desc.Height, -16);
  EXPECT_STREQ(desc.FaceName, "Arial");
  D3DXFONT_DESCW wide{};
  ASSERT_EQ(m_font->GetDescW(&wide), D3D_OK);
  EXPECT_EQ(std::wstring(wide.FaceName), L"Arial");
  ID3DXFont* fromWide = nullptr;
  ASSERT_EQ(D3DXCreateFontIndirectW(m_device, &wide, &fromWide), D3D_OK);
  ASSERT_EQ(fromWide->GetDescA(&desc), D3D_OK);
  EXPECT_STREQ(desc.FaceName, "Arial");
  EXPECT_EQ(desc.Height, -16);
  fromWide->Release();
  ASSERT_EQ(D3DXCreateFontW(m_device, -12, 0, FW_BOLD, 1, TRUE, 0, 0, 0, 0, L"Courier New", &fromWide), D3D_OK);
  ASSERT_EQ(fromWide->GetDescA(&desc), D3D_OK);
  EXPECT_STREQ(desc.FaceName, "Courier New");
  EXPECT_EQ(desc.Italic, TRUE);
  fromWide->Release();

  EXPECT_EQ(m_font->PreloadCharacters(32, 126), D3D_OK);
  EXPECT_EQ(m_font->PreloadTextA("Hello", -1), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  RECT box{};
  POINT advance{};
  ASSERT_EQ(m_font->GetGlyphData('W', &texture, &box, &advance), D3D_OK);
  ASSERT_NE(texture, nullptr);
  SIZE w{};
  GetTextExtentPoint32A(m_font->GetDC(), "W", 1, &w);
  EXPECT_EQ(advance.x, w.cx);
  EXPECT_EQ(advance.y, 0);
  EXPECT_GT(box.right - box.left, 8);
  EXPECT_GT(box.bottom - box.top, 8);
  // The ink sits in the texture's alpha, white.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, &box, D3DLOCK_READONLY), D3D_OK);
  DWORD strongest = 0;
  for (LONG y = 0; y < box.bottom - box.top; ++y)
    for (LONG x = 0; x < box.right - box.left; ++x)
      strongest = std::max(strongest, reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x]);
  texture->UnlockRect(0);
  EXPECT_EQ(strongest, 0xFFFFFFFFu);
  texture->Release();
  ASSERT_EQ(m_font->GetGlyphData(' ', &texture, &box, &advance), D3D_OK);
  EXPECT_EQ(texture, nullptr);  // a space has no ink
  EXPECT_GT(advance.x, 0);
  EXPECT_EQ(m_font->GetGlyphData(0x1234, &texture, &box, &advance), D3DERR_INVALIDCALL);
}

TEST_F(FontTest, ColourAndACallersSprite) {
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(m_device, &sprite), D3D_OK);
  RECT rect = {4, 4, 150, 60};
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  m_device->BeginScene();
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  EXPECT_GT(m_font->DrawTextA(sprite, "Red", -1, &rect, DT_LEFT, 0xFFFF0000), 0);
  // Nothing is drawn until the caller's sprite is flushed.
  sprite->End();
  m_device->EndScene();
  int red = 0, other = 0;
  for (uint32_t pixel : ReadBack()) {
    red += (pixel >> 16 & 0xFF) > 0;
    other += (pixel & 0xFFFF) != 0;
  }
  EXPECT_GT(red, 30);
  EXPECT_EQ(other, 0);
  sprite->Release();
}

TEST_F(FontTest, WideTextDrawsItsLatinCharacters) {
  RECT box = {10, 8, 150, 56};
  const auto narrow = DrawnByFont("Caf\xe9", box, DT_LEFT);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  m_device->BeginScene();
  EXPECT_GT(m_font->DrawTextW(nullptr, L"Caf\u00e9", -1, &box, DT_LEFT, 0xFFFFFFFF), 0);
  m_device->EndScene();
  std::vector<uint8_t> wide;
  for (uint32_t pixel : ReadBack()) wide.push_back(pixel & 0xFF);
  EXPECT_EQ(wide, narrow);
}

TEST_F(FontTest, BadCallsAndDeviceLoss) {
  RECT rect = {0, 0, 100, 40};
  EXPECT_EQ(m_font->DrawTextA(nullptr, nullptr, -1, &rect, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(m_font->DrawTextA(nullptr, "x", -2, &rect, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(m_font->DrawTextA(nullptr, "", -1, &rect, 0, 0xFFFFFFFF), 0);
  EXPECT_FALSE(m_font->GetTextMetricsA(nullptr));
  EXPECT_EQ(m_font->GetDescA(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_font->PreloadTextA(nullptr, 1), D3DERR_INVALIDCALL);
  ID3DXFont* other = reinterpret_cast<ID3DXFont*>(1);
  EXPECT_EQ(D3DXCreateFontA(nullptr, 12, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", &other), D3DERR_INVALIDCALL);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(D3DXCreateFontIndirectA(m_device, nullptr, &other), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateFontA(m_device, 12, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", nullptr), D3DERR_INVALIDCALL);
  // A huge font is made; glyphs no texture can hold are left out, not drawn.
  ASSERT_EQ(D3DXCreateFontA(m_device, 100000, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", &other), D3D_OK);
  m_device->BeginScene();
  other->DrawTextA(nullptr, "big", -1, &rect, 0, 0xFFFFFFFF);
  m_device->EndScene();
  EXPECT_EQ(other->Release(), 0u);

  m_device->BeginScene();
  EXPECT_GT(m_font->DrawTextA(nullptr, "before", -1, &rect, 0, 0xFFFFFFFF), 0);
  m_device->EndScene();
  EXPECT_EQ(m_font->OnLostDevice(), D3D_OK);
  ASSERT_EQ(m_device->Reset(&m_pp), D3D_OK);
  EXPECT_EQ(m_font->OnResetDevice(), D3D_OK);
  const auto after = DrawnByFont("after", rect, DT_LEFT);
  EXPECT_GT(Inked(after), 20);
}

}  // namespace
