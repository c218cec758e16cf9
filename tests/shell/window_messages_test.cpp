// The shell's window messages on the headless backend with the fake device:
// pause pairing, resizing, mode switches, swallowed system commands, painting
// while paused, power queries and the shut-down order.
#include "prism_testing/dialog_hooks.h"
#include "shell/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

using prism::test::InjectMaximize;
using prism::test::InjectMenuLoop;
using prism::test::InjectMinimize;
using prism::test::InjectRestore;
using prism::test::InjectUserMove;
using prism::test::InjectUserResize;

// Sends window messages and injected user gestures to a created shell and reads the effect from
// the shell's members, the fake device's parameters and reset count, and the ordered call log.
// CreatedShell empties the log after start-up, so a compared log holds just what the test caused.
// Pauses are counted in g_nPauseDepth, and a gesture that has ended must leave it at 0. Changes of
// size or mode should reset the existing device, while a change of device type should replace it.
// Closing clears m_hAppWnd, so tests that need the handle afterwards copy it first.
const DWORD kFullscreenStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;

// A client rectangle starts at 0,0, so its right and bottom are also the width and height.
RECT ClientOf(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc;
}

// Compares the edges and not just the size, so a window that kept its size but moved counts as
// different.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// SendMessageA returns after the window procedure has run, so a test can check the state on the
// next line. The handle is read from the shell at each call and is null once the shell has closed.
LRESULT Send(TestShell& s, UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(s.m_hAppWnd, msg, w, l); }

TEST_F(ShellTest, MovingPausesAndDoesNotReset) {
  TestShell& s = CreatedShell();
  InjectUserMove(s.m_hAppWnd, 40, 60);
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(s.m_bRunning);
  // A move leaves the client size alone, so the back buffer still fits and the device needs no
  // reset.
  EXPECT_EQ(0, Device()->resets);
  RECT rc;
  GetWindowRect(s.m_hAppWnd, &rc);
  EXPECT_TRUE(SameRect(rc, s.m_rcWindowRect)) << "the new placement is recorded";
}

TEST_F(ShellTest, DragToANewSizeResetsOnceAtTheEnd) {
  TestShell& s = CreatedShell();
  InjectUserResize(s.m_hAppWnd, 520, 300, 5);
  EXPECT_EQ(1, Device()->resets);
  EXPECT_EQ(520u, Device()->params.BackBufferWidth);
  EXPECT_EQ(300u, Device()->params.BackBufferHeight);
  EXPECT_EQ(520u, s.m_BackBufferDesc.Width);
  EXPECT_EQ(0, g_nPauseDepth);
  // Direct3D 9 refuses a reset while default-pool resources are alive, so the volatile objects go
  // before it and return after it. A single group of three shows that no size in the middle of the
  // drag reached the device.
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "device.Reset", "RestoreVolatileObjects"}), log);
}

TEST_F(ShellTest, MinimiseRestoreAndMaximisePairTheirPauses) {
  TestShell& s = CreatedShell();
  InjectMinimize(s.m_hAppWnd);
  EXPECT_TRUE(s.m_bIconic);
  EXPECT_FALSE(s.m_bRunning);
  EXPECT_EQ(1, g_nPauseDepth);
  InjectRestore(s.m_hAppWnd);
  EXPECT_FALSE(s.m_bIconic);
  EXPECT_TRUE(s.m_bRunning);
  EXPECT_EQ(0, g_nPauseDepth);

  InjectMinimize(s.m_hAppWnd);
  // Goes from minimised to maximised with no restore injected between, so maximising has to give
  // back the pause taken by minimising; otherwise the depth would stay at 1.
  InjectMaximize(s.m_hAppWnd);
  EXPECT_TRUE(s.m_bZoomed);
  EXPECT_FALSE(s.m_bIconic);
  EXPECT_EQ(0, g_nPauseDepth);
  RECT rc = ClientOf(s.m_hAppWnd);
  EXPECT_EQ(static_cast<UINT>(rc.right - rc.left), Device()->params.BackBufferWidth) << "maximised size in force";
  // Counted after maximising, so the +1 below belongs to the restore alone.
  int resets = Device()->resets;
  InjectRestore(s.m_hAppWnd);
  EXPECT_FALSE(s.m_bZoomed);
  EXPECT_EQ(0, g_nPauseDepth);
  rc = ClientOf(s.m_hAppWnd);
  EXPECT_EQ(static_cast<UINT>(rc.right - rc.left), Device()->params.BackBufferWidth);
  EXPECT_EQ(resets + 1, Device()->resets);
}

