// ReportFailure's texts, icons, modes and fatal silence; the frame statistics line.
#include "shell/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Checks what ReportFailure shows and returns, and how UpdateFrameStats builds the statistics
// line. ReportFailure hands back the code it was given in each mode, while g_bFatalReported is the
// shared state that silences it after the first fatal report. The statistics tests open no device:
// they fill in the choice and back buffer description by hand, set the clock and call
// UpdateFrameStats. The rate rests on two globals, g_fLastRateTime and g_dwFramesSinceRate, so a
// test that needs a known rate has to know or set both before the call.
const std::string kFatal = "\n\nThis sample will now exit.";
const std::string kRef =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

TEST_F(ShellTest, EveryCodeHasItsMessageAndEveryModeItsLineAndIcon) {
  // The last two rows share the generic text, which serves E_FAIL as well as a code that has no
  // message of its own.
  const struct {
    HRESULT hr;
    const char* text;
  } messages[] = {
      {SHELLERR_DIRECT3D_UNAVAILABLE,
       "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
       "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that "
       "match\nthe installed DirectX DLLs."},
      {SHELLERR_NO_USABLE_DEVICE, "Could not find any compatible Direct3D\ndevices."},
      {SHELLERR_LEAKED_REFERENCES,
       "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
      {static_cast<HRESULT>(0x80070002u), "Could not load required media."},
      {SHELLERR_DEVICE_RESET_FAILED, "Could not reset the Direct3D device."},
      {SHELLERR_REDUCED_REF_DEVICE,
       "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only "
       "has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the "
       "full\nreference device.\n"},
      {E_OUTOFMEMORY, "Not enough memory."},
      {static_cast<HRESULT>(0x8876017cu), "Not enough video memory."},
      {E_FAIL, "Generic application error. Enable\ndebug output for detailed information."},
      {static_cast<HRESULT>(0x82000002u), "Generic application error. Enable\ndebug output for detailed information."},
  };
  TestShell& s = MakeShell();
  s.m_pszTitle = "Prism";
  for (const auto& m : messages) {
    // Clearing per code lets the three boxes be addressed by index: notice, fall-back, unknown
    // mode.
    prism::test::ClearMessageBoxes();
    EXPECT_EQ(m.hr, s.ReportFailure(m.hr, REPORT_NOTICE));
    EXPECT_EQ(m.hr, s.ReportFailure(m.hr, REPORT_FALLBACK_REF));
    EXPECT_EQ(m.hr, s.ReportFailure(m.hr, static_cast<ReportMode>(7)));
    const auto& boxes = prism::test::MessageBoxes();
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(m.text, boxes[0].text);
    EXPECT_EQ(std::string(m.text) + kRef, boxes[1].text);
    EXPECT_EQ(m.text, boxes[2].text) << "an unknown mode shows like a notice";
    for (const auto& box : boxes) {
      EXPECT_EQ("Prism", box.caption);
      // MakeShell has not created a window here, so the boxes have no owner.
      EXPECT_EQ(nullptr, box.owner);
      EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING | MB_OK), box.type);
    }
  }
  // None of the three modes may set the flag; if one did, the reports after it would show no box
  // and the count of three would fail.
  EXPECT_FALSE(g_bFatalReported);
}

TEST_F(ShellTest, FatalReportShowsOnceClosesTheWindowAndSilencesEveryLaterReport) {
  TestShell& s = CreatedShell();
  // Kept because m_hAppWnd is cleared by the close, and the old handle is needed to show that the
  // window itself is gone.
  HWND hWnd = s.m_hAppWnd;
  EXPECT_EQ(SHELLERR_DEVICE_RESET_FAILED, s.ReportFailure(SHELLERR_DEVICE_RESET_FAILED, REPORT_FATAL));
  ASSERT_EQ(1u, prism::test::MessageBoxes().size());
  EXPECT_EQ("Could not reset the Direct3D device." + kFatal, prism::test::MessageBoxes()[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_ICONERROR | MB_OK), prism::test::MessageBoxes()[0].type);
  EXPECT_TRUE(g_bFatalReported);
  EXPECT_EQ(nullptr, s.m_hAppWnd) << "WM_CLOSE ran before ReportFailure returned";
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(1, s.calls["ShutdownScene"]);

  // Silence affects only the box. The code still comes back in each mode, so callers can go on
  // returning the result of ReportFailure.
  EXPECT_EQ(E_FAIL, s.ReportFailure(E_FAIL, REPORT_FATAL));
  EXPECT_EQ(E_OUTOFMEMORY, s.ReportFailure(E_OUTOFMEMORY, REPORT_NOTICE));
  EXPECT_EQ(E_OUTOFMEMORY, s.ReportFailure(E_OUTOFMEMORY, REPORT_FALLBACK_REF));
  EXPECT_EQ(1u, prism::test::MessageBoxes().size());
}

