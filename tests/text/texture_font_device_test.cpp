// CTextureFont on a real headless device, frames read back: the ink of a string
// lands where the atlas boxes say and matches the rasteriser's coverage, the
// caller's settings survive DrawString, batching counts draws, newline and centring.
#include "text/text.h"

#include "prism_testing/draw_counters.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws strings with a CTextureFont on a small windowed device and judges the pixels, device
// settings and draw counts that result. The fixture builds window, device and font in that order
// before each test and takes them down in reverse. Most pixel tests go through Draw, which clears
// and renders one string, then ReadBack, which fetches the frame, and InkBox, which reduces it to
// the bounds of the lit pixels. The target is small enough to scan pixel by pixel.
constexpr UINT kWidth = 96;
constexpr UINT kHeight = 64;

// The device is shared by the font and the helpers. The font's device objects are released
// explicitly in TearDown, because the font's own destructor runs only after the device is gone.
class TextDevice : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs, which is why it checks the
  // device, the interface and the window for null.
  void SetUp() override {
    m_window = prism_test::CreateTestWindow(kWidth, kHeight);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = prism_test::WindowedParams(m_window, kWidth, kHeight);
    ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &m_device),
              D3D_OK);
    // Kept after creation, which may fill in fields of the structure, so that the reset test can
    // ask for the same back buffer again.
    m_params = pp;
    ASSERT_EQ(m_font.InitDeviceObjects(m_device), S_OK);
    ASSERT_EQ(m_font.RestoreVolatileObjects(), S_OK);
  }

  void TearDown() override {
    m_font.ReleaseVolatileObjects();
    m_font.DestroyDeviceObjects();
    if (m_device) {
      // The returned count covers the objects made from the device too, so a texture, buffer or
      // state block left over by a test shows up here.
      EXPECT_EQ(m_device->Release(), 0u) << "something still holds the device";
    }
    if (m_d3d) m_d3d->Release();
    if (m_window) DestroyWindow(m_window);
  }

  // Clears the viewport to black and draws one string inside a scene.
  void Draw(FLOAT x, FLOAT y, const char* text, DWORD flags = 0, D3DCOLOR colour = 0xFFFFFF00) {
    // A failed ASSERT leaves only this helper, not the test that called it. Black is the
    // background because InkBox counts every non-zero pixel as ink.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_font.DrawString(x, y, colour, text, flags), S_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
  }

  // The back buffer through a system-memory surface: 0x00RRGGBB, top row first.
  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> pixels = prism_test::ReadBackBuffer(m_device);
    // The top byte carries no colour, so it is cleared; otherwise a black pixel could read as
    // non-zero and count as ink.
    for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
    EXPECT_EQ(pixels.size(), kWidth * kHeight);
    return pixels;
  }

  // Box of the non-black pixels (inclusive); left > right when there are none.
  static RECT InkBox(const std::vector<uint32_t>& pixels) {
    // Starts inside out, so the first lit pixel sets all four edges and an empty frame keeps left
    // = 96 and right = -1.
    RECT box = {LONG(kWidth), LONG(kHeight), -1, -1};
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x)
        if (pixels[y * kWidth + x]) {
          box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x);
          box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y);
        }
    return box;
  }

  float Width(char c) const {
    // The table starts at the space, character 32, and holds the left and right edges in elements
    // 0 and 2 as fractions of the atlas width. Dividing by the scale turns texels into screen
    // pixels.
    const FLOAT* box = m_font.m_GlyphBox[c - 32];
    return (box[2] - box[0]) * static_cast<float>(m_font.m_dwAtlasWidth) / m_font.m_fAtlasScale;
  }
  // Takes the margin off both sides, leaving the distance to the next character. A box 24 wide
  // with a margin of 6 advances by 12. In a 256-texel atlas the fractions are exact, so the cast
  // drops nothing.
  int Advance(char c) const { return static_cast<int>(Width(c)) - static_cast<int>(2 * m_font.m_dwGlyphPad); }

  D3DPRESENT_PARAMETERS m_params = {};
  HWND m_window = nullptr;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  CTextureFont m_font{"Arial", 12, TFS_BOLD};
};

TEST_F(TextDevice, YellowInkOfHiMatchesTheRasterisersCoverageInsideTheGlyphBoxes) {
  Draw(2.0f, 0.0f, "Hi");
  const std::vector<uint32_t> frame = ReadBack();
  ASSERT_FALSE(frame.empty());

  // The same string from the rasteriser, white on black at (2, 0).
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  // The negative height makes the bitmap top-down, and 32-bit rows need no padding, so y * kWidth
  // + x addresses the same pixel here as in the frame.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), LONG(kWidth), -LONG(kHeight), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The font has to be the one the atlas was drawn from: 12 points at 96 DPI are 12 * 96 / 72 = 16
  // pixels, negative to ask for the character height rather than the cell height.
  HFONT gdiFont = CreateFontA(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, gdiFont);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  ExtTextOutA(dc, 2, 0, ETO_OPAQUE, nullptr, "Hi", 2, nullptr);
  const auto* gdi = static_cast<const uint32_t*>(bits);

  // Quads: each glyph's cell widened by the margin, the first cell at x = 2.
  const int m = static_cast<int>(m_font.m_dwGlyphPad);
  const int cellH = 19;
  // The two boxes overlap by twice the margin around the end of the "H" cell. With a margin of 6
  // the first one starts at x = -4, so part of it falls off the target.
  const RECT boxes[2] = {{2 - m, 0, 2 + Advance('H') + m, cellH},
                         {2 + Advance('H') - m, 0, 2 + Advance('H') + Advance('i') + m, cellH}};
  int yellow = 0;
  for (UINT y = 0; y < kHeight; ++y) {
    for (UINT x = 0; x < kWidth; ++x) {
      const uint32_t p = frame[y * kWidth + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      bool inBox = false;
      for (const RECT& box : boxes)
        inBox |= LONG(x) >= box.left && LONG(x) < box.right && LONG(y) >= box.top && LONG(y) < box.bottom;
      if (!inBox) {
        ASSERT_EQ(p, 0u) << "ink outside the glyph boxes at " << x << ", " << y;
        continue;
      }
      // The text is yellow over black, so coverage scales red and green alike and blue stays zero.
      ASSERT_EQ(b, 0) << x << ", " << y;
      ASSERT_NEAR(r, g, 1) << x << ", " << y;
      // Four bits of coverage, alpha-tested at 8 and blended over black.
      const int expected = ((gdi[y * kWidth + x] & 0xFF) >> 4) * 17;
      // A rasteriser value of 0x8C keeps the nibble 8 and gives 8 * 17 = 136; 0xFF gives 255 and
      // anything below 0x10 gives 0. The tolerance of 2 leaves room for rounding in the blend.
      ASSERT_NEAR(r, expected, 2) << "coverage at " << x << ", " << y;
      yellow += r == 255;
    }
  }
  // Requires some fully covered pixels, so the comparison cannot pass on two blank images.
  EXPECT_GT(yellow, 20);

  // The old objects go back first, because GDI objects should not be deleted while selected into a
  // device context.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(gdiFont);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// One row of the table below. The stage field is the texture stage or the sampler number and is
// not read for render states.
struct Setting {
  enum Kind { Render, Stage, Sampler } kind;
  DWORD stage;
  DWORD type;
  DWORD callerValue;  // a value other than the text's
};

TEST_F(TextDevice, CallersValuesOfTheThirtySettingsAreBackAfterDrawing) {
  // The table has 29 rows; the texture bound to stage 0, checked separately below, makes the
  // thirtieth setting.
  const Setting settings[] = {
      {Setting::Render, 0, D3DRS_ZENABLE, TRUE},
      {Setting::Render, 0, D3DRS_ALPHABLENDENABLE, FALSE},
      {Setting::Render, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
      {Setting::Render, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {Setting::Render, 0, D3DRS_ALPHATESTENABLE, FALSE},
      {Setting::Render, 0, D3DRS_ALPHAREF, 0x40},
      {Setting::Render, 0, D3DRS_ALPHAFUNC, D3DCMP_LESS},
      {Setting::Render, 0, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
      {Setting::Render, 0, D3DRS_CULLMODE, D3DCULL_NONE},
      {Setting::Render, 0, D3DRS_STENCILENABLE, TRUE},
      {Setting::Render, 0, D3DRS_CLIPPING, FALSE},
      {Setting::Render, 0, D3DRS_CLIPPLANEENABLE, 1},
      {Setting::Render, 0, D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS},
      {Setting::Render, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE},
      {Setting::Render, 0, D3DRS_FOGENABLE, TRUE},
      {Setting::Render, 0, D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED},
      {Setting::Stage, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2},
      {Setting::Stage, 0, D3DTSS_COLORARG1, D3DTA_CURRENT},
      {Setting::Stage, 0, D3DTSS_COLORARG2, D3DTA_TEXTURE},
      {Setting::Stage, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {Setting::Stage, 0, D3DTSS_ALPHAARG1, D3DTA_CURRENT},
      {Setting::Stage, 0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
      {Setting::Stage, 0, D3DTSS_TEXCOORDINDEX, 1},
      {Setting::Stage, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
      {Setting::Stage, 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {Setting::Stage, 1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {Setting::Sampler, 0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
      {Setting::Sampler, 0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
      {Setting::Sampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
  };
  IDirect3DTexture9* callerTexture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &callerTexture, nullptr), D3D_OK);
  auto read = [&](const Setting& s) {
    // Starts from a value that no row uses, so a read that stores nothing cannot look like a
    // match.
    DWORD value = 0xDEADBEEF;
    if (s.kind == Setting::Render) m_device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), &value);
    if (s.kind == Setting::Stage)
      m_device->GetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), &value);
    if (s.kind == Setting::Sampler) m_device->GetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.type), &value);
    return value;
  };
  // The caller's values are set afresh for each combination of flags, so one pass cannot hide what
  // another changed.
  for (DWORD flags : {DWORD{0}, DWORD{TFD_BILINEAR}, DWORD{TFD_CENTER_X | TFD_CENTER_Y}}) {
    m_device->SetTexture(0, callerTexture);
    for (const Setting& s : settings) {
      if (s.kind == Setting::Render) m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), s.callerValue);
      if (s.kind == Setting::Stage)
        m_device->SetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.callerValue);
      if (s.kind == Setting::Sampler)
        m_device->SetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.type), s.callerValue);
      // Without this check a value the device did not take would make the comparison after drawing
      // meaningless.
      ASSERT_EQ(read(s), s.callerValue) << "setting " << s.type << " did not take";
    }
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_font.DrawString(2.0f, 2.0f, 0xFFFFFF00, "State", flags), S_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    for (const Setting& s : settings)
      EXPECT_EQ(read(s), s.callerValue) << "setting " << s.type << " of kind " << s.kind << ", flags " << flags;
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(m_device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, callerTexture) << "flags " << flags;
    // GetTexture adds a reference, which would otherwise keep the texture, and through it the
    // device, alive past TearDown.
    if (bound) bound->Release();
    // Not among the recorded settings: these keep the font's values.
    DWORD fvf = 0;
    m_device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x144u);
  }
  m_device->SetTexture(0, nullptr);
  callerTexture->Release();
}