TEST_F(ShellTest, MenuLoopPausesWhileOpen) {
  TestShell& s = CreatedShell();
  // The bare messages make the state inside the loop visible; InjectMenuLoop below can be checked
  // just for its balance once it has returned.
  Send(s, WM_ENTERMENULOOP);
  EXPECT_FALSE(s.m_bRunning);
  Send(s, WM_EXITMENULOOP);
  EXPECT_TRUE(s.m_bRunning);
  InjectMenuLoop(s.m_hAppWnd);
  EXPECT_EQ(0, g_nPauseDepth);
}

TEST_F(ShellTest, AltEnterTwiceResetsTwiceWithoutRecreationAndReturnsToThePlacement) {
  TestShell& s = CreatedShell();
  HWND h = s.m_hAppWnd;
  HMENU hMenu = GetMenu(h);
  RECT placement = s.m_rcWindowRect;

  EXPECT_EQ(0, Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN));
  EXPECT_FALSE(s.m_bWindowedMode);
  EXPECT_FALSE(s.m_Choice.IsWindowed);
  EXPECT_EQ(kFullscreenStyle, static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)));
  EXPECT_EQ(nullptr, GetMenu(h));
  // Taking a menu off a window does not destroy it, so the shell keeps the handle and puts the
  // same menu back on the way to windowed mode.
  EXPECT_EQ(hMenu, s.m_hDetachedMenu);
  EXPECT_EQ(FALSE, Device()->params.Windowed);
  // A fullscreen back buffer has to match a display mode, so the width is 1280 here and not the
  // window's 400.
  EXPECT_EQ(1280u, Device()->params.BackBufferWidth);
  EXPECT_EQ(0, g_nPauseDepth);

  EXPECT_EQ(0, Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN));
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_EQ(s.m_dwWindowedStyle, static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)));
  EXPECT_EQ(hMenu, GetMenu(h));
  EXPECT_EQ(nullptr, s.m_hDetachedMenu);
  EXPECT_EQ(TRUE, Device()->params.Windowed);
  EXPECT_EQ(400u, Device()->params.BackBufferWidth);
  RECT rc;
  GetWindowRect(h, &rc);
  EXPECT_TRUE(SameRect(placement, rc));

  // One reset per switch, and the single creation is the one made by Create.
  EXPECT_EQ(2, Device()->resets);
  EXPECT_EQ(1u, d3d.creations.size());
  EXPECT_EQ(0, s.calls["InitDeviceObjects"]) << "no re-creation";
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

