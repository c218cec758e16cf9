// The start-up choice: ranking of windowed and fullscreen combinations, the
// fullscreen display mode, which half starts, and the presentation parameters.
#include "shell/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Runs the start-up choice against a fake Direct3D whose adapters, modes and format check each
// test can change. A scan turns the fake into a list of device combinations, the selection calls
// write the winning one into a half of m_Choice, and FillPresentParams builds the presentation
// parameters from that choice. Changes to the fake therefore have to come before the scan, while
// changes to the choice come after the selection.
class ChoiceTest : public ShellTest {
 protected:
  // Returns a shell that is ready for selection. The depth buffer flag is set before the scan so
  // that the scan can take it into account. EXPECT is used because the ASSERT macros need a
  // function that returns void; a failed scan is reported, but the test goes on.
  TestShell& Scanned(bool usesDepthBuffer = false) {
    TestShell& s = MakeShell();
    s.m_Enumerator.UsesDepthBuffer = usesDepthBuffer;
    s.m_pDirect3D = &d3d;
    s.m_Enumerator.SetDirect3D(&d3d);
    EXPECT_EQ(S_OK, s.m_Enumerator.ScanAdapters());
    return s;
  }
};

// REF would win on matching formats alone, so this shows that the device type outranks the match
// between back buffer and adapter format.
TEST_F(ChoiceTest, HalWithOnlyMismatchedBackBuffersBeatsTheReferenceDevice) {
  // HAL takes only A8R8G8B8 back buffers on an X8R8G8B8 desktop; REF matches exactly.
  d3d.checkDeviceType = [](UINT, D3DDEVTYPE type, D3DFORMAT a, D3DFORMAT b, BOOL) {
    if (a != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (type == D3DDEVTYPE_HAL) return b == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    return b == D3DFMT_X8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
  };
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectWindowedChoice(false, false));
  EXPECT_EQ(D3DDEVTYPE_HAL, s.m_Choice.Windowed.Combo->DeviceType);
  EXPECT_EQ(D3DFMT_A8R8G8B8, s.m_Choice.Windowed.Combo->BackBufferFormat);
  ASSERT_TRUE(s.SelectFullscreenChoice(false, false));
  EXPECT_EQ(D3DDEVTYPE_HAL, s.m_Choice.Fullscreen.Combo->DeviceType);
}

TEST_F(ChoiceTest, WindowedPrefersHalWithMatchingFormatsInTheDesktopFormatOfAdapterZero) {
  // Set before the scan, so that the desktop format is the one the windowed combination must be
  // found in.
  d3d.adapters[0].desktop = {1280, 1024, 60, D3DFMT_R5G6B5};
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectWindowedChoice(false, false));
  const DeviceChoiceHalf& w = s.m_Choice.Windowed;
  EXPECT_TRUE(s.m_Choice.IsWindowed);
  EXPECT_EQ(D3DDEVTYPE_HAL, w.Combo->DeviceType);
  EXPECT_EQ(D3DFMT_R5G6B5, w.Combo->AdapterFormat);
  EXPECT_EQ(D3DFMT_R5G6B5, w.Combo->BackBufferFormat);
  EXPECT_TRUE(w.Combo->IsWindowed);
  EXPECT_EQ(w.Device, s.m_Choice.CurrentDevice());
  // ItemAt gives an untyped pointer, hence the cast. Comparing addresses shows that the choice
  // points into the enumerator's own list, which must stay in place while the choice is used.
  EXPECT_EQ(static_cast<AdapterInfo*>(s.m_Enumerator.Adapters->ItemAt(0)), w.Adapter);
  EXPECT_EQ(1280u, w.DisplayMode.Width);
  EXPECT_EQ(D3DFMT_R5G6B5, w.DisplayMode.Format);
  EXPECT_EQ(PURE_HARDWARE_VP, w.VertexProcessing) << "the first listed type";
  EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, w.PresentInterval) << "the first listed interval";
  EXPECT_EQ(0u, w.MultisampleQuality);
}

