// PRISM_FRAMES and PRISM_KEYS through the presented-frame notification, and
// SIGINT/SIGTERM as a request to close the application window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "message_log.h"
#include "prism_testing/window_hooks.h"

namespace {

// Checks the test bridge: keys and closing scripted by frame number, window and monitor state,
// kept frames, and switching to fullscreen and back. The script variables are read during
// ResetWindowSystem, so a test sets them and then resets again. Presented frames move the script
// forward, and pumping delivers the resulting messages to the logging procedure. Teardown unsets
// the variables before its own reset so that the script does not carry over.
class FrameScript : public ::testing::Test {
 protected:
  void SetUp() override { prism::test::ResetWindowSystem(); }
  void TearDown() override {
    unsetenv("PRISM_FRAMES");
    unsetenv("PRISM_KEYS");
    prism::test::ResetWindowSystem();
  }
};

TEST_F(FrameScript, ClosesTheApplicationWindowAfterNFramesAndPlaysKeys) {
  setenv("PRISM_FRAMES", "3", 1);
  // Entries read frame:direction:key. Frame 1 presses LEFT; frame 2 releases it and presses F2.
  setenv("PRISM_KEYS", "1:down:LEFT,2:up:LEFT,2:down:F2", 1);
  prism::test::ResetWindowSystem();  // re-reads the environment
  HWND h = CreateLoggedWindow(200, 100, false);
  prism::test::PumpMessages();
  MessageLog().clear();

  prism::test::NotifyFramePresented(h);
  // Bit 0x8000 means the key is down now; the mask drops the other state bits.
  EXPECT_NE(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  prism::test::NotifyFramePresented(h);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  // Pumping after frame 2 shows that no close was queued before the third frame.
  prism::test::PumpMessages();
  EXPECT_TRUE(LoggedCodes({WM_CLOSE}).empty());
  prism::test::NotifyFramePresented(h);
  prism::test::PumpMessages();
  EXPECT_EQ(LoggedCodes({WM_CLOSE}).size(), 1u);
  EXPECT_EQ(prism::test::PresentedFrameCount(), 3);
  // These are LEFT down, LEFT up and F2 down; the script has no release for F2.
  EXPECT_EQ(LoggedCodes({WM_KEYDOWN, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}));
}

TEST_F(FrameScript, BridgeReportsWindowStateAndKeepsFrames) {
  HWND h = CreateLoggedWindow(4, 2, false);
  EXPECT_TRUE(prism::test::IsHeadless());
  EXPECT_TRUE(prism::test::IsWindowAlive(h));
  EXPECT_TRUE(prism::test::WindowHasFocus(h));
  prism::test::InjectFocus(h, false);
  EXPECT_FALSE(prism::test::WindowHasFocus(h));
  prism::test::InjectMinimize(h);
  EXPECT_TRUE(prism::test::IsWindowMinimized(h));
  prism::test::MonitorInfo m{};
  ASSERT_TRUE(prism::test::GetMonitor(0, &m));
  EXPECT_GT(m.width, 0);
  EXPECT_EQ(m.refreshHz, 60);
  EXPECT_FALSE(prism::test::GetMonitor(1, &m));
  unsigned char pixels[2][16];  // 4 x 2 pixels, pitch 16
  for (int i = 0; i < 16; ++i) pixels[0][i] = static_cast<unsigned char>(i), pixels[1][i] = 100;
  prism::test::ShowFrame(h, pixels, 4, 2, 16);
  std::vector<unsigned char> got;
  int w = 0, hgt = 0;
  ASSERT_TRUE(prism::test::LastShownFrame(h, &got, &w, &hgt));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(hgt, 2);
  // Byte 5 lies in the first row, which holds its own indices. Byte 20 is 1*16+4, in the second
  // row, which is filled with 100.
  EXPECT_EQ(got[5], 5);
  EXPECT_EQ(got[20], 100);
  DestroyWindow(h);
  EXPECT_FALSE(prism::test::IsWindowAlive(h));
  prism::test::NotifyFramePresented(h);  // a stale window is ignored
  prism::test::ShowFrame(h, pixels, 4, 2, 16);
}

TEST_F(FrameScript, FullscreenCoversTheMonitorAndComesBack) {
  HWND h = CreateLoggedWindow(500, 375);
  RECT windowed;
  GetWindowRect(h, &windowed);
  SetWindowLongA(h, GWL_STYLE, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
  SetMenu(h, nullptr);
  // Drops messages from the style and menu changes, so a WM_SIZE found below comes from entering
  // fullscreen.
  MessageLog().clear();
  prism::test::EnterFullscreen(h, 0);
  prism::test::MonitorInfo m{};
  prism::test::GetMonitor(0, &m);
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, m.width);
  EXPECT_EQ(r.bottom, m.height);
  ASSERT_FALSE(LoggedCodes({WM_SIZE}).empty()) << "the device's reset sees the new size";
  prism::test::LeaveFullscreen(h);
  GetWindowRect(h, &r);
  // The outer rectangle is restored even though the style is still the popup one and the menu is
  // still off.
  EXPECT_TRUE(EqualRect(&r, &windowed));
  prism::test::LeaveFullscreen(h);  // not fullscreen: nothing happens
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &windowed));
  EXPECT_EQ(prism::test::MonitorOfWindow(h), 0);
  prism::test::EnterFullscreen(reinterpret_cast<HWND>(static_cast<uintptr_t>(5)), 0);  // a bad window is ignored
}

// A close signal stays received for the life of the process, so each case
// runs in a child process of its own. The first signal closes the
// application window (the first top-level window without an owner), not a
// window it owns, at the next look at the queue: exit code 0 when it did.
[[noreturn]] void FirstCloseSignal(int signal) {
  HWND app = CreateLoggedWindow(200, 100, false);
  HWND owned = CreateWindowExA(0, "Prism Test Window", "owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, app,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  prism::test::PumpMessages();
  MessageLog().clear();
  std::raise(signal);
  prism::test::PumpMessages();
  size_t toApp = 0, toOthers = 0;
  for (const LoggedMessage& m : MessageLog())
    if (m.message == WM_CLOSE) ++(m.hwnd == app ? toApp : toOthers);
  // DefWindowProcA destroys the window on WM_CLOSE.
  std::exit(owned && toApp == 1 && toOthers == 0 && !IsWindow(app) ? 0 : 1);
}

// A signal that comes before there is a window waits for the first one.
[[noreturn]] void CloseSignalBeforeTheWindow(int signal) {
  prism::test::PumpMessages();  // the window layer in use, its handlers installed
  std::raise(signal);
  prism::test::PumpMessages();
  HWND app = CreateLoggedWindow(200, 100, false);
  MessageLog().clear();
  prism::test::PumpMessages();
  std::exit(LoggedCodes({WM_CLOSE}).size() == 1 && !IsWindow(app) ? 0 : 1);
}

// A second signal ends the process by the signal, whether or not the queue
// was looked at in between.
[[noreturn]] void SecondCloseSignal(int signal) {
  CreateLoggedWindow(200, 100, false);
  std::raise(signal);
  std::raise(signal);
  std::exit(0);
}

TEST(CloseSignals, TheFirstClosesTheApplicationWindowTheSecondEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(FirstCloseSignal(signal), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(CloseSignalBeforeTheWindow(signal), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(SecondCloseSignal(signal), testing::KilledBySignal(signal), "");
  }
}

}  // namespace
