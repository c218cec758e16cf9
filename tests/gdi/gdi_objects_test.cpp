// GDI objects: selection and its previous objects, deletion rules, DIB section
// formats, device caps, and bad arguments that must fail without crashing.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

namespace {

// A null argument asks for a DC compatible with the screen, so these values describe the default
// display. SetMapMode returns the previous mode, so getting MM_TEXT back shows that a new DC
// starts in it.
TEST(GdiObjects, ScreenCompatibleDcReportsNinetySixDotsPerInch) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, SelectGivesBackWhatTheDcHeldAndSelectingBackRestoresIt) {
  DibCanvas canvas(4, 4);
  HFONT font = MakeArial(-16, FW_BOLD);
  HGDIOBJ originalFont = SelectObject(canvas.dc, font);
  ASSERT_NE(originalFont, nullptr);
  // Selecting the original font back returns the test font, which shows that the DC was holding
  // it. It also takes the font out of the DC before it is deleted below.
  EXPECT_EQ(SelectObject(canvas.dc, originalFont), font);
  // A selected bitmap cannot be deleted or selected into a second DC.
  EXPECT_FALSE(DeleteObject(canvas.bitmap));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, canvas.bitmap), nullptr);
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));  // already gone
}

TEST(GdiObjects, DibSectionIsZeroedTopDownOrBottomUpAndOnlyThirtyTwoBits) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  // A negative height asks for top-down rows. 3 x 2 pixels of 32 bits make the six values checked
  // below.
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<uint32_t*>(bits)[i], 0u);
  DeleteObject(bitmap);

  struct Bad {
    LONG width, height;
    WORD bitCount;
    DWORD compression;
  } bad[] = {{0, 4, 32, BI_RGB}, {4, 0, 32, BI_RGB}, {-4, 4, 32, BI_RGB}, {4, 4, 24, BI_RGB},
             {4, 4, 32, 1 /* BI_RLE8 */}, {1 << 20, 1 << 20, 32, BI_RGB}};
  // Each case replaces these four fields and leaves biSize and biPlanes valid, so a failure comes
  // from the values under test. The last case would need 2^20 x 2^20 x 4 = 2^42 bytes.
  for (const Bad& b : bad) {
    info.bmiHeader.biWidth = b.width;
    info.bmiHeader.biHeight = b.height;
    info.bmiHeader.biBitCount = b.bitCount;
    info.bmiHeader.biCompression = b.compression;
    // Starts as a non-null marker, so the null check below proves that the failing call cleared
    // the pointer.
    bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << b.width << "x" << b.height;
    EXPECT_EQ(bits, nullptr);
  }
  EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  DeleteDC(dc);
}

TEST(GdiObjects, BadHandlesAndArgumentsFailQuietly) {
  HDC bogusDc = reinterpret_cast<HDC>(0x1234);
  HGDIOBJ bogus = reinterpret_cast<HGDIOBJ>(0x5678);
  SIZE size{};
  EXPECT_EQ(SelectObject(bogusDc, GetStockObject(SYSTEM_FONT)), nullptr);
  EXPECT_FALSE(DeleteObject(bogus));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteDC(bogusDc));
  // Unlike the null handle, which stands for the screen, an unknown handle must be refused.
  EXPECT_EQ(CreateCompatibleDC(bogusDc), nullptr);
  EXPECT_EQ(SetTextColor(bogusDc, 0), CLR_INVALID);
  // Failure values differ by function: CLR_INVALID for the text colour, GDI_ERROR for the
  // alignment and 0 for the device caps.
  EXPECT_EQ(SetTextAlign(bogusDc, 0), static_cast<UINT>(GDI_ERROR));
  EXPECT_EQ(GetDeviceCaps(bogusDc, LOGPIXELSY), 0);
  EXPECT_FALSE(GetTextExtentPoint32A(bogusDc, "a", 1, &size));
  EXPECT_FALSE(ExtTextOutA(bogusDc, 0, 0, 0, nullptr, "a", 1, nullptr));
  EXPECT_EQ(DrawTextA(bogusDc, "a", -1, nullptr, 0), 0);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);

  // From here the DC is real, so each failure must come from the object, string, count, output
  // pointer or mode.
  DibCanvas canvas(4, 4);
  EXPECT_EQ(SelectObject(canvas.dc, bogus), nullptr);
  EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", 1, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, nullptr, 3, &size));
  // A count of -1 means a null-terminated string to DrawTextA, but here it is an invalid length.
  EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", -1, &size));
  EXPECT_FALSE(ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, nullptr, 2, nullptr));
  EXPECT_EQ(SetMapMode(canvas.dc, 99), 0);
  // A memory DC with only its stock bitmap measures text but has nothing to draw into.
  HDC bare = CreateCompatibleDC(nullptr);
  EXPECT_TRUE(GetTextExtentPoint32A(bare, "abc", 3, &size));
  EXPECT_GT(size.cx, 0);
  // ETO_OPAQUE comes without a rectangle, and the call must still report success.
  EXPECT_TRUE(ExtTextOutA(bare, 0, 0, ETO_OPAQUE, nullptr, "abc", 3, nullptr));
  DeleteDC(bare);
}

TEST(GdiObjects, StockObjectsSurviveDeletion) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(font, nullptr);
  // Deleting a stock object reports success but must not destroy it: the same handle comes back
  // afterwards, can be selected and still measures text.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
  DibCanvas canvas(4, 4);
  EXPECT_NE(SelectObject(canvas.dc, font), nullptr);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, "a", 1, &size));
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
}

}  // namespace