// With the second argument true, REF is taken although HAL would win a free choice. The fullscreen
// call asks for HAL through the first argument and fills its own half.
TEST_F(ChoiceTest, ReferenceRequirementPicksTheReferenceDevice) {
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectWindowedChoice(false, true));
  EXPECT_EQ(D3DDEVTYPE_REF, s.m_Choice.Windowed.Combo->DeviceType);
  ASSERT_TRUE(s.SelectFullscreenChoice(true, false));
  EXPECT_EQ(D3DDEVTYPE_HAL, s.m_Choice.Fullscreen.Combo->DeviceType);
}

TEST_F(ChoiceTest, FailedSelectionLeavesTheChoiceUntouched) {
  // Without caps for REF the scan has no such combination to offer, so the two calls below that
  // require it must return false.
  d3d.adapters[0].caps.erase(D3DDEVTYPE_REF);
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectWindowedChoice(false, false));
  // Copied by value, so later writes to m_Choice do not reach this snapshot.
  D3DDeviceChoice before = s.m_Choice;
  s.m_Choice.IsWindowed = true;
  EXPECT_FALSE(s.SelectWindowedChoice(false, true));
  EXPECT_FALSE(s.SelectFullscreenChoice(false, true));
  EXPECT_TRUE(s.m_Choice.IsWindowed);
  EXPECT_EQ(before.Windowed.Combo, s.m_Choice.Windowed.Combo);
  EXPECT_EQ(before.Windowed.Device, s.m_Choice.Windowed.Device);
  EXPECT_EQ(before.Windowed.PresentInterval, s.m_Choice.Windowed.PresentInterval);
  // No fullscreen selection has succeeded on this shell, so the half is still empty.
  EXPECT_EQ(nullptr, s.m_Choice.Fullscreen.Combo);
}

// One desktop mode, the modes the adapter lists, and the mode the fullscreen selection must settle
// on.
struct ModeCase {
  const char* name;
  D3DDISPLAYMODE desktop;
  std::vector<D3DDISPLAYMODE> modes;
  D3DDISPLAYMODE expected;
};

TEST_F(ChoiceTest, FullscreenDisplayModePick) {
  const D3DFORMAT X = D3DFMT_X8R8G8B8;
  // An exact match of the desktop mode wins. In the second case 1280x1024 at 60 Hz beats 1280x960
  // at 75 Hz, so a later mode of the desktop width replaces one that also has the desktop height.
  // With no mode of that width, the first is kept: 640x480 for a desktop of 1600x1200.
  std::vector<ModeCase> cases = {
      {"exact desktop mode", {1024, 768, 75, X},
       {{800, 600, 60, X}, {1024, 768, 60, X}, {1024, 768, 75, X}, {1024, 768, 85, X}}, {1024, 768, 75, X}},
      {"same size, higher rate, then the desktop width again", {1280, 960, 59, X},
       {{1280, 960, 60, X}, {1280, 960, 75, X}, {1280, 1024, 60, X}}, {1280, 1024, 60, X}},
      {"same size, highest rate", {1280, 960, 59, X}, {{1280, 960, 60, X}, {1280, 960, 75, X}}, {1280, 960, 75, X}},
      {"no mode of the desktop width", {1600, 1200, 60, X},
       {{640, 480, 60, X}, {800, 600, 60, X}, {1024, 768, 60, X}}, {640, 480, 60, X}},
      {"modes of another format are not looked at", {1024, 768, 60, X},
       {{640, 480, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_R5G6B5}, {800, 600, 60, X}}, {800, 600, 60, X}},
  };
  for (const ModeCase& mc : cases) {
    SCOPED_TRACE(mc.name);
    // Each case has its own fake and shell, so no mode list carries over. The fake is declared
    // before the shell and is therefore destroyed after it, which keeps the shell's pointer valid
    // to the end.
    fake::Direct3D d3dCase;
    d3dCase.adapters.push_back(fake::StandardAdapter());
    d3dCase.adapters[0].desktop = mc.desktop;
    d3dCase.adapters[0].modes = mc.modes;
    TestShell s(nullptr);
    s.m_pDirect3D = &d3dCase;
    s.m_Enumerator.SetDirect3D(&d3dCase);
    ASSERT_EQ(S_OK, s.m_Enumerator.ScanAdapters());
    ASSERT_TRUE(s.SelectFullscreenChoice(false, false));
    const D3DDISPLAYMODE& got = s.m_Choice.Fullscreen.DisplayMode;
    EXPECT_EQ(mc.expected.Width, got.Width);
    EXPECT_EQ(mc.expected.Height, got.Height);
    EXPECT_EQ(mc.expected.RefreshRate, got.RefreshRate);
    EXPECT_EQ(mc.expected.Format, got.Format);
    EXPECT_FALSE(s.m_Choice.IsWindowed);
    EXPECT_EQ(D3DPRESENT_INTERVAL_DEFAULT, s.m_Choice.Fullscreen.PresentInterval);
    EXPECT_EQ(0u, s.m_Choice.Fullscreen.MultisampleQuality);
  }
  // The shells of the loop are destroyed by now, and clearing the global makes sure it does not
  // refer to one of them.
  g_pAppShell = nullptr;
}