TEST_F(ShellTest, FatalFlagIsSetBeforeTheBoxSoNestedReportsStaySilent) {
  TestShell& s = CreatedShell();
  int nested = 0;
  prism::test::SetMessageBoxHook([&](const prism::test::MessageBoxRecord&) {
    // The counter lets only the first box report again. Without it, a flag set too late would make
    // box and hook call each other without end.
    if (nested++ == 0) s.ReportFailure(E_FAIL, REPORT_NOTICE);
    return IDOK;
  });
  s.ReportFailure(E_OUTOFMEMORY, REPORT_FATAL);
  prism::test::SetMessageBoxHook(nullptr);
  // A box from the nested report would have run the hook again and raised this to 2.
  EXPECT_EQ(1, nested);
  EXPECT_EQ(1u, prism::test::MessageBoxes().size());
}

class FrameStatsTest : public ShellTest {
 protected:
  // Adding 0.5 rounds to the nearest millisecond where the cast alone would cut off: 5.01668 s
  // becomes 5017 ticks, not 5016.
  void SetTime(double seconds) { Clock::ticks = static_cast<LONGLONG>(seconds * 1000.0 + 0.5); }
};

TEST_F(FrameStatsTest, RateAndLineAreRebuiltAboutOnceASecond) {
  TestShell& s = MakeShell();
  s.m_Enumerator.UsesDepthBuffer = true;
  // The choice only points at this local, so it has to stay alive for each UpdateFrameStats call
  // below.
  DeviceCombo combo;
  combo.BackBufferFormat = D3DFMT_X8R8G8B8;
  s.m_Choice.IsWindowed = true;
  s.m_Choice.Windowed.Combo = &combo;
  s.m_Choice.Windowed.DisplayMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
  s.m_Choice.Windowed.DepthStencilFormat = D3DFMT_D24S8;
  s.m_Choice.Windowed.MultisampleType = D3DMULTISAMPLE_NONE;
  s.m_BackBufferDesc.Width = 500;
  s.m_BackBufferDesc.Height = 375;
  s.m_BackBufferDesc.Format = D3DFMT_X8R8G8B8;

  // The first frame always recomputes: the reference time starts at 0.
  SetTime(5.0);
  // One frame since time 0 gives 1 / 5.0 = 0.20 frames per second. Back buffer and desktop formats
  // are equal, so the line names the format once.
  s.UpdateFrameStats();
  EXPECT_FLOAT_EQ(1.0f / 5.0f, s.m_fFrameRate);
  EXPECT_STREQ("0.20 fps (500x375), X8R8G8B8 (D24S8)", s.m_szFrameLine);

  // 5994 frames over 100 seconds: 59.94 fps; nothing changes before the second is over.
  for (int i = 1; i < 60; ++i) {
    // The last of these 59 frames falls at 5 + 59 / 59.94, about 5.984 s, still within the second,
    // so frames are counted but the line is not rebuilt.
    SetTime(5.0 + i * (1.0 / 59.94));
    s.UpdateFrameStats();
  }
  EXPECT_STREQ("0.20 fps (500x375), X8R8G8B8 (D24S8)", s.m_szFrameLine);
  // Frame 60 lies about 1.001 s after the last rebuild, and 60 / 1.001 gives 59.94.
  SetTime(5.0 + 60 * (1.0 / 59.94));
  s.UpdateFrameStats();
  EXPECT_STREQ("59.94 fps (500x375), X8R8G8B8 (D24S8)", s.m_szFrameLine);

  // Exactly one second later is not "more than a second".
  g_fLastRateTime = 10.0f;
  g_dwFramesSinceRate = 0;
  SetTime(11.0);
  s.UpdateFrameStats();
  EXPECT_STREQ("59.94 fps (500x375), X8R8G8B8 (D24S8)", s.m_szFrameLine);
}

