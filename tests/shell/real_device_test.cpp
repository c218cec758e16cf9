// A plain CD3DAppShell (no scene) on the layer's real headless device: it
// starts, presents a few hundred frames, closes on WM_CLOSE and leaves no reference.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "prism_testing/device_hooks.h"
#include "prism_testing/window_hooks.h"
#include "shell/shell.h"

namespace {

class PlainShell : public CD3DAppShell {
 public:
  int renders = 0;
  HRESULT RenderFrame() override {
    ++renders;
    return m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
  }
  IDirect3DDevice9* Device() const { return m_pDevice; }
  HRESULT Step() { return AdvanceFrame(); }
  bool Lost() const { return m_bLostDevice; }
  bool Windowed() const { return m_bWindowedMode; }
  const D3DSURFACE_DESC& BackBuffer() const { return m_BackBufferDesc; }
  RECT WindowRect() const { return m_rcWindowRect; }
  HWND Window() const { return m_hAppWnd; }
};

TEST(RealDeviceShellTest, PlainShellPresentsFramesAndClosesCleanly) {
  prism::test::ResetWindowSystem();
  g_nPauseDepth = 0;
  g_bFatalReported = false;
  setenv("PRISM_FRAMES", "300", 1);
  int presentedBefore = prism::test::PresentedFrameCount();
  int exitCode = -1;
  {
    PlainShell app;
    ASSERT_EQ(S_OK, app.Create(GetModuleHandleA(nullptr)));
    ASSERT_NE(nullptr, app.Device());
    exitCode = app.Run();
    EXPECT_GE(app.renders, 300);
    EXPECT_EQ(nullptr, app.Device());
    EXPECT_EQ(nullptr, app.Window());
  }
  unsetenv("PRISM_FRAMES");
  g_pAppShell = nullptr;
  EXPECT_EQ(0, exitCode);
  EXPECT_GE(prism::test::PresentedFrameCount() - presentedBefore, 300);
  // A device released with references left would have shown the fatal leak box.
  for (const auto& box : prism::test::MessageBoxes()) ADD_FAILURE() << "message box: " << box.text;
  prism::test::ResetWindowSystem();
}

// Mode switches, drag resizes and forced device losses on the real device, in
// a row: every reset keeps the scene's resources consistent and at the end the
// device goes with no reference left.
TEST(RealDeviceShellTest, ModeSwitchesResizesAndLossesLeaveNoReference) {
  prism::test::ResetWindowSystem();
  g_nPauseDepth = 0;
  g_bFatalReported = false;
  {
    PlainShell app;
    ASSERT_EQ(S_OK, app.Create(GetModuleHandleA(nullptr)));
    HWND hWnd = app.Window();
    RECT placement = app.WindowRect();
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(round);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(S_OK, app.Step());

      SendMessageA(hWnd, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0);
      ASSERT_FALSE(app.Windowed());
      for (int i = 0; i < 3; ++i) ASSERT_EQ(S_OK, app.Step());
      SendMessageA(hWnd, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0);
      ASSERT_TRUE(app.Windowed());
      RECT rc;
      GetWindowRect(hWnd, &rc);
      EXPECT_EQ(placement.right - placement.left, rc.right - rc.left);

      int width = 300 + 10 * round;
      prism::test::InjectUserResize(hWnd, width, 200);
      EXPECT_EQ(static_cast<UINT>(width), app.BackBuffer().Width);
      prism::test::InjectUserResize(hWnd, 400, 300);

      ASSERT_TRUE(prism::test::ForceDeviceLoss(app.Device()));
      ASSERT_EQ(S_OK, app.Step());
      EXPECT_TRUE(app.Lost());
      ASSERT_EQ(S_OK, app.Step()) << "still lost: nothing drawn";
      ASSERT_TRUE(prism::test::EndDeviceLoss(app.Device()));
      ASSERT_EQ(S_OK, app.Step()) << "reset";
      ASSERT_EQ(S_OK, app.Step());
      EXPECT_FALSE(app.Lost());
      ASSERT_TRUE(prism::test::MessageBoxes().empty());
    }
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, app.Device());
  }
  g_pAppShell = nullptr;
  for (const auto& box : prism::test::MessageBoxes()) ADD_FAILURE() << "message box: " << box.text;
  prism::test::ResetWindowSystem();
}

}  // namespace
