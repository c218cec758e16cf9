// Text drawing of the GDI layer: ExtTextOutA ink, cell fill, colours, alignment,
// clipping, row order of the DIB, and DrawTextA's placement in a rectangle.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The top byte 0x5A sets this apart from pixels GDI has drawn, whose top byte is 0. The blue byte
// 0x56 isn't zero, so an ink search has to skip this value explicitly.
constexpr uint32_t kUntouched = 0x5A123456;

struct InkBox {
  // The limits start inverted so that the first ink pixel replaces all four. With no ink they stay
  // that way, so check Empty() before using the edges.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int pixels = 0;
  bool Empty() const { return pixels == 0; }
};

// Box of the pixels whose blue byte is set (white text on black).
InkBox FindInk(DibCanvas& canvas, uint32_t ignore = kUntouched) {
  InkBox box;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const uint32_t v = canvas.At(x, y);
      // Looks at blue alone: white text counts, a black cell doesn't, and pure red text would be
      // missed.
      if (v == ignore || (v & 0xFF) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.pixels;
    }
  }
  return box;
}

// Owns both the canvas and the font passed in, so a caller must not delete that font. The
// background mode is left at the DC's default, OPAQUE.
struct FontInCanvas {
  DibCanvas canvas;
  HFONT font;
  HGDIOBJ oldFont;
  FontInCanvas(int w, int h, HFONT f, bool topDown = true) : canvas(w, h, topDown), font(f) {
    oldFont = SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkColor(canvas.dc, RGB(0, 0, 0));
    SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);
  }
  ~FontInCanvas() {
    // The font has to leave the DC before it is deleted. The canvas member is destroyed after this
    // body, so its DC is still valid here.
    SelectObject(canvas.dc, oldFont);
    DeleteObject(font);
  }
  SIZE Extent(const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc, text, static_cast<int>(std::strlen(text)), &size);
    return size;
  }
};

TEST(GdiDraw, OpaqueGlyphFillsItsCellAndLeavesEverythingElseUntouched) {
  FontInCanvas f(64, 48, MakeArial(-16, FW_BOLD));
  for (char c : std::string("HMone")) {
    // Refilled for each character, so ink of the previous one can't pass for a write outside this
    // one's cell.
    f.canvas.Fill(kUntouched);
    const SIZE cell = f.Extent(std::string(1, c).c_str());
    const int x0 = 10, y0 = 7;
    ASSERT_TRUE(ExtTextOutA(f.canvas.dc, x0, y0, ETO_OPAQUE, nullptr, &c, 1, nullptr));
    int partial = 0, full = 0;
    for (int y = 0; y < f.canvas.height; ++y) {
      for (int x = 0; x < f.canvas.width; ++x) {
        const uint32_t v = f.canvas.At(x, y);
        // The right and bottom edges are exclusive. A bold H measures 12 by 19, so its cell covers
        // x 10 to 21 and y 7 to 25.
        const bool inCell = x >= x0 && x < x0 + cell.cx && y >= y0 && y < y0 + cell.cy;
        if (!inCell) {
          ASSERT_EQ(v, kUntouched) << "'" << c << "' touched (" << x << ", " << y << ") outside its cell";
          continue;
        }
        // Grey coverage: white on black gives equal channels, GDI's top byte 0.
        const uint32_t b = v & 0xFF;
        ASSERT_EQ(v, (b << 16) | (b << 8) | b) << "'" << c << "' at (" << x << ", " << y << ")";
        // Full pixels show that the strokes reach the pure text colour, partial ones that edges
        // are smoothed; a solid block or a two-colour glyph would fail one of the two checks.
        if (b == 0xFF) ++full;
        else if (b != 0) ++partial;
      }
    }
    EXPECT_GT(full, 0) << c;
    EXPECT_GT(partial, 0) << "'" << c << "' is not anti-aliased";
  }
}

