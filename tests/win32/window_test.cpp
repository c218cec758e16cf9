// Windows: creation messages, rectangles consistent with AdjustWindowRect,
// styles, menus, and the size messages of drags, caption buttons and SetWindowPos.
#include <gtest/gtest.h>

#include "message_log.h"
#include "prism_testing/window_hooks.h"

namespace {

// Checks window creation, frame geometry, styles, menus and the messages that resizing, moving and
// the caption buttons produce. A typical test creates a logged window, clears the log, performs
// one action through the Win32 call or an injected user gesture, and then compares both the
// resulting rectangles and the logged messages. Setup leaves no window behind, so each test
// creates its own and can install a hook first to influence creation. The hook, the log and the
// window system are shared state, which is why they are reset around each test.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    g_reaction = nullptr;
    MessageLog().clear();
  }
  void TearDown() override {
    g_reaction = nullptr;
    prism::test::ResetWindowSystem();
  }
  static SIZE ClientSize(HWND h) {
    RECT r;
    EXPECT_TRUE(GetClientRect(h, &r));
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    return SIZE{r.right, r.bottom};
  }
  // The WM_SIZE messages logged since the last clear, as (type, width, height).
  static std::vector<std::tuple<int, int, int>> Sizes() {
    std::vector<std::tuple<int, int, int>> out;
    // WM_SIZE carries the size type in wParam, the client width in the low word of lParam and the
    // height in the high word.
    for (const LoggedMessage& m : MessageLog())
      if (m.message == WM_SIZE)
        out.emplace_back(static_cast<int>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    return out;
  }
};

TEST_F(WindowTest, CreationGivesTheAdjustedClientSizeStyleAndMessages) {
  HWND h = CreateLoggedWindow(500, 375);
  ASSERT_NE(h, nullptr);
  SIZE c = ClientSize(h);
  EXPECT_EQ(c.cx, 500);
  EXPECT_EQ(c.cy, 375);
  // This is WS_VISIBLE (0x10000000) together with WS_OVERLAPPEDWINDOW (0x00CF0000).
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), 0x10CF0000u);
  RECT w, adjusted{0, 0, 500, 375};
  GetWindowRect(h, &w);
  AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW | WS_VISIBLE, TRUE);
  EXPECT_EQ(w.right - w.left, adjusted.right - adjusted.left);
  EXPECT_EQ(w.bottom - w.top, adjusted.bottom - adjusted.top);
  // The client area sits inside the frame where AdjustWindowRect put it.
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // Adjusting a rectangle that starts at 0,0 moves its left and top to negative values. Negated,
  // they are the distance from the window's corner to its client area.
  EXPECT_EQ(origin.x - w.left, -adjusted.left);
  EXPECT_EQ(origin.y - w.top, -adjusted.top);
  EXPECT_EQ(LoggedCodes({WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  char title[32];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetWindowTextA(h, title, sizeof(title)), 5);
  EXPECT_STREQ(title, "Prism");
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetFocus(), h);
}