TEST_F(TextDevice, FiftyVisibleCharactersAreOneDrawOfOneHundredTriangles) {
  const struct {
    size_t visible;
    unsigned draws, primitives, last;
  } cases[] = {{50, 1, 100, 100}, {51, 2, 102, 2}};
  for (const auto& c : cases) {
    std::string text;
    // A space follows every tenth "x", so 50 visible characters make a 55-character string. The
    // expected counts hold only if spaces add no triangles: 50 * 2 = 100 in one draw, and the 51st
    // character starts a second draw of 2.
    for (size_t i = 0; i < c.visible; ++i) text += (i % 10 == 9) ? "x " : "x";
    prism::test::ResetDrawCounters(m_device);
    Draw(0.0f, 0.0f, text.c_str());
    const prism::test::DrawCounters counters = prism::test::GetDrawCounters(m_device);
    EXPECT_EQ(counters.drawCalls, c.draws) << c.visible;
    EXPECT_EQ(counters.primitives, c.primitives) << c.visible;
    EXPECT_EQ(counters.lastPrimitiveCount, c.last) << c.visible;
    EXPECT_EQ(counters.lastPrimitiveType, D3DPT_TRIANGLELIST);
  }
}

TEST_F(TextDevice, NewlineDrawsTheNextLineOneLineHeightLowerAtTheSameStart) {
  Draw(10.0f, 4.0f, "H");
  const RECT first = InkBox(ReadBack());
  Draw(10.0f, 4.0f, "\nH");
  const RECT second = InkBox(ReadBack());
  ASSERT_LE(first.left, first.right);
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.right, first.right);
  // 19 is the cell height of this font, so the whole glyph moves down by one line and its shape
  // stays the same.
  EXPECT_EQ(second.top, first.top + 19);
  EXPECT_EQ(second.bottom, first.bottom + 19);
}

TEST_F(TextDevice, CentredStringSitsInTheMiddleOfTheViewport) {
  Draw(0.0f, 0.0f, "HH", TFD_CENTER_X | TFD_CENTER_Y);
  const RECT ink = InkBox(ReadBack());
  ASSERT_LE(ink.left, ink.right);
  // "H" has equal side bearings, so the ink is centred like the cells.
  EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, kWidth / 2.0, 1.0);
  // One line height (19) centred: the cell spans 22.5 .. 41.5.
  EXPECT_GE(ink.top, 22);
  EXPECT_LE(ink.bottom, 42);

  // A smaller viewport moves the centre with it (Clear keeps to the viewport, so
  // the whole target is cleared first).
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // The left half is 48 pixels wide, so the centre moves from 48 to 24, which is kWidth / 4.
  D3DVIEWPORT9 vp = {0, 0, kWidth / 2, kHeight, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
  Draw(0.0f, 0.0f, "HH", TFD_CENTER_X);
  const RECT left = InkBox(ReadBack());
  EXPECT_NEAR((left.left + left.right + 1) / 2.0, kWidth / 4.0, 1.0);
}

TEST_F(TextDevice, AtlasSurvivesAResetBetweenReleaseAndRestore) {
  Draw(2.0f, 0.0f, "Reset");
  const std::vector<uint32_t> before = ReadBack();
  // The vertex buffer (default pool) and the state blocks would make the reset fail.
  EXPECT_EQ(m_device->Reset(&m_params), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_font.ReleaseVolatileObjects(), S_OK);
  // Reset may write to the structure it is given, so it gets a copy.
  D3DPRESENT_PARAMETERS pp = m_params;
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  // Only the volatile objects are made again. InitDeviceObjects is not called, so the second
  // string is drawn from the atlas built in SetUp.
  ASSERT_EQ(m_font.RestoreVolatileObjects(), S_OK);
  Draw(2.0f, 0.0f, "Reset");
  const std::vector<uint32_t> after = ReadBack();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the string looks different after the reset";
  // Two black frames would also compare equal, so this makes sure there was ink.
  EXPECT_LE(InkBox(after).left, InkBox(after).right);
}

}  // namespace