TEST(GdiDraw, EveryPrintableGlyphStaysWithinItsCellRowsAndTheAtlasMargin) {
  for (DWORD italic : {FALSE, TRUE}) {
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      FontInCanvas f(80, 60, MakeArial(-16, weight, ANTIALIASED_QUALITY, italic));
      // Ink may overhang the cell sideways by 0.3 of its height, rounded up: 19 rows give 5.7, so
      // 6 pixels.
      const int margin = static_cast<int>(std::ceil(f.Extent(" ").cy * static_cast<double>(0.3f)));
      for (int code = 32; code <= 126; ++code) {
        const char c = static_cast<char>(code);
        f.canvas.Fill(kUntouched);
        const SIZE cell = f.Extent(std::string(1, c).c_str());
        ExtTextOutA(f.canvas.dc, 20, 20, ETO_OPAQUE, nullptr, &c, 1, nullptr);
        const InkBox ink = FindInk(f.canvas);
        // A space leaves just black fill, which doesn't count as ink, so there is no box to check.
        if (ink.Empty()) continue;
        // Rows get no margin, unlike columns: ink above or below the cell fails even by one pixel.
        EXPECT_GE(ink.top, 20) << "'" << c << "' italic " << italic << " weight " << weight;
        EXPECT_LT(ink.bottom, 20 + cell.cy) << "'" << c << "' italic " << italic << " weight " << weight;
        EXPECT_GE(ink.left, 20 - margin) << "'" << c << "' italic " << italic << " weight " << weight;
        EXPECT_LT(ink.right, 20 + cell.cx + margin) << "'" << c << "' italic " << italic << " weight " << weight;
      }
    }
  }
}

TEST(GdiDraw, CoverageBlendsTextColourOverBackgroundColour) {
  FontInCanvas f(40, 30, MakeArial(-16, FW_BOLD));
  SetTextColor(f.canvas.dc, RGB(255, 0, 0));
  SetBkColor(f.canvas.dc, RGB(0, 0, 255));
  ExtTextOutA(f.canvas.dc, 2, 2, ETO_OPAQUE, nullptr, "O", 1, nullptr);
  int solid = 0, mixed = 0;
  // The window has to stay inside the glyph's cell. Pixels beyond it are still zero in the new
  // DIB, and their red and blue would add up to 0 instead of 255.
  for (int y = 2; y < 2 + 19; ++y) {
    for (int x = 2; x < 2 + 12; ++x) {
      const uint32_t v = f.canvas.At(x, y);
      const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      EXPECT_EQ(g, 0);
      // Each pixel mixes the two colours by coverage, so what red gains blue loses: a red of 100
      // goes with a blue of about 155. The 1 allows for rounding.
      EXPECT_NEAR(r + b, 255, 1) << "(" << x << ", " << y << ")";
      if (r == 255) ++solid;
      else if (r > 0) ++mixed;
    }
  }
  EXPECT_GT(solid, 0);
  EXPECT_GT(mixed, 0);
}

TEST(GdiDraw, NonAntialiasedQualityGivesOnlyTextAndBackgroundColours) {
  FontInCanvas f(40, 30, MakeArial(-16, FW_BOLD, NONANTIALIASED_QUALITY));
  ExtTextOutA(f.canvas.dc, 2, 2, ETO_OPAQUE, nullptr, "Ow", 2, nullptr);
  int ink = 0;
  for (int i = 0; i < 40 * 30; ++i) {
    const uint32_t v = f.canvas.bits[i];
    // The section starts zeroed, so pixels the text never reached pass as background.
    EXPECT_TRUE(v == 0 || v == 0xFFFFFF) << std::hex << v;
    ink += v == 0xFFFFFF;
  }
  EXPECT_GT(ink, 20);
}

TEST(GdiDraw, BottomUpSectionGetsTheSameImageInReversedRows) {
  FontInCanvas down(48, 32, MakeArial(-16, FW_NORMAL), true);
  FontInCanvas up(48, 32, MakeArial(-16, FW_NORMAL), false);
  ExtTextOutA(down.canvas.dc, 3, 4, ETO_OPAQUE, nullptr, "Hg", 2, nullptr);
  ExtTextOutA(up.canvas.dc, 3, 4, ETO_OPAQUE, nullptr, "Hg", 2, nullptr);
  int ink = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      // Both calls read the same DC position. For y 0 the bottom-up canvas looks in memory row 31,
      // the last of 32.
      ASSERT_EQ(down.canvas.At(x, y, true), up.canvas.At(x, y, false)) << x << ", " << y;
      ink += down.canvas.At(x, y, true) != 0;
    }
  }
  // Two blank images would also match, so some ink is required.
  EXPECT_GT(ink, 0);
}