// A window moved without a size-move loop (by another program or the window
// manager) is not seen by OnClientResize; leaving windowed mode takes its
// placement from the window itself, so it comes back where it was.
TEST_F(ShellTest, WindowMovedWithoutADragComesBackThereAfterASwitchOrNewSettings) {
  TestShell& s = CreatedShell();
  HWND h = s.m_hAppWnd;
  // SWP_NOSIZE makes the two zeros for width and height ignored, so the window moves to 300,200
  // and keeps its size.
  SetWindowPos(h, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT moved;
  GetWindowRect(h, &moved);
  ASSERT_EQ(300, moved.left);
  Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  ASSERT_FALSE(s.m_bWindowedMode);
  Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  ASSERT_TRUE(s.m_bWindowedMode);
  RECT rc;
  GetWindowRect(h, &rc);
  EXPECT_TRUE(SameRect(moved, rc)) << rc.left << "," << rc.top << " instead of 300,200 after Alt+Enter twice";
  EXPECT_EQ(static_cast<UINT>(ClientOf(h).right), Device()->params.BackBufferWidth);

  SetWindowPos(h, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(h, &moved);
  // The dialog is modal and Send does not return before it closes, so the hook has to be in place
  // first and press OK from inside.
  prism::test::SetDialogHook([](HWND dialog) {
    prism::test::UserClickButton(dialog, IDOK);
    return false;
  });
  Send(s, WM_COMMAND, SHELL_CMD_SETTINGS);
  prism::test::SetDialogHook(nullptr);
  // One device from Create and one from the dialog; the two switches before it are not expected to
  // add any.
  EXPECT_EQ(2u, d3d.creations.size()) << "OK made a new device";
  GetWindowRect(h, &rc);
  EXPECT_TRUE(SameRect(moved, rc)) << rc.left << "," << rc.top << " instead of 120,90 after the dialog";
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(ShellTest, SwitchToAnotherDeviceTypeRecreatesTheDevice) {
  TestShell& s = CreatedShell();
  // Point the fullscreen half at the reference device.
  AdapterInfo* adapter = s.m_Choice.Fullscreen.Adapter;
  for (UINT i = 0; i < adapter->Devices->Size(); ++i) {
    DeviceInfo* d = static_cast<DeviceInfo*>(adapter->Devices->ItemAt(i));
    // The fullscreen choice needs a device and a combination that belong together, so both are set
    // from the same entry. The break leaves the inner loop only.
    if (d->DeviceType != D3DDEVTYPE_REF) continue;
    for (UINT c = 0; c < d->Combos->Size(); ++c) {
      DeviceCombo* combo = static_cast<DeviceCombo*>(d->Combos->ItemAt(c));
      if (!combo->IsWindowed) {
        s.m_Choice.Fullscreen.Device = d;
        s.m_Choice.Fullscreen.Combo = combo;
        break;
      }
    }
  }
  // Stops the test if the loop found no such combination, since the switch would then stay on the
  // old device type and prove nothing.
  ASSERT_EQ(D3DDEVTYPE_REF, s.m_Choice.Fullscreen.Combo->DeviceType);
  Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  // The device type is fixed at CreateDevice and Reset cannot change it. The old device is
  // therefore taken down fully, volatile objects first, before the new one is built.
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "DestroyDeviceObjects", "device.Release", "d3d.CreateDevice REF",
                 "InitDeviceObjects", "RestoreVolatileObjects"}),
            log);
  EXPECT_EQ(FALSE, d3d.creations.back().params.Windowed);
  // Device() returns the latest device, so this counts the resets of the new one.
  EXPECT_EQ(0, Device()->resets);
}

TEST_F(ShellTest, FailedSwitchToFullscreenGoesBackToWindowedStyleWithOneFatalBox) {
  TestShell& s = CreatedShell();
  HWND h = s.m_hAppWnd;
  DWORD windowedStyle = s.m_dwWindowedStyle;
  DWORD styleAtBox = 0;
  HMENU menuAtBox = nullptr;
  // The window is closed once the box has been answered, so style and menu are recorded while the
  // box is up.
  prism::test::SetMessageBoxHook([&](const prism::test::MessageBoxRecord&) {
    styleAtBox = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    menuAtBox = GetMenu(h);
    return IDOK;
  });
  Device()->resetResults = {E_FAIL};
  EXPECT_EQ(0, SendMessageA(h, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0));
  prism::test::SetMessageBoxHook(nullptr);
  // An E_FAIL from Reset is reported with a text about the reset, whereas the video memory error
  // in the next test keeps its own message.
  EXPECT_EQ((std::vector<std::string>{"Could not reset the Direct3D device.\n\nThis sample will now exit."}), Boxes());
  EXPECT_EQ(windowedStyle, styleAtBox) << "windowed style before the box";
  EXPECT_NE(nullptr, menuAtBox) << "menu back before the box";
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_TRUE(s.m_Choice.IsWindowed);
  EXPECT_FALSE(s.m_bSuppressResize);
  EXPECT_EQ(nullptr, s.m_hAppWnd) << "closed";
}

