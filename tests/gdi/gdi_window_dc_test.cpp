// Window DCs: the loading line drawn with DrawTextA into a window's client area
// and shown through the window layer on ReleaseDC.
#include <windows.h>

#include "prism_testing/gdi_hooks.h"
#include "prism_testing/window_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

HWND MakeWindow() {
  // The static initialiser registers the class once per process. Registering the same name again
  // would fail, so later calls reuse the stored atom.
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "GdiWindowDcTest";
    return RegisterClassA(&wc);
  }();
  // A fatal ASSERT cannot be used in a function that returns a value, so callers must check the
  // window handle themselves.
  EXPECT_NE(atom, 0);
  HWND hwnd = CreateWindowExA(0, "GdiWindowDcTest", "Prism", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

TEST(GdiWindowDc, LoadingLineIsShownCentredInTheClientArea) {
  HWND hwnd = MakeWindow();
  ASSERT_NE(hwnd, nullptr);
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(DeleteDC(dc), FALSE);  // window DCs go back through ReleaseDC
  EXPECT_GT(DrawTextA(dc, "Loading... Please wait", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(ReleaseDC(hwnd, dc), 0);  // already released

  std::vector<unsigned char> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(prism::test::LastShownFrame(hwnd, &shown, &width, &height));
  // A client rectangle starts at (0, 0), so its right and bottom are also its width and height.
  ASSERT_EQ(width, client.right);
  ASSERT_EQ(height, client.bottom);
  // White class background, black text in the default font around the centre.
  int left = width, right = -1, top = height, bottom = -1, white = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &shown[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
        ++white;
        continue;
      }
      // Grows a box round the pixels that are not pure white, including the grey edges of smoothed
      // glyphs.
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // The box starts inverted, with left = width and right = -1, and stays so if every pixel is
  // white.
  ASSERT_GE(right, left) << "no text shown";
  EXPECT_GT(white, width * height * 9 / 10);
  // The bounds are inclusive, so 1 is added to get the centre: in a width of 320, columns 100 to
  // 219 give (100 + 219 + 1) / 2 = 160.
  EXPECT_NEAR((left + right + 1) / 2.0, width / 2.0, 2.0);
  // The vertical tolerance is wider because the box measures the inked pixels, not the full line
  // height.
  EXPECT_NEAR((top + bottom + 1) / 2.0, height / 2.0, 4.0);
  EXPECT_GT(right - left, 100);  // the whole line, not a clipped part

  std::vector<uint32_t> image;
  ASSERT_TRUE(prism::test::LastWindowImage(hwnd, &image, &width, &height));
  // The window image must match the shown frame byte for byte; the length is in bytes, not pixels.
  EXPECT_EQ(0, std::memcmp(image.data(), shown.data(), shown.size()));
  DestroyWindow(hwnd);
}

TEST(GdiWindowDc, BadWindowsGiveNoDc) {
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x4321)), nullptr);
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  // A DC obtained for the null window is released with the null window too.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace
