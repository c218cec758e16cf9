// The message loop and frame step: frames while running, none while paused,
// the zero-delta frame, lost-device probing and reset, failing frames, pauses.
#include <chrono>

#include "shell/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Runs the shell's frame step and message loop on a fake device and a clock that the tests
// control. AdvanceFrame is called directly where a single pass matters, and Run where the loop's
// own waiting, sleeping and closing matter. Each Run needs a scripted end: a failing StepFrame or
// restore, a failing probe, a WM_CLOSE, a quit message or a key press. The lost-device tests steer
// the pass through m_bLostDevice and the fake's cooperativeLevel, which is what the next probe
// returns. Idle hooks act while the loop is waiting for messages and are removed again after Run.
class LoopTest : public ShellTest {
 protected:
  // Every clock reading advances 4 ms, so frames have a non-zero delta.
  void SetUp() override {
    ShellTest::SetUp();
    Clock::step = 4;
  }
};

TEST_F(LoopTest, FramesRunUntilStepFrameFailsThenTheApplicationCloses) {
  TestShell& s = CreatedShell();
  // The queue sets the length of the run: four good frames, then a failure on the fifth step. Run
  // still returns 0, since a failing frame ends in an ordinary close.
  s.results["StepFrame"] = {S_OK, S_OK, S_OK, S_OK, E_FAIL};
  EXPECT_EQ(0, s.Run());
  EXPECT_EQ(5, s.calls["StepFrame"]);
  EXPECT_EQ(4, s.calls["RenderFrame"]) << "RenderFrame is not called after a failed StepFrame";
  EXPECT_EQ(4, Device()->presents);
  EXPECT_TRUE(prism::test::MessageBoxes().empty()) << "a failing frame closes without a box";
  EXPECT_EQ(1, s.calls["ShutdownScene"]);
  EXPECT_EQ(nullptr, s.m_hAppWnd);
  EXPECT_GT(s.m_fFrameDelta, 0.0f);
  EXPECT_GT(s.m_fAppTime, 0.0f);
}

TEST_F(LoopTest, FrameOrderIsStepRenderStatisticsPresent) {
  TestShell& s = CreatedShell();
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_EQ((Log{"StepFrame", "RenderFrame", "device.Present"}), log);
  // The statistics leave no entry in the log, so the filled text line is the evidence that they
  // ran.
  EXPECT_STRNE("", s.m_szFrameLine) << "the first frame computes the statistics";
}

TEST_F(LoopTest, ZeroDeltaFrameIsSkippedEntirely) {
  TestShell& s = CreatedShell();
  Clock::step = 0;  // the clock stands still between the two readings
  std::string line = s.m_szFrameLine;
  // A skipped frame has to report success, because the loop treats a failure from this call as a
  // reason to close.
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(0, Device()->presents);
  EXPECT_EQ(0u, g_dwFramesSinceRate) << "no statistics either";
}

TEST_F(LoopTest, NoFramesWhilePaused) {
  TestShell& s = CreatedShell();
  ValidateRect(s.m_hAppWnd, nullptr);  // no paint either
  s.SetPaused(true);
  int idle = 0;
  // A paused loop sits waiting for a message, so the hook has to supply one. It lets two idle
  // calls go by and posts WM_CLOSE on the third, which is what lets Run return.
  prism::test::SetIdleHook([&] {
    if (++idle == 3) PostMessageA(s.m_hAppWnd, WM_CLOSE, 0, 0);
    return true;
  });
  EXPECT_EQ(0, s.Run());
  // The hook captures local variables by reference, so it must not stay installed beyond this
  // test.
  prism::test::SetIdleHook(nullptr);
  EXPECT_EQ(0, s.calls["StepFrame"]);
  EXPECT_EQ(0, Device()->presents);
  EXPECT_GE(idle, 3);
}

TEST_F(LoopTest, LostDeviceIsProbedUntilItCanBeResetInWindowedMode) {
  TestShell& s = CreatedShell();
  // The loss is first noticed in Present. AdvanceFrame turns it into S_OK plus the m_bLostDevice
  // flag, and from then on each pass probes before it does anything else.
  Device()->presentResults = {D3DERR_DEVICELOST};
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_TRUE(s.m_bLostDevice);

  // Still lost: the pass succeeds and draws nothing.
  log.clear();
  Device()->cooperativeLevel = D3DERR_DEVICELOST;
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_EQ((Log{"device.TestCooperativeLevel"}), log);

  // Resettable, and meanwhile the desktop went to 16 bits: the back buffer follows it.
  log.clear();
  d3d.adapters[0].desktop.Format = D3DFMT_R5G6B5;
  Device()->cooperativeLevel = D3DERR_DEVICENOTRESET;
  // In windowed mode the desktop format is read again between the probe and the reset, because the
  // back buffer has to match the new 16-bit desktop. This pass only resets: no StepFrame and no
  // Present appear in the log, and drawing starts with the next one.
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_EQ((Log{"device.TestCooperativeLevel", "d3d.GetAdapterDisplayMode 0", "ReleaseVolatileObjects",
                 "device.Reset", "RestoreVolatileObjects"}),
            log);
  EXPECT_EQ(D3DFMT_R5G6B5, s.m_Choice.Windowed.DisplayMode.Format);
  EXPECT_EQ(D3DFMT_R5G6B5, Device()->params.BackBufferFormat);
  EXPECT_TRUE(s.m_bLostDevice) << "only the next usable probe clears it";

  log.clear();
  Device()->cooperativeLevel = D3D_OK;
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_FALSE(s.m_bLostDevice);
  EXPECT_EQ((Log{"device.TestCooperativeLevel", "StepFrame", "RenderFrame", "device.Present"}), log);
}

TEST_F(LoopTest, LostFullscreenDeviceResetsWithUnchangedParameters) {
  TestShell& s = CreatedShell();
  ASSERT_EQ(S_OK, s.SwitchWindowMode());
  ASSERT_FALSE(s.m_bWindowedMode);
  D3DPRESENT_PARAMETERS before = s.m_PresentParams;
  s.m_bLostDevice = true;
  Device()->cooperativeLevel = D3DERR_DEVICENOTRESET;
  // Switching the mode writes entries of its own, which must not mix with those of the lost-device
  // pass.
  log.clear();
  ASSERT_EQ(S_OK, s.AdvanceFrame());
  // Unlike the windowed case there is no GetAdapterDisplayMode entry: a fullscreen device keeps
  // its own mode and does not follow the desktop.
  EXPECT_EQ((Log{"device.TestCooperativeLevel", "ReleaseVolatileObjects", "device.Reset", "RestoreVolatileObjects"}),
            log);
  EXPECT_EQ(before.BackBufferFormat, Device()->params.BackBufferFormat);
  EXPECT_EQ(before.BackBufferWidth, Device()->params.BackBufferWidth);
}