TEST(GdiDraw, TransparentModeDrawsInkWithoutFillingTheCell) {
  FontInCanvas f(40, 30, MakeArial(-16, FW_BOLD));
  f.canvas.Fill(kUntouched);
  SetBkMode(f.canvas.dc, TRANSPARENT);
  // Without ETO_OPAQUE, and with the mode set to TRANSPARENT, nothing asks for the cell to be
  // filled.
  ExtTextOutA(f.canvas.dc, 2, 2, 0, nullptr, "H", 1, nullptr);
  int untouched = 0, inked = 0;
  for (int y = 2; y < 21; ++y) {
    for (int x = 2; x < 14; ++x) {
      const uint32_t v = f.canvas.At(x, y);
      if (v == kUntouched) ++untouched;
      else ++inked;
    }
  }
  // The window holds 19 by 12, or 228 pixels. A filled cell would leave hardly any untouched, and
  // a missing glyph would leave no ink.
  EXPECT_GT(untouched, 100);
  EXPECT_GT(inked, 20);
}

TEST(GdiDraw, AlignmentMovesTheReferencePointOfTheCell) {
  // Each alignment drawn at its reference point must give the TA_TOP | TA_LEFT image.
  FontInCanvas reference(60, 50, MakeArial(-16, FW_BOLD));
  ExtTextOutA(reference.canvas.dc, 20, 10, ETO_OPAQUE, nullptr, "Ab", 2, nullptr);
  TEXTMETRICA tm{};
  GetTextMetricsA(reference.canvas.dc, &tm);
  const SIZE size = reference.Extent("Ab");
  // Each point is where that alignment's anchor falls on a cell whose top left corner is (20, 10).
  // With an ascent of 15 the baseline case uses y 25; with a height of 19 the bottom case uses y
  // 29.
  struct Case {
    UINT align;
    int x, y;
  } cases[] = {
      {TA_BASELINE | TA_LEFT, 20, 10 + tm.tmAscent},
      {TA_BOTTOM | TA_RIGHT, 20 + size.cx, 10 + size.cy},
      {TA_TOP | TA_CENTER, 20 + size.cx / 2, 10},
  };
  for (const Case& c : cases) {
    FontInCanvas f(60, 50, MakeArial(-16, FW_BOLD));
    SetTextAlign(f.canvas.dc, c.align);
    ExtTextOutA(f.canvas.dc, c.x, c.y, ETO_OPAQUE, nullptr, "Ab", 2, nullptr);
    // Compares whole buffers, so a stray pixel anywhere counts. At 32 bits per pixel the rows have
    // no padding, and both sections start zeroed.
    EXPECT_EQ(0, std::memcmp(f.canvas.bits, reference.canvas.bits, 60 * 50 * 4)) << "align " << c.align;
  }
}

TEST(GdiDraw, OpaqueAndClippedRectanglesBoundTheDrawing) {
  FontInCanvas f(60, 40, MakeArial(-16, FW_BOLD));
  f.canvas.Fill(kUntouched);
  SetBkColor(f.canvas.dc, RGB(0, 0, 0x40));
  // The bold W is 15 wide, so its cell would reach x 19 but is cut after x 11. Its 19 rows end at
  // y 23; rows 24 to 29 are covered only because ETO_OPAQUE fills the whole rectangle.
  const RECT rect = {5, 5, 12, 30};  // cuts the glyph's cell in the middle
  ExtTextOutA(f.canvas.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &rect, "W", 1, nullptr);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool inRect = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      const uint32_t v = f.canvas.At(x, y);
      if (inRect) EXPECT_NE(v, kUntouched) << x << ", " << y;
      else EXPECT_EQ(v, kUntouched) << x << ", " << y;
    }
  }
}

TEST(GdiDraw, TextReachingPastTheBitmapIsCutAtItsEdges) {
  FontInCanvas f(16, 12, MakeArial(-16, FW_BOLD));
  f.canvas.Fill(kUntouched);
  // The 19 rows run from -9 to 9, so the first ten rows of the bitmap still receive the lower part
  // of the glyphs.
  EXPECT_TRUE(ExtTextOutA(f.canvas.dc, -7, -9, ETO_OPAQUE, nullptr, "WWW", 3, nullptr));
  EXPECT_TRUE(ExtTextOutA(f.canvas.dc, 10, 8, ETO_OPAQUE, nullptr, "WWW", 3, nullptr));
  // Lies wholly outside the bitmap, yet must succeed: drawing nothing visible isn't an error.
  EXPECT_TRUE(ExtTextOutA(f.canvas.dc, 100000, -100000, ETO_OPAQUE, nullptr, "W", 1, nullptr));
  EXPECT_FALSE(FindInk(f.canvas).Empty());
}