TEST_F(ShellTest, FailedResizeResetIsFatalWithItsMessage) {
  TestShell& s = CreatedShell();
  Device()->resetResults = {D3DERR_OUTOFVIDEOMEMORY};
  InjectUserResize(s.m_hAppWnd, 300, 200);
  EXPECT_EQ((std::vector<std::string>{"Not enough video memory.\n\nThis sample will now exit."}), Boxes());
}

TEST_F(ShellTest, SystemCommandsAreSwallowedOnlyInFullscreen) {
  TestShell& s = CreatedShell();
  const WPARAM commands[] = {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER};
  for (WPARAM c : commands) EXPECT_EQ(0, Send(s, WM_SYSCOMMAND, c)) << std::hex << c << " reaches the default";
  EXPECT_EQ(0, g_nPauseDepth);
  // SC_MAXIMIZE in the loop above reached the default handling and may have maximised the window,
  // so it is restored before the switch.
  if (IsZoomed(s.m_hAppWnd)) InjectRestore(s.m_hAppWnd);

  TestShell& f = s;
  Send(f, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  ASSERT_FALSE(f.m_bWindowedMode);
  // Taken after the switch, so the reset made by going fullscreen is not blamed on the commands.
  int resets = Device()->resets;
  for (WPARAM c : commands) EXPECT_EQ(1, Send(f, WM_SYSCOMMAND, c)) << std::hex << c << " swallowed";
  EXPECT_EQ(resets, Device()->resets);
  EXPECT_EQ(0, Send(f, WM_SYSCOMMAND, SC_KEYMENU | 1)) << "low bits set: no match";
  EXPECT_EQ(HTCLIENT, Send(f, WM_NCHITTEST, 0, MAKELPARAM(1, 1)));
  // Returning TRUE for WM_SETCURSOR ends its processing, so the default handling does not set a
  // cursor over the fullscreen picture.
  EXPECT_EQ(TRUE, Send(f, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.m_hAppWnd), HTCLIENT));
}

TEST_F(ShellTest, PaintWhilePausedDrawsAndPresentsOnce) {
  TestShell& s = CreatedShell();
  Send(s, WM_PAINT);
  EXPECT_EQ(0, s.calls["RenderFrame"]) << "running: only the default handling";
  s.SetPaused(true);
  // The pump delivers WM_PAINT just while part of the window is invalid, so the paint has to be
  // provoked.
  InvalidateRect(s.m_hAppWnd, nullptr, FALSE);
  prism::test::PumpMessages();
  EXPECT_EQ(1, s.calls["RenderFrame"]);
  EXPECT_EQ(1, Device()->presents);
  prism::test::PumpMessages();
  EXPECT_EQ(1, s.calls["RenderFrame"]) << "the paint validated the window";
  s.SetPaused(false);
}

