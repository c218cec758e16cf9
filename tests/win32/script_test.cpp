// PRISM_FRAMES and PRISM_KEYS through the presented-frame notification.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bridge/window_bridge.h"
#include "message_log.h"
#include "prism_testing/window_hooks.h"
#include "win32/frame_script.h"

namespace {

using prism::win32::ParseKeyScript;

TEST(KeyScript, ParsesEntriesAndSkipsBadOnes) {
  auto keys = ParseKeyScript("3:down:LEFT,5:up:LEFT,1:down:F2,2:up:F2,bad,4:press:A,6:down:NOPE,7:down:A");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].frame, 1);
  EXPECT_EQ(keys[0].vk, static_cast<UINT>(VK_F2));
  EXPECT_TRUE(keys[0].down);
  EXPECT_EQ(keys[2].vk, static_cast<UINT>(VK_LEFT));
  EXPECT_FALSE(keys[3].down);
  EXPECT_EQ(keys[4].vk, static_cast<UINT>('A'));
  struct Name {
    const char* name;
    UINT vk;
  } names[] = {{"SHIFT", VK_SHIFT}, {"ESCAPE", VK_ESCAPE}, {"RETURN", VK_RETURN}, {"MENU", VK_MENU},
               {"F12", VK_F12},     {"7", '7'},            {"F0", 0},             {"left", 0}};
  for (const Name& n : names) EXPECT_EQ(prism::win32::VirtualKeyFromName(n.name), n.vk) << n.name;
}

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
  setenv("PRISM_KEYS", "1:down:LEFT,2:up:LEFT,2:down:F2", 1);
  prism::test::ResetWindowSystem();  // re-reads the environment
  HWND h = CreateLoggedWindow(200, 100, false);
  prism::test::PumpMessages();
  MessageLog().clear();

  prism::bridge::NotifyFramePresented(h);
  EXPECT_NE(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  prism::bridge::NotifyFramePresented(h);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  prism::test::PumpMessages();
  EXPECT_TRUE(LoggedCodes({WM_CLOSE}).empty());
  prism::bridge::NotifyFramePresented(h);
  prism::test::PumpMessages();
  EXPECT_EQ(LoggedCodes({WM_CLOSE}).size(), 1u);
  EXPECT_EQ(prism::test::PresentedFrameCount(), 3);
  EXPECT_EQ(LoggedCodes({WM_KEYDOWN, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}));
}

TEST_F(FrameScript, BridgeReportsWindowStateAndKeepsFrames) {
  HWND h = CreateLoggedWindow(4, 2, false);
  EXPECT_TRUE(prism::bridge::IsHeadless());
  EXPECT_TRUE(prism::bridge::IsWindowAlive(h));
  EXPECT_TRUE(prism::bridge::WindowHasFocus(h));
  prism::test::InjectFocus(h, false);
  EXPECT_FALSE(prism::bridge::WindowHasFocus(h));
  prism::test::InjectMinimize(h);
  EXPECT_TRUE(prism::bridge::IsWindowMinimized(h));
  prism::bridge::MonitorInfo m{};
  ASSERT_TRUE(prism::bridge::GetMonitor(0, &m));
  EXPECT_GT(m.width, 0);
  EXPECT_EQ(m.refreshHz, 60);
  EXPECT_FALSE(prism::bridge::GetMonitor(1, &m));
  unsigned char pixels[2][16];  // 4 x 2 pixels, pitch 16
  for (int i = 0; i < 16; ++i) pixels[0][i] = static_cast<unsigned char>(i), pixels[1][i] = 100;
  prism::bridge::ShowFrame(h, pixels, 4, 2, 16);
  std::vector<unsigned char> got;
  int w = 0, hgt = 0;
  ASSERT_TRUE(prism::test::LastShownFrame(h, &got, &w, &hgt));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(hgt, 2);
  EXPECT_EQ(got[5], 5);
  EXPECT_EQ(got[20], 100);
  DestroyWindow(h);
  EXPECT_FALSE(prism::bridge::IsWindowAlive(h));
  prism::bridge::NotifyFramePresented(h);  // a stale window is ignored
  prism::bridge::ShowFrame(h, pixels, 4, 2, 16);
}

TEST_F(FrameScript, FullscreenCoversTheMonitorAndComesBack) {
  HWND h = CreateLoggedWindow(500, 375);
  RECT windowed;
  GetWindowRect(h, &windowed);
  SetWindowLongA(h, GWL_STYLE, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
  SetMenu(h, nullptr);
  MessageLog().clear();
  prism::bridge::EnterFullscreen(h, 0);
  prism::bridge::MonitorInfo m{};
  prism::bridge::GetMonitor(0, &m);
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, m.width);
  EXPECT_EQ(r.bottom, m.height);
  ASSERT_FALSE(LoggedCodes({WM_SIZE}).empty()) << "the device's reset sees the new size";
  prism::bridge::LeaveFullscreen(h);
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &windowed));
  prism::bridge::LeaveFullscreen(h);  // not fullscreen: nothing happens
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &windowed));
  EXPECT_EQ(prism::bridge::MonitorOfWindow(h), 0);
  prism::bridge::EnterFullscreen(reinterpret_cast<HWND>(static_cast<uintptr_t>(5)), 0);  // a bad window is ignored
}

}  // namespace