TEST_F(ChoiceTest, FullscreenPrefersHalInTheDesktopFormatWithMatchingBackBuffer) {
  // Desktop R5G6B5: the X8R8G8B8 combos come first in the tree but lose.
  d3d.adapters[0].desktop = {800, 600, 60, D3DFMT_R5G6B5};
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectFullscreenChoice(false, false));
  EXPECT_EQ(D3DFMT_R5G6B5, s.m_Choice.Fullscreen.Combo->AdapterFormat);
  EXPECT_EQ(D3DFMT_R5G6B5, s.m_Choice.Fullscreen.Combo->BackBufferFormat);
  EXPECT_EQ(D3DDEVTYPE_HAL, s.m_Choice.Fullscreen.Combo->DeviceType);
}

TEST_F(ChoiceTest, LaterAdapterInItsOwnDesktopFormatReplacesAnEarlierBest) {
  // Adapter 0 has only X8R8G8B8 modes while its desktop is R5G6B5: its HAL combo
  // is taken first; adapter 1's HAL combo in adapter 1's desktop format replaces it.
  fake::Adapter first = fake::StandardAdapter("first");
  first.desktop = {800, 600, 60, D3DFMT_R5G6B5};
  first.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
  fake::Adapter second = fake::StandardAdapter("second");
  second.desktop = {1024, 768, 60, D3DFMT_R5G6B5};
  second.modes = {{1024, 768, 60, D3DFMT_R5G6B5}};
  // Replaces the whole adapter list before the scan, which gives first the ordinal 0 and second
  // the ordinal 1.
  d3d.adapters = {first, second};
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectFullscreenChoice(false, false));
  EXPECT_EQ(1u, s.m_Choice.Fullscreen.Combo->AdapterOrdinal);
  // A width of 800 here would mean that the mode was left over from adapter 0 when the combination
  // was replaced.
  EXPECT_EQ(1024u, s.m_Choice.Fullscreen.DisplayMode.Width);
}

