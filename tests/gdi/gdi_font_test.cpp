// Fonts of the GDI layer: which installed face a request resolves to, the cell
// metrics of negative and positive heights, and extents as the font lays text out.
#include "gdi_fixture.h"
#include "prism_testing/gdi_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One font request and the full name of the face it must resolve to, with the style included in
// the name.
struct FaceCase {
  const char* face;
  int weight;
  DWORD italic;
  DWORD pitchAndFamily;
  const char* resolved;
};

// Weight and italic pick the style within a family, and the lower-case "arial" row shows that case
// doesn't matter. For unknown names the pitch and family bits decide: roman gives the serif face,
// fixed pitch the mono one, and the empty name ends at the sans face.
TEST(GdiFont, FacesResolveToTheirMetricCompatibleInstalledFace) {
  const FaceCase cases[] = {
      {"Arial", FW_BOLD, FALSE, VARIABLE_PITCH, "Liberation Sans Bold"},
      {"Arial", FW_NORMAL, FALSE, VARIABLE_PITCH, "Liberation Sans"},
      {"Arial", FW_NORMAL, TRUE, VARIABLE_PITCH, "Liberation Sans Italic"},
      {"arial", FW_BOLD, TRUE, VARIABLE_PITCH, "Liberation Sans Bold Italic"},
      {"Times New Roman", FW_NORMAL, FALSE, VARIABLE_PITCH, "Liberation Serif"},
      {"Courier New", FW_BOLD, FALSE, FIXED_PITCH, "Liberation Mono Bold"},
      {"MS Shell Dlg", FW_NORMAL, FALSE, VARIABLE_PITCH, "Liberation Sans"},
      {"Liberation Serif", FW_NORMAL, FALSE, VARIABLE_PITCH, "Liberation Serif"},
      // A face the machine lacks falls back by the family asked for, not to any font.
      {"No Such Face", FW_NORMAL, FALSE, VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"},
      {"No Such Face", FW_NORMAL, FALSE, FIXED_PITCH, "Liberation Mono"},
      {"No Such Face", FW_NORMAL, FALSE, VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
      {"", FW_NORMAL, FALSE, DEFAULT_PITCH, "Liberation Sans"},
  };
  for (const FaceCase& c : cases) {
    HFONT font = CreateFontA(-16, 0, 0, 0, c.weight, c.italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, c.pitchAndFamily, c.face);
    ASSERT_NE(font, nullptr) << c.face;
    // The hook takes the font handle itself, so no DC or selection is needed.
    EXPECT_EQ(prism::test::ResolvedFaceName(font), c.resolved) << "face \"" << c.face << "\"";
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(GdiFont, TextFaceNamesTheInstalledFamily) {
  DibCanvas canvas(8, 8);
  HFONT font = MakeArial(-16, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  char name[64] = {};
  // The result counts the characters copied without the terminator. The name is the family alone,
  // so "Bold" is absent although the font is bold.
  EXPECT_EQ(GetTextFaceA(canvas.dc, sizeof(name), name), 15);
  EXPECT_STREQ(name, "Liberation Sans");
  char small[5] = {};
  // Five bytes hold four characters and the terminator, so the name is cut to "Libe" and still
  // ends properly.
  EXPECT_EQ(GetTextFaceA(canvas.dc, sizeof(small), small), 4);
  EXPECT_STREQ(small, "Libe");
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

TEST(GdiFont, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
  DibCanvas canvas(8, 8);
  TEXTMETRICA tm{};

  // The scene's font: 12 points at 96 DPI asks for -16.
  HFONT em16 = MakeArial(-16, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc, em16);
  ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
  // A negative height asks for the character height, which is the cell less its internal leading:
  // 19 - 3 = 16. The ascent of 15 and descent of 4 make up the same 19 rows.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
  EXPECT_EQ(tm.tmAscent, 15);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmHeight, 19);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);

  HFONT cell19 = MakeArial(19, FW_BOLD);
  // This also takes em16 out of the DC. The return value isn't needed, because old already holds
  // the font to restore at the end.
  SelectObject(canvas.dc, cell19);
  ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 19);
  // A positive height covers the leading too, so the characters themselves come out smaller than
  // 19.
  EXPECT_LT(tm.tmHeight - tm.tmInternalLeading, 19);

  // The original font goes back first, since a font should not be deleted while a DC has it
  // selected.
  SelectObject(canvas.dc, old);
  DeleteObject(em16);
  DeleteObject(cell19);
}

struct ExtentCase {
  const char* text;
  LONG cx;
};

TEST(GdiFont, ExtentsOfTheSceneFontAreStable) {
  DibCanvas canvas(8, 8);
  HFONT font = MakeArial(-16, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  // Whole-pixel advances of Liberation Sans Bold at a 16-pixel em.
  const ExtentCase cases[] = {{" ", 4}, {"H", 12}, {"W", 15}, {"i", 4}, {"A", 12}, {"", 0}};
  for (const ExtentCase& c : cases) {
    // Starts at -1 so that the empty string has to write its result: a width of 0, but still the
    // full height of 19.
    SIZE size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, c.text, static_cast<int>(std::strlen(c.text)), &size));
    EXPECT_EQ(size.cx, c.cx) << "\"" << c.text << "\"";
    EXPECT_EQ(size.cy, 19) << "\"" << c.text << "\"";
  }
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

TEST(GdiFont, StringExtentIsTheSumOfItsCharactersAdvances) {
  DibCanvas canvas(8, 8);
  HFONT font = MakeArial(-16, FW_NORMAL);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  // "AV" and "To" are kerning pairs of the face; GDI text ignores kerning.
  for (const std::string text : {"AV", "To", "Hello world", "fi fl"}) {
    SIZE whole{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, text.c_str(), static_cast<int>(text.size()), &whole));
    LONG sum = 0;
    for (char c : text) {
      SIZE one{};
      // Passes the address of a single char with no terminator after it; the length of 1 is what
      // bounds the read.
      GetTextExtentPoint32A(canvas.dc, &c, 1, &one);
      sum += one.cx;
    }
    // Holds exactly only while advances are whole pixels and pairs aren't kerned. Code that places
    // characters one by one can then rely on the extent of the whole string.
    EXPECT_EQ(whole.cx, sum) << text;
  }
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

TEST(GdiFont, DoubleTheHeightRoughlyDoublesTheAdvance) {
  DibCanvas canvas(8, 8);
  HFONT small = MakeArial(-16, FW_NORMAL);
  HFONT large = MakeArial(-32, FW_NORMAL);
  HGDIOBJ old = SelectObject(canvas.dc, small);
  SIZE a{}, b{};
  GetTextExtentPoint32A(canvas.dc, "Hamburgefonstiv", 15, &a);
  // The same DC measures both sizes, and each extent belongs to the font selected at that moment.
  SelectObject(canvas.dc, large);
  GetTextExtentPoint32A(canvas.dc, "Hamburgefonstiv", 15, &b);
  // Advances are rounded to whole pixels at each size, and over 15 letters those roundings add up,
  // so exact doubling can't be expected.
  EXPECT_NEAR(b.cx, 2 * a.cx, 8);
  // The height is rounded once per font, so the slack is smaller: 19 rows doubled give 38, and 36
  // to 40 pass.
  EXPECT_NEAR(b.cy, 2 * a.cy, 2);
  SelectObject(canvas.dc, old);
  DeleteObject(small);
  DeleteObject(large);
}

}  // namespace