TEST(GdiDraw, SpacingArrayPlacesEachCharacter) {
  FontInCanvas spaced(80, 30, MakeArial(-16, FW_BOLD));
  FontInCanvas separate(80, 30, MakeArial(-16, FW_BOLD));
  const INT dx[] = {20, 20};
  spaced.canvas.Fill(kUntouched);
  ExtTextOutA(spaced.canvas.dc, 2, 2, ETO_OPAQUE, nullptr, "HI", 2, dx);
  ExtTextOutA(separate.canvas.dc, 2, 2, ETO_OPAQUE, nullptr, "H", 1, nullptr);
  // The second call then adds only the ink of the I, with no fill of its own that could cover
  // anything already drawn.
  SetBkMode(separate.canvas.dc, TRANSPARENT);
  ExtTextOutA(separate.canvas.dc, 22, 2, 0, nullptr, "I", 1, nullptr);
  // The opaque cell of the spaced run spans both advances.
  for (int x = 0; x < 80; ++x) EXPECT_EQ(spaced.canvas.At(x, 2), x >= 2 && x < 42 ? 0u : kUntouched) << x;
  const InkBox a = FindInk(spaced.canvas), b = FindInk(separate.canvas);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(GdiDrawText, CentresOneLineBothWaysInTheRectangle) {
  FontInCanvas f(200, 100, MakeArial(-16, FW_BOLD));
  f.canvas.Fill(0);
  RECT rect = {0, 0, 200, 100};
  const char* text = "Loading... Please wait";
  const SIZE size = f.Extent(text);
  const int height = DrawTextA(f.canvas.dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // With DT_VCENTER the result runs from the rectangle's top to the bottom of the text, not just
  // the text height: for 19 rows, 40 + 19 = 59.
  EXPECT_EQ(height, (100 - size.cy) / 2 + size.cy);
  const InkBox ink = FindInk(f.canvas);
  ASSERT_FALSE(ink.Empty());
  // The box is inclusive, hence the + 1 before halving. The slack is there because the cell is
  // centred, not the ink, and the ink doesn't fill the cell evenly.
  EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 100, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, 50, 4.0);

  // DT_CALCRECT draws nothing and resizes the rectangle from its top left corner, so an empty one
  // at (10, 20) is enough.
  RECT calc = {10, 20, 10, 20};
  EXPECT_EQ(DrawTextA(f.canvas.dc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE), size.cy);
  EXPECT_EQ(calc.right - calc.left, size.cx);
  EXPECT_EQ(calc.bottom - calc.top, size.cy);
}

TEST(GdiDrawText, LinesAndPrefixesAndClipping) {
  FontInCanvas f(120, 80, MakeArial(-16, FW_NORMAL));
  RECT calc = {0, 0, 0, 0};
  // A lone \n and the pair \r\n each count as one break, giving three lines of 19 rows. The width
  // below is that of the longest line.
  EXPECT_EQ(DrawTextA(f.canvas.dc, "one\ntwo\r\nthree", -1, &calc, DT_CALCRECT), 3 * 19);
  EXPECT_EQ(calc.right, f.Extent("three").cx);

  // "&&" shows one ampersand, "&x" shows x; DT_NOPREFIX shows the text as given.
  RECT prefixed = {0, 0, 0, 0}, plain = {0, 0, 0, 0};
  DrawTextA(f.canvas.dc, "&File &&", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefixed.right, f.Extent("File &").cx);
  DrawTextA(f.canvas.dc, "&File", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(plain.right, f.Extent("&File").cx);

  // Nothing lands outside the rectangle unless DT_NOCLIP is given.
  f.canvas.Fill(kUntouched);
  // At 20 by 10 the box is smaller than the text both ways, so unclipped output would cross its
  // right and bottom edges.
  RECT box = {10, 10, 30, 20};
  DrawTextA(f.canvas.dc, "WWWWWWWW", -1, &box, DT_SINGLELINE);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (x < 10 || x >= 30 || y < 10 || y >= 20) {
        ASSERT_EQ(f.canvas.At(x, y), kUntouched) << x << ", " << y;
      }
    }
  }

  // Word breaks keep every line within the width where the words allow it.
  RECT wrapped = {0, 0, 60, 0};
  const int height = DrawTextA(f.canvas.dc, "aa bb cc dd ee ff", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  // More than one line height proves that the text wrapped; the width check alone doesn't show
  // that.
  EXPECT_GT(height, 19);
  EXPECT_LE(wrapped.right, 60);
}

}  // namespace