TEST_F(ChoiceTest, RuleThreeComparesWithTheDesktopFormatOfTheExaminedAdapter) {
  // Adapter 0's HAL combo is in adapter 0's desktop format (X8R8G8B8) but its back
  // buffer differs, so the search goes on. Adapter 1's HAL combo is in adapter 1's
  // desktop format (R5G6B5), again with another back buffer: it replaces the best
  // because the best's adapter format differs from adapter 1's desktop format,
  // although it equals the desktop format of its own adapter.
  fake::Adapter first = fake::StandardAdapter("first");
  first.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
  first.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
  fake::Adapter second = fake::StandardAdapter("second");
  second.desktop = {1024, 768, 60, D3DFMT_R5G6B5};
  second.modes = {{1024, 768, 60, D3DFMT_R5G6B5}};
  d3d.adapters = {first, second};
  // Lets one format pair through per adapter, whatever the device type or window mode: X8R8G8B8
  // with A8R8G8B8 on adapter 0, R5G6B5 with X1R5G5B5 on adapter 1. Neither pair is equal, so no
  // combination can win by a full match.
  d3d.checkDeviceType = [](UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFmt, D3DFORMAT backFmt, BOOL) {
    bool ok = adapter == 0 ? (adapterFmt == D3DFMT_X8R8G8B8 && backFmt == D3DFMT_A8R8G8B8)
                           : (adapterFmt == D3DFMT_R5G6B5 && backFmt == D3DFMT_X1R5G5B5);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  };
  TestShell& s = Scanned();
  ASSERT_TRUE(s.SelectFullscreenChoice(false, false));
  const DeviceCombo* pCombo = s.m_Choice.Fullscreen.Combo;
  EXPECT_EQ(1u, pCombo->AdapterOrdinal);
  EXPECT_EQ(D3DDEVTYPE_HAL, pCombo->DeviceType);
  EXPECT_EQ(D3DFMT_R5G6B5, pCombo->AdapterFormat);
  EXPECT_EQ(D3DFMT_X1R5G5B5, pCombo->BackBufferFormat);
  EXPECT_EQ(1024u, s.m_Choice.Fullscreen.DisplayMode.Width) << "the mode comes from adapter 1's list";
}

// The three blocks cover both halves found, only fullscreen found and nothing found. Each one
// scans again, because a changed format check has no effect on combinations already listed.
TEST_F(ChoiceTest, StartsWindowedWhenBothHalvesExistElseFullscreen) {
  {
    TestShell& s = Scanned();
    ASSERT_EQ(S_OK, s.PickStartupSettings());
    EXPECT_TRUE(s.m_Choice.IsWindowed);
    EXPECT_NE(nullptr, s.m_Choice.Fullscreen.Combo);
  }
  {
    // No windowed back buffer in the desktop format of adapter 0.
    d3d.checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT a, D3DFORMAT b, BOOL windowed) {
      // Windowed requests fail whatever the formats are, while fullscreen ones pass when both
      // formats are equal, so just one half can be filled.
      return (!windowed && a == b) ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    TestShell& s = Scanned();
    ASSERT_EQ(S_OK, s.PickStartupSettings());
    EXPECT_FALSE(s.m_Choice.IsWindowed);
    EXPECT_EQ(nullptr, s.m_Choice.Windowed.Combo);
  }
  {
    // With each format check refused neither half can be filled, and the caller gets an error code
    // instead of a choice.
    d3d.checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) { return D3DERR_NOTAVAILABLE; };
    TestShell& s = Scanned();
    EXPECT_EQ(SHELLERR_NO_USABLE_DEVICE, s.PickStartupSettings());
  }
}

TEST_F(ChoiceTest, DepthFormatIsWrittenOnlyWithADepthBuffer) {
  TestShell& s = Scanned(false);
  // A marker that is no real format, planted between the scan and the selection; finding it
  // unchanged afterwards proves that the field was not written.
  s.m_Choice.Windowed.DepthStencilFormat = static_cast<D3DFORMAT>(12345);
  s.m_Choice.Fullscreen.DepthStencilFormat = static_cast<D3DFORMAT>(12345);
  ASSERT_EQ(S_OK, s.PickStartupSettings());
  EXPECT_EQ(12345, s.m_Choice.Windowed.DepthStencilFormat);
  EXPECT_EQ(12345, s.m_Choice.Fullscreen.DepthStencilFormat);

  TestShell& d = Scanned(true);
  ASSERT_EQ(S_OK, d.PickStartupSettings());
  EXPECT_EQ(D3DFMT_D16, d.m_Choice.Windowed.DepthStencilFormat) << "the first listed format";
  EXPECT_EQ(D3DFMT_D16, d.m_Choice.Fullscreen.DepthStencilFormat);
}

