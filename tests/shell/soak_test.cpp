// Soak of the shell on the real headless device: 200 Alt+Enter switches, 200
// drag resizes and 50 forced device losses in one run. No leaked reference, no
// GL error, and memory that stops growing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "prism_testing/device_hooks.h"
#include "prism_testing/window_hooks.h"
#include "shell/shell.h"
#include "support/memory_use.h"

namespace {

class SoakShell : public CD3DAppShell {
 public:
  HRESULT RenderFrame() override {
    return m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 128, 0), 1.0f, 0);
  }
  HRESULT Step() { return AdvanceFrame(); }
  IDirect3DDevice9* Device() const { return m_pDevice; }
  HWND Window() const { return m_hAppWnd; }
  bool Windowed() const { return m_bWindowedMode; }
};

TEST(ShellSoakTest, SwitchesResizesAndLossesLeakNothing) {
  setenv("PRISM_GL_DEBUG", "1", 1);
  prism::test::ResetWindowSystem();
  g_nPauseDepth = 0;
  g_bFatalReported = false;
  unsigned glErrorsBefore = prism::test::GLErrorCount();
  prism::test::MemoryUse atHalf{}, atEnd{};
  {
    SoakShell app;
    ASSERT_EQ(S_OK, app.Create(GetModuleHandleA(nullptr)));
    HWND hWnd = app.Window();
    for (int round = 0; round < 200; ++round) {
      SendMessageA(hWnd, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0);
      ASSERT_EQ(S_OK, app.Step());
      SendMessageA(hWnd, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0);
      ASSERT_TRUE(app.Windowed());
      prism::test::InjectUserResize(hWnd, 320 + (round % 7) * 20, 240 + (round % 5) * 16);
      ASSERT_EQ(S_OK, app.Step());
      if (round % 4 == 0) {
        ASSERT_TRUE(prism::test::ForceDeviceLoss(app.Device()));
        ASSERT_EQ(S_OK, app.Step());
        ASSERT_TRUE(prism::test::EndDeviceLoss(app.Device()));
        ASSERT_EQ(S_OK, app.Step());
        ASSERT_EQ(S_OK, app.Step());
      }
      ASSERT_TRUE(prism::test::MessageBoxes().empty()) << "round " << round;
      if (round == 99) atHalf = prism::test::MemoryUse::Now();
    }
    atEnd = prism::test::MemoryUse::Now();
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, app.Device());
  }
  g_pAppShell = nullptr;
  unsetenv("PRISM_GL_DEBUG");
  for (const auto& box : prism::test::MessageBoxes()) ADD_FAILURE() << "message box: " << box.text;
  EXPECT_EQ(glErrorsBefore, prism::test::GLErrorCount());
  std::printf("soak: resident %ld kB / heap %zu kB in use after 100 rounds, %ld / %zu kB after 200\n",
              atHalf.residentKilobytes, atHalf.heapBytes / 1024, atEnd.residentKilobytes, atEnd.heapBytes / 1024);
  prism::test::ExpectMemoryFlat(atHalf, atEnd);
  prism::test::ResetWindowSystem();
}

}  // namespace