TEST_F(WindowTest, CreationRefusesUnknownClassesAndBadMenus) {
  EXPECT_EQ(CreateWindowExA(0, "No Such Class", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Without this, the next creation could fail for the missing class instead of the bad menu.
  CreateLoggedWindow(10, 10);  // registers the class
  HMENU bogus = reinterpret_cast<HMENU>(static_cast<uintptr_t>(77));
  EXPECT_EQ(CreateWindowExA(0, "Prism Test Window", "x", 0, 0, 0, 10, 10, nullptr, bogus, nullptr, nullptr), nullptr);
  // Answering WM_CREATE with -1 makes the window refuse its own creation, so the caller gets null.
  g_reaction = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_EQ(CreateWindowExA(0, "Prism Test Window", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, UserDragIsOneEnterSizeExitSequenceHonouringMinimumSize) {
  g_reaction = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // The limit is written into the structure lParam points to. The hook still returns false, so
    // the default handling runs as well.
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{100, 100};
    return false;
  };
  HWND h = CreateLoggedWindow(500, 375);
  MessageLog().clear();
  // Three steps give three WM_SIZE messages, and 640 by 480 is the client size reached at the last
  // one.
  prism::test::InjectUserResize(h, 640, 480, 3);
  EXPECT_EQ(LoggedCodes({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  // The size limits are asked for before the drag begins, so this message comes ahead of
  // WM_ENTERSIZEMOVE.
  EXPECT_EQ(MessageLog().front().message, static_cast<UINT>(WM_GETMINMAXINFO));
  auto sizes = Sizes();
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes.back(), std::make_tuple(SIZE_RESTORED, 640, 480));
  EXPECT_EQ(ClientSize(h).cx, 640);

  // Dragging below the minimum track size stops at it (it is a window size).
  prism::test::InjectUserResize(h, 1, 1);
  RECT w;
  GetWindowRect(h, &w);
  EXPECT_EQ(w.right - w.left, 100);
  EXPECT_EQ(w.bottom - w.top, 100);

  MessageLog().clear();
  RECT before;
  GetWindowRect(h, &before);
  // The target is the window's new top left corner in screen coordinates.
  prism::test::InjectUserMove(h, before.left + 30, before.top + 40);
  EXPECT_TRUE(Sizes().empty()) << "a move sends no WM_SIZE";
  EXPECT_EQ(LoggedCodes({WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}));
}

TEST_F(WindowTest, CaptionButtonsSendTheirSizeTypes) {
  HWND h = CreateLoggedWindow(500, 375);
  RECT normal;
  GetWindowRect(h, &normal);
  MessageLog().clear();

  prism::test::InjectMinimize(h);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(ClientSize(h).cx, 0) << "a minimised window has an empty client area";
  prism::test::InjectRestore(h);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(ClientSize(h).cx, 500);
  prism::test::InjectMaximize(h);
  EXPECT_TRUE(IsZoomed(h));
  SIZE maxed = ClientSize(h);
  EXPECT_GT(maxed.cx, 500);
  prism::test::InjectRestore(h);
  RECT back;
  GetWindowRect(h, &back);
  // Minimising, restoring and maximising must not lose the normal placement, so the last restore
  // gives the first rectangle again.
  EXPECT_TRUE(EqualRect(&back, &normal));

  auto sizes = Sizes();
  // One message for each of the four gestures: minimise, restore, maximise, restore.
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(std::get<0>(sizes[0]), SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1], std::make_tuple(SIZE_RESTORED, 500, 375));
  EXPECT_EQ(sizes[2], std::make_tuple(SIZE_MAXIMIZED, static_cast<int>(maxed.cx), static_cast<int>(maxed.cy)));
  EXPECT_EQ(sizes[3], std::make_tuple(SIZE_RESTORED, 500, 375));
  // Caption buttons change the size without a drag, so no enter message is logged.
  EXPECT_TRUE(LoggedCodes({WM_ENTERSIZEMOVE}).empty());
}

TEST_F(WindowTest, StyleMenuAndPlacementAsTheModeSwitchUsesThem) {
  HWND h = CreateLoggedWindow(500, 375);
  RECT windowed;
  GetWindowRect(h, &windowed);
  // The handle is kept because SetMenu with null only detaches the menu; the same one is attached
  // again later.
  HMENU menu = GetMenu(h);
  ASSERT_NE(menu, nullptr);

  // Fullscreen style: popup, menu taken off; the client area then fills the window.
  SetWindowLongA(h, GWL_STYLE, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
  // This is WS_POPUP (0x80000000), WS_VISIBLE (0x10000000) and WS_SYSMENU (0x00080000).
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), 0x90080000u);
  ASSERT_TRUE(SetMenu(h, nullptr));
  EXPECT_EQ(GetMenu(h), nullptr);
  MessageLog().clear();
  // A popup without border or menu has no frame to subtract, so an 800 by 600 window has an 800 by
  // 600 client area.
  ASSERT_TRUE(SetWindowPos(h, HWND_TOPMOST, 0, 0, 800, 600, SWP_SHOWWINDOW | SWP_FRAMECHANGED));
  EXPECT_EQ(ClientSize(h).cx, 800);
  EXPECT_EQ(ClientSize(h).cy, 600);
  EXPECT_EQ(Sizes().back(), std::make_tuple(SIZE_RESTORED, 800, 600));

  // Back to windowed: style, menu, and the old placement give the old client size.
  SetWindowLongA(h, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(SetMenu(h, menu));
  // The saved rectangle is the outer one. It gives 500 by 375 again only because the same frame
  // style and menu are back in place.
  ASSERT_TRUE(SetWindowPos(h, HWND_NOTOPMOST, windowed.left, windowed.top, windowed.right - windowed.left,
                           windowed.bottom - windowed.top, SWP_SHOWWINDOW));
  EXPECT_EQ(ClientSize(h).cx, 500);
  EXPECT_EQ(ClientSize(h).cy, 375);

  // The menu goes with the window: destroying the window destroys it.
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(WindowTest, ScreenAndClientCoordinatesRoundTrip) {
  HWND h = CreateLoggedWindow(300, 200);
  POINT p{10, 20};
  ClientToScreen(h, &p);
  // The window's position is left to the system, so the test checks only that the two conversions
  // cancel out.
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  POINT cursor;
  EXPECT_TRUE(GetCursorPos(&cursor));
  EXPECT_FALSE(ScreenToClient(nullptr, &p));
}

}  // namespace