TEST_F(ShellTest, PowerQueriesAreAnsweredWithOneAndMinTrackSizeIsSet) {
  TestShell& s = CreatedShell();
  EXPECT_EQ(1, Send(s, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND));
  EXPECT_EQ(1, Send(s, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND));
  EXPECT_EQ(0, g_nPauseDepth);
  // Starts zeroed, so the two values of 100 can come only from handling the message.
  MINMAXINFO mmi = {};
  Send(s, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(100, mmi.ptMinTrackSize.x);
  EXPECT_EQ(100, mmi.ptMinTrackSize.y);
}

TEST_F(ShellTest, MouseMoveSetsTheDeviceCursorWhileRunning) {
  TestShell& s = CreatedShell();
  Send(s, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(1u, Device()->cursorPositions.size());
  s.SetPaused(true);
  Send(s, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // Still 1, the entry from the move before the pause: the second move was not passed to the
  // device.
  EXPECT_EQ(1u, Device()->cursorPositions.size());
  s.SetPaused(false);
}

TEST_F(ShellTest, CloseShutsDownInOrder) {
  TestShell& s = CreatedShell();
  HWND h = s.m_hAppWnd;
  EXPECT_EQ(0, Send(s, WM_COMMAND, SHELL_CMD_EXIT));
  // Take-down runs opposite to start-up: volatile objects, device objects, the device, then
  // Direct3D. ShutdownScene comes last, when a scene no longer has a device to use.
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "DestroyDeviceObjects", "device.Release", "d3d.Release", "ShutdownScene"}),
            log);
  EXPECT_EQ(nullptr, s.m_hAppWnd);
  EXPECT_EQ(nullptr, s.m_pDirect3D);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(0u, Device()->refCount);
  EXPECT_EQ(0u, d3d.refCount);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  // The wParam of WM_QUIT is the exit code, 0 for a normal close.
  EXPECT_EQ(0u, msg.wParam);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// Nobody answers the dialog on the headless backend: it is closed as by its
// close box (IDCANCEL).
TEST_F(ShellTest, SettingsCommandInFullscreenGoesWindowedFirstAndCancelStaysWindowed) {
  TestShell& s = CreatedShell();
  Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  ASSERT_FALSE(s.m_bWindowedMode);
  // Drops the entries of the switch to fullscreen, so the comparison below starts at the settings
  // command.
  log.clear();
  EXPECT_EQ(0, Send(s, WM_COMMAND, SHELL_CMD_SETTINGS));
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_TRUE(s.m_Choice.IsWindowed);
  // The dialog's loop repaints the paused window once (WM_PAINT while paused).
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "device.Reset", "RestoreVolatileObjects", "RenderFrame", "device.Present"}),
            log)
      << "one switch back to windowed, no new device";
  EXPECT_EQ(1u, d3d.creations.size());
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(ShellTest, SwitchWithoutSettingsForTheOtherModeDoesNothing) {
  // Accepts windowed mode with equal formats and refuses the rest, so X8R8G8B8 with itself passes
  // in a window and fails in fullscreen. It is set before CreatedShell because the scan runs
  // inside Create.
  d3d.checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT a, D3DFORMAT b, BOOL windowed) {
    return (windowed && a == b) ? D3D_OK : D3DERR_NOTAVAILABLE;
  };
  TestShell& s = CreatedShell();
  ASSERT_EQ(nullptr, s.m_Choice.Fullscreen.Combo);
  EXPECT_EQ(0, Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN));
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(ShellTest, LeakFoundWhileSwitchingDeviceTypeClosesOnceWithoutCrashing) {
  TestShell& s = CreatedShell();
  // The fullscreen half on the reference device, so the switch re-creates.
  AdapterInfo* adapter = s.m_Choice.Fullscreen.Adapter;
  // The reference device is expected as the second entry, and the assertion below guards that
  // index.
  DeviceInfo* ref = static_cast<DeviceInfo*>(adapter->Devices->ItemAt(1));
  ASSERT_EQ(D3DDEVTYPE_REF, ref->DeviceType);
  for (UINT c = 0; c < ref->Combos->Size(); ++c) {
    DeviceCombo* combo = static_cast<DeviceCombo*>(ref->Combos->ItemAt(c));
    if (!combo->IsWindowed) {
      s.m_Choice.Fullscreen.Device = ref;
      s.m_Choice.Fullscreen.Combo = combo;
      break;
    }
  }
  // One reference more than the shell knows of: its final Release leaves the count above 0, which
  // it reports as a leak. That report closes the application in the middle of the switch, so the
  // rest of the switch must notice and stop.
  Device()->AddRef();
  Send(s, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN);
  EXPECT_EQ((std::vector<std::string>{"A D3D object has a non-zero reference\ncount (meaning things were not "
                                      "properly\ncleaned up).\n\nThis sample will now exit."}),
            Boxes());
  EXPECT_EQ(1u, d3d.creations.size()) << "the closed application makes no new device";
  EXPECT_EQ(nullptr, s.m_hAppWnd);
}

}  // namespace
}  // namespace shell_test
