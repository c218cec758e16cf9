// The fixture of the shell tests: a fake Direct3D object handed to Create, a
// hand-driven frame clock, a clean window system and clean process-wide state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "prism_testing/window_hooks.h"
#include "support/fake_d3d.h"
#include "support/test_shell.h"
#include "util/frame_timer.h"

namespace shell_test {

// The fake clock: 1000 ticks a second; every reading advances it by `step` ticks.
struct Clock {
  static inline LONGLONG ticks = 100000;
  static inline LONGLONG step = 0;
  static BOOL Frequency(LARGE_INTEGER* f) {
    f->QuadPart = 1000;
    return TRUE;
  }
  static BOOL Counter(LARGE_INTEGER* c) {
    ticks += step;
    c->QuadPart = ticks;
    return TRUE;
  }
  static DWORD Milliseconds() { return static_cast<DWORD>(ticks); }
};

inline fake::Direct3D* g_fakeForCreate = nullptr;
inline IDirect3D9* WINAPI CreateFake(UINT) { return g_fakeForCreate; }
inline IDirect3D9* WINAPI CreateNothing(UINT) { return nullptr; }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    g_nPauseDepth = 0;
    g_bFatalReported = false;
    g_fLastRateTime = 0.0f;
    g_dwFramesSinceRate = 0;
    Clock::ticks = 100000;  // 100 s of absolute time, as a real counter has
    Clock::step = 0;
    static const FrameTimerClock clock = {Clock::Frequency, Clock::Counter, Clock::Milliseconds};
    SetFrameTimerClock(&clock);
    d3d.adapters.push_back(fake::StandardAdapter("Fake Adapter"));
    g_fakeForCreate = &d3d;
    g_pfnCreateDirect3D = CreateFake;
  }
  void TearDown() override {
    // Windows first: their last messages still reach the shell through g_pAppShell.
    prism::test::ResetWindowSystem();
    shell.reset();
    g_pAppShell = nullptr;
    g_pfnCreateDirect3D = Direct3DCreate9;
    SetFrameTimerClock(nullptr);
  }

  TestShell& MakeShell() {
    shell = std::make_unique<TestShell>(&log);
    return *shell;
  }
  // A shell through Create on the fake, with the log cleared afterwards.
  TestShell& CreatedShell(bool usesDepthBuffer = true) {
    TestShell& s = MakeShell();
    s.m_Enumerator.UsesDepthBuffer = usesDepthBuffer;
    EXPECT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));
    log.clear();
    s.calls.clear();
    prism::test::ClearMessageBoxes();
    return s;
  }
  fake::Device* Device() { return d3d.LastDevice(); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : prism::test::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  fake::CallLog log;
  fake::Direct3D d3d{&log};
  std::unique_ptr<TestShell> shell;
};

using Log = std::vector<std::string>;

// A plain top-level window of a class of the test's own, for shells given a window.
inline HWND PlainWindow(const char* title, DWORD style, int x, int y, int w, int h) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlainTestWindow";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "PlainTestWindow", title, style, x, y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

}  // namespace shell_test