TEST_F(FrameStatsTest, FormatDepthAndMultisampleParts) {
  struct Case {
    D3DFORMAT backBuffer;
    bool depth;
    int multisample;
    const char* line;
  };
  // Differing formats are both named, even when only alpha sets them apart. Multisample 0 adds
  // nothing, 1 is the nonmaskable form, 2 to 16 are shown as a count, and 17 lies past the range
  // and adds nothing. Without a depth buffer the D16 set below is not shown.
  const Case cases[] = {
      {D3DFMT_R5G6B5, true, 0, "1.00 fps (640x480), backbuf R5G6B5, adapter X8R8G8B8 (D16)"},
      {D3DFMT_X8R8G8B8, false, 0, "1.00 fps (640x480), X8R8G8B8"},
      {D3DFMT_X8R8G8B8, false, 1, "1.00 fps (640x480), X8R8G8B8 (Nonmaskable Multisample)"},
      {D3DFMT_X8R8G8B8, false, 2, "1.00 fps (640x480), X8R8G8B8 (2x Multisample)"},
      {D3DFMT_X8R8G8B8, true, 16, "1.00 fps (640x480), X8R8G8B8 (D16) (16x Multisample)"},
      {D3DFMT_X8R8G8B8, false, 17, "1.00 fps (640x480), X8R8G8B8"},
      {D3DFMT_A8R8G8B8, true, 4,
       "1.00 fps (640x480), backbuf A8R8G8B8, adapter X8R8G8B8 (D16) (4x Multisample)"},
  };
  for (const Case& c : cases) {
    TestShell s(nullptr);
    s.m_Enumerator.UsesDepthBuffer = c.depth;
    DeviceCombo combo;
    // These cases fill the fullscreen half of the choice, while the other statistics tests use the
    // windowed half; the line has to read the half that is in force.
    s.m_Choice.IsWindowed = false;
    s.m_Choice.Fullscreen.Combo = &combo;
    s.m_Choice.Fullscreen.DisplayMode = {640, 480, 60, D3DFMT_X8R8G8B8};
    s.m_Choice.Fullscreen.DepthStencilFormat = D3DFMT_D16;
    s.m_Choice.Fullscreen.MultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(c.multisample);
    s.m_BackBufferDesc.Width = 640;
    s.m_BackBufferDesc.Height = 480;
    s.m_BackBufferDesc.Format = c.backBuffer;
    g_fLastRateTime = 0.0f;
    // UpdateFrameStats adds the current frame to this 1, so 2 frames over 2 seconds give the 1.00
    // in each row.
    g_dwFramesSinceRate = 1;
    SetTime(2.0);
    s.UpdateFrameStats();
    EXPECT_STREQ(c.line, s.m_szFrameLine);
  }
  // The shells were locals of the loop, so the global must not go on pointing at one of them.
  g_pAppShell = nullptr;
}

TEST_F(FrameStatsTest, LineIsCutAt89Characters) {
  TestShell& s = MakeShell();
  s.m_Enumerator.UsesDepthBuffer = true;
  DeviceCombo combo;
  s.m_Choice.IsWindowed = true;
  s.m_Choice.Windowed.Combo = &combo;
  s.m_Choice.Windowed.DisplayMode.Format = D3DFMT_A16B16G16R16F;
  s.m_Choice.Windowed.DepthStencilFormat = D3DFMT_D16_LOCKABLE;
  s.m_Choice.Windowed.MultisampleType = D3DMULTISAMPLE_16_SAMPLES;
  // The initialiser follows the member order of D3DSURFACE_DESC, which ends with width and height;
  // the nine-digit sizes serve to make the line too long.
  s.m_BackBufferDesc = {D3DFMT_A32B32G32R32F, D3DRTYPE_SURFACE, 0, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                        123456789, 987654321};
  SetTime(3.0);
  s.UpdateFrameStats();
  std::string full = "0.33 fps (123456789x987654321), backbuf A32B32G32R32F, adapter A16B16G16R16F (D16_LOCKABLE) "
                     "(16x Multisample)";
  // The text up to the end of the depth part is 91 characters, so the cut falls inside it: the
  // line ends in "(D16_LOCKABL" and the multisample part is lost entirely.
  EXPECT_EQ(full.substr(0, 89), std::string(s.m_szFrameLine));
}

}  // namespace
}  // namespace shell_test