TEST_F(ChoiceTest, PresentParametersInBothModesAndWithoutDepthBuffer) {
  TestShell& s = Scanned(true);
  ASSERT_EQ(S_OK, s.PickStartupSettings());
  HWND hWnd = PlainWindow("", WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(nullptr, hWnd);
  s.m_hAppWnd = hWnd;
  // The client area differs from both the 10x10 window and the 1280x1024 display mode, so the
  // sizes checked below show which source was used.
  SetRect(&s.m_rcClientRect, 0, 0, 500, 375);
  // Changed in the windowed half alone, after the selection, so the fullscreen pass further down
  // must still report D3DMULTISAMPLE_NONE.
  s.m_Choice.Windowed.MultisampleType = D3DMULTISAMPLE_2_SAMPLES;
  s.m_Choice.Windowed.MultisampleQuality = 1;

  s.m_bWindowedMode = true;
  s.FillPresentParams();
  // A reference, so the checks after the second FillPresentParams call see the new values through
  // the same name.
  const D3DPRESENT_PARAMETERS& p = s.m_PresentParams;
  EXPECT_EQ(TRUE, p.Windowed);
  EXPECT_EQ(1u, p.BackBufferCount);
  EXPECT_EQ(D3DMULTISAMPLE_2_SAMPLES, p.MultiSampleType);
  EXPECT_EQ(1u, p.MultiSampleQuality);
  EXPECT_EQ(D3DSWAPEFFECT_DISCARD, p.SwapEffect);
  EXPECT_EQ(TRUE, p.EnableAutoDepthStencil);
  EXPECT_EQ(hWnd, p.hDeviceWindow);
  EXPECT_EQ(static_cast<DWORD>(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL), p.Flags);
  EXPECT_EQ(D3DFMT_D16, p.AutoDepthStencilFormat);
  EXPECT_EQ(500u, p.BackBufferWidth);
  EXPECT_EQ(375u, p.BackBufferHeight);
  EXPECT_EQ(s.m_Choice.Windowed.Combo->BackBufferFormat, p.BackBufferFormat);
  // Direct3D 9 requires a refresh rate of 0 for a windowed device.
  EXPECT_EQ(0u, p.FullScreen_RefreshRateInHz);
  EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, p.PresentationInterval);

  // Both flags change together: one is the shell's window mode, the other decides which half the
  // choice's getters read.
  s.m_bWindowedMode = false;
  s.m_Choice.IsWindowed = false;
  s.FillPresentParams();
  EXPECT_EQ(FALSE, p.Windowed);
  EXPECT_EQ(D3DMULTISAMPLE_NONE, p.MultiSampleType);
  // The size now comes from the fullscreen display mode, no longer from the 500x375 client area.
  EXPECT_EQ(1280u, p.BackBufferWidth);
  EXPECT_EQ(1024u, p.BackBufferHeight);
  EXPECT_EQ(60u, p.FullScreen_RefreshRateInHz);
  EXPECT_EQ(s.m_Choice.Fullscreen.Combo->BackBufferFormat, p.BackBufferFormat);
  EXPECT_EQ(D3DPRESENT_INTERVAL_DEFAULT, p.PresentationInterval);

  TestShell& n = Scanned(false);
  ASSERT_EQ(S_OK, n.PickStartupSettings());
  // Planted in advance: without a depth buffer the format field is skipped, so D32 must survive
  // the call, while the enable field and the flags are checked to be off.
  n.m_PresentParams.AutoDepthStencilFormat = D3DFMT_D32;
  n.FillPresentParams();
  EXPECT_EQ(FALSE, n.m_PresentParams.EnableAutoDepthStencil);
  EXPECT_EQ(0u, n.m_PresentParams.Flags);
  EXPECT_EQ(D3DFMT_D32, n.m_PresentParams.AutoDepthStencilFormat) << "left unchanged";
}

}  // namespace
}  // namespace shell_test