// Wall-clock milliseconds that Run takes on the shell.
long long TimedRun(TestShell& s, INT* pExitCode) {
  // Real time is needed here, because the sleeps being measured do not move the tests' fake clock.
  auto start = std::chrono::steady_clock::now();
  *pExitCode = s.Run();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LoopTest, IdlePassesSleep100MillisecondsOnlyWhileTheDeviceIsLost) {
  // Lost and resettable: every idle pass sleeps, then probes and resets; the
  // third restore fails, which closes the application.
  {
    TestShell& s = CreatedShell();
    // Clears the update region, so that no WM_PAINT is generated to break into the idle passes
    // being counted.
    ValidateRect(s.m_hAppWnd, nullptr);
    s.m_bLostDevice = true;
    // The level stays like this after a successful reset, so each probe asks for another one and
    // the loop keeps going until the restore queue reaches its failure.
    Device()->cooperativeLevel = D3DERR_DEVICENOTRESET;
    s.results["RestoreVolatileObjects"] = {S_OK, S_OK, E_FAIL};
    INT exitCode = -1;
    long long ms = TimedRun(s, &exitCode);
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(3, s.calls["RestoreVolatileObjects"]);
    EXPECT_EQ(0, s.calls["StepFrame"]);
    EXPECT_GE(ms, 300) << "three idle passes of a lost device, 100 ms each";
  }
  // Usable: fifty frames without any sleep.
  {
    TestShell& s = CreatedShell();
    ValidateRect(s.m_hAppWnd, nullptr);
    // 49 successes and one failure make 50 steps. At 100 ms each, sleeping passes would take about
    // 5000 ms, so the limit of 2500 ms tells the two cases apart and leaves room for a slow
    // machine.
    s.results["StepFrame"].assign(49, S_OK);
    s.results["StepFrame"].push_back(E_FAIL);
    INT exitCode = -1;
    long long ms = TimedRun(s, &exitCode);
    EXPECT_EQ(50, s.calls["StepFrame"]);
    EXPECT_LT(ms, 2500) << "a running loop with a usable device does not sleep";
  }
}

TEST_F(LoopTest, QuitFromGetMessageRunsOneIdlePassThatSleepsForALostDevice) {
  TestShell& s = CreatedShell();
  ValidateRect(s.m_hAppWnd, nullptr);
  s.SetPaused(true);
  s.m_bLostDevice = true;
  int idle = 0;
  prism::test::SetIdleHook([&] {
    // The quit is posted only once, from inside the wait, so it is GetMessageA that receives it
    // and the value 3 has to travel from there to Run's result.
    if (++idle == 1) PostQuitMessage(3);
    return true;
  });
  INT exitCode = -1;
  long long ms = TimedRun(s, &exitCode);
  prism::test::SetIdleHook(nullptr);
  EXPECT_EQ(3, exitCode) << "the quit message's value";
  EXPECT_GE(ms, 100) << "the idle pass after GetMessageA's quit sleeps while the device is lost";
  EXPECT_EQ(0, Device()->presents) << "paused: no frame in that pass";
  EXPECT_EQ(0, s.calls["StepFrame"]);
  // Balances the pause above; the depth is kept in a global and not in the shell.
  s.SetPaused(false);
}

TEST_F(LoopTest, ResetRefusedAsLostAgainKeepsProbing) {
  TestShell& s = CreatedShell();
  s.m_bLostDevice = true;
  Device()->cooperativeLevel = D3DERR_DEVICENOTRESET;
  // The probe says that the device can be reset, but the reset itself reports it lost again. That
  // counts as still waiting and not as a failure, so the pass returns S_OK and the flag stays set.
  Device()->resetResults = {D3DERR_DEVICELOST};
  EXPECT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_TRUE(s.m_bLostDevice);
  EXPECT_NE(nullptr, s.m_hAppWnd) << "not closed";
  log.clear();
  EXPECT_EQ(S_OK, s.AdvanceFrame());
  EXPECT_EQ((Log{"device.TestCooperativeLevel", "d3d.GetAdapterDisplayMode 0", "device.Reset", "RestoreVolatileObjects"}),
            log)
      << "the next probe resets it (the volatile objects went with the refused reset)";
}

TEST_F(LoopTest, NoFrameRunsWithoutADevice) {
  // A fatal report inside the paused loop's wait closes the application, then
  // the pause around it is lifted: the idle pass after GetMessageA's quit finds
  // the loop running and no device.
  TestShell& s = CreatedShell();
  ValidateRect(s.m_hAppWnd, nullptr);
  s.SetPaused(true);
  // The handle is kept in a local because the shell clears its own when the window closes.
  HWND hwnd = s.m_hAppWnd;
  prism::test::SetIdleHook([&] {
    // Once the device is gone the hook has done its work, and this check keeps it from closing and
    // unpausing a second time.
    if (s.m_pDevice == nullptr) return false;
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    s.SetPaused(false);
    return true;
  });
  EXPECT_EQ(0, s.Run());
  prism::test::SetIdleHook(nullptr);
  // The running flag alone would allow a frame here. The missing device has to be checked
  // separately, or StepFrame would run with a null device pointer.
  EXPECT_TRUE(s.m_bRunning);
  EXPECT_EQ(nullptr, s.m_pDevice);
  EXPECT_EQ(0, s.calls["StepFrame"]);
}

TEST_F(LoopTest, ProbeFailuresOtherThanLossCloseTheApplication) {
  TestShell& s = CreatedShell();
  s.m_bLostDevice = true;
  // A probe result that means neither lost nor resettable cannot be waited out, so AdvanceFrame
  // returns it unchanged and Run closes without a box, with exit code 0.
  Device()->cooperativeLevel = D3DERR_DRIVERINTERNALERROR;
  EXPECT_EQ(D3DERR_DRIVERINTERNALERROR, s.AdvanceFrame());
  EXPECT_EQ(0, s.Run());
  EXPECT_EQ(0, s.calls["StepFrame"]);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(LoopTest, PauseNestingFreezesAndResumesTheClockOnlyAtTheOuterEdges) {
  TestShell& s = CreatedShell();
  // With a step of 0, reading the clock no longer moves it, so only the explicit tick changes
  // count. Ticks are milliseconds: 1000 of them make one second.
  Clock::step = 0;
  Clock::ticks += 1000;
  float t0 = FrameTimer(ReadAppTime);
  s.SetPaused(true);
  s.SetPaused(true);
  Clock::ticks += 5000;
  EXPECT_EQ(t0, FrameTimer(ReadAppTime)) << "frozen";
  // The depth goes from 2 to 1, and both the running flag and the clock react only when it reaches
  // 0.
  s.SetPaused(false);
  EXPECT_FALSE(s.m_bRunning);
  EXPECT_EQ(1, g_nPauseDepth);
  Clock::ticks += 5000;
  EXPECT_EQ(t0, FrameTimer(ReadAppTime)) << "still frozen after one unpause";
  s.SetPaused(false);
  EXPECT_TRUE(s.m_bRunning);
  Clock::ticks += 2000;
  EXPECT_FLOAT_EQ(t0 + 2.0f, FrameTimer(ReadAppTime)) << "the paused ten seconds do not count";

  // An unpause without a pause: depth -1, not running, clock untouched.
  s.SetPaused(false);
  EXPECT_EQ(-1, g_nPauseDepth);
  EXPECT_FALSE(s.m_bRunning);
  Clock::ticks += 1000;
  EXPECT_FLOAT_EQ(t0 + 3.0f, FrameTimer(ReadAppTime)) << "not frozen by that call";
  // Pausing from -1 brings the depth to 0, and the shell runs again. The flag follows whether the
  // depth is exactly zero, not which call was made last, so unbalanced calls can invert their
  // effect.
  s.SetPaused(true);
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(s.m_bRunning);
}

TEST_F(LoopTest, AcceleratorEscapeClosesThroughTheLoop) {
  TestShell& s = CreatedShell();
  // The key press is queued before Run, so it is the loop that has to fetch it and translate it
  // into the close command.
  prism::test::InjectKeyPress(VK_ESCAPE);
  s.results["StepFrame"].assign(1000, S_OK);
  s.results["StepFrame"].push_back(E_FAIL);  // a safety stop if Esc did nothing
  EXPECT_EQ(0, s.Run());
  EXPECT_LT(s.calls["StepFrame"], 1000) << "Esc (command 40006) closed the application";
  EXPECT_EQ(1, s.calls["ShutdownScene"]);
}

}  // namespace
}  // namespace shell_test
