// The device lifecycle: hook order over creation, reset and release, failures
// of each hook, the reference fall-back, the leak check and the device text.
#include "shell/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Drives the shell through creation, reset and release on a fake Direct3D and compares the exact
// order of hook and device calls, which land in one shared log. CreatedShell hands over a shell
// that already has its device, while tests that start from MakeShell call Create themselves after
// preparing the fake. Failures are scripted by queueing HRESULTs, per hook name in results or in
// the fake's createResults and resetResults, before the call that consumes them. Entries pile up
// in the log, so a test clears it between two transitions. The closing test calls
// AppendWithoutSplitting directly and needs no shell.
const std::string kRefLine =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

TEST_F(ShellTest, HookOrderOverCreationResetAndRelease) {
  TestShell& s = CreatedShell();
  ASSERT_EQ(S_OK, s.ResetDevice());
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "device.Reset", "RestoreVolatileObjects"}), log);
  log.clear();
  // Closing undoes creation in reverse: volatile objects first, then device objects, then the
  // device, so both release hooks still run with a live device.
  s.CloseDevice();
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "DestroyDeviceObjects", "device.Release"}), log);
  EXPECT_EQ(nullptr, s.m_pDevice);
  EXPECT_FALSE(s.m_bDeviceObjectsCreated);
  EXPECT_FALSE(s.m_bVolatileObjectsReady);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
  log.clear();
  s.CloseDevice();
  EXPECT_TRUE(log.empty()) << "no device: no hooks";
}

TEST_F(ShellTest, ResetReadsTheNewBackBufferAndKeepsCapsFlagsAndText) {
  TestShell& s = CreatedShell();
  // The text is copied, because m_szDeviceDesc is the shell's own buffer and comparing it with
  // itself later would prove nothing.
  std::string desc = s.m_szDeviceDesc;
  DWORD flags = s.m_dwBehaviorFlags;
  // Only the present parameters are edited. The test then expects m_BackBufferDesc to show 640 by
  // 200, which it can only do if the shell reads the surface again after the reset.
  s.m_PresentParams.BackBufferWidth = 640;
  s.m_PresentParams.BackBufferHeight = 200;
  LONGLONG ticks = Clock::ticks;
  ASSERT_EQ(S_OK, s.ResetDevice());
  EXPECT_EQ(640u, s.m_BackBufferDesc.Width);
  EXPECT_EQ(200u, s.m_BackBufferDesc.Height);
  EXPECT_EQ(desc, s.m_szDeviceDesc);
  EXPECT_EQ(flags, s.m_dwBehaviorFlags);
  EXPECT_EQ(ticks, Clock::ticks) << "a reset leaves the frame clock alone";
}

TEST_F(ShellTest, FailedResetLeavesVolatileObjectsReleased) {
  TestShell& s = CreatedShell();
  // One queued result fails one Reset. The next reset in this test finds the queue used up and
  // succeeds.
  Device()->resetResults = {D3DERR_INVALIDCALL};
  EXPECT_EQ(D3DERR_INVALIDCALL, s.ResetDevice());
  EXPECT_FALSE(s.m_bVolatileObjectsReady);
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "device.Reset -> 0x8876086c"}), log);
  log.clear();
  // The flag is clear, so the next reset does not release again.
  ASSERT_EQ(S_OK, s.ResetDevice());
  EXPECT_EQ((Log{"device.Reset", "RestoreVolatileObjects"}), log);

  log.clear();
  // The device reset itself succeeds here and the hook after it fails. ReleaseVolatileObjects then
  // runs a second time to clear away a half-finished restore, so that hook has to cope with
  // objects that were never created.
  s.results["RestoreVolatileObjects"] = {E_FAIL};
  EXPECT_EQ(E_FAIL, s.ResetDevice());
  EXPECT_EQ((Log{"ReleaseVolatileObjects", "device.Reset", "RestoreVolatileObjects", "ReleaseVolatileObjects"}), log);
  EXPECT_FALSE(s.m_bVolatileObjectsReady);
}

TEST_F(ShellTest, FailedInitDeviceObjectsOnHalFallsBackToWindowedReference) {
  TestShell& s = MakeShell();
  // A single entry fails the hook on the HAL device only; the same hook on the reference device
  // then succeeds and Create returns S_OK.
  s.results["InitDeviceObjects"] = {E_OUTOFMEMORY};
  ASSERT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));
  // DestroyDeviceObjects follows even though InitDeviceObjects failed, so it must accept partly
  // created objects. ReleaseVolatileObjects is absent because the HAL attempt never got as far as
  // restoring them. InitScene runs once, before the first device, and is not repeated for the
  // second.
  EXPECT_EQ((Log{"d3d.GetAdapterDisplayMode 0", "d3d.GetAdapterDisplayMode 0", "InitScene", "d3d.CreateDevice HAL",
                 "InitDeviceObjects", "DestroyDeviceObjects", "device.Release", "d3d.GetAdapterDisplayMode 0",
                 "d3d.CreateDevice REF", "InitDeviceObjects", "RestoreVolatileObjects"}),
            log);
  EXPECT_EQ((std::vector<std::string>{"Not enough memory." + kRefLine}), Boxes());
  EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), prism::test::MessageBoxes()[0].type & MB_ICONMASK);
  EXPECT_EQ(D3DDEVTYPE_REF, s.m_Choice.CurrentDeviceType());
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_STREQ("REF (simulated pure hw vp)", s.m_szDeviceDesc);
  // The first entry is the abandoned HAL device; a count of zero shows that the fall-back did not
  // leave a reference behind.
  EXPECT_EQ(0u, d3d.devices[0]->refCount);
}

TEST_F(ShellTest, OutOfVideoMemoryOnHalEndsWindowedOnReference) {
  TestShell& s = MakeShell();
  // With these caps the reference device gets software vertex processing, which is why the text
  // below is "REF (sw vp)" and not the simulated pure hardware form.
  d3d.adapters[0].caps[D3DDEVTYPE_REF] = fake::SoftwareCaps(D3DDEVTYPE_REF);
  d3d.createResults = {D3DERR_OUTOFVIDEOMEMORY};
  ASSERT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));
  ASSERT_EQ(1u, prism::test::MessageBoxes().size());
  EXPECT_EQ("Not enough video memory." + kRefLine, prism::test::MessageBoxes()[0].text);
  // The fake records attempts, not successes: the refused HAL creation is entry 0 and the
  // reference device is entry 1.
  EXPECT_EQ(2u, d3d.creations.size());
  EXPECT_EQ(D3DDEVTYPE_REF, d3d.creations[1].type);
  EXPECT_EQ(TRUE, d3d.creations[1].params.Windowed);
  EXPECT_STREQ("REF (sw vp)", s.m_szDeviceDesc);
  EXPECT_TRUE(s.m_bRunning);
}

TEST_F(ShellTest, FailedRestoreReleasesThenDestroysAndFallsBack) {
  TestShell& s = MakeShell();
  // Two entries, one for each device, so the reference device fails in the same way as the HAL
  // device.
  s.results["RestoreVolatileObjects"] = {E_FAIL, E_FAIL};
  EXPECT_EQ(E_FAIL, s.Create(GetModuleHandleA(nullptr)));
  // Each device goes through the full unwinding before the next step: release volatile objects,
  // destroy device objects, release the device. Only after the second failure do the Direct3D
  // object and the scene go as well.
  Log expected = {"d3d.GetAdapterDisplayMode 0", "d3d.GetAdapterDisplayMode 0", "InitScene", "d3d.CreateDevice HAL",
                  "InitDeviceObjects", "RestoreVolatileObjects", "ReleaseVolatileObjects", "DestroyDeviceObjects",
                  "device.Release", "d3d.GetAdapterDisplayMode 0", "d3d.CreateDevice REF", "InitDeviceObjects",
                  "RestoreVolatileObjects", "ReleaseVolatileObjects", "DestroyDeviceObjects", "device.Release",
                  "d3d.Release", "ShutdownScene"};
  EXPECT_EQ(expected, log) << "the reference device's failure is returned; there is no second fall-back";
  // The first box announces the switch to the reference device, the second is the fatal report
  // that ends the application.
  ASSERT_EQ(2u, prism::test::MessageBoxes().size());
  EXPECT_EQ("Generic application error. Enable\ndebug output for detailed information." + kRefLine, Boxes()[0]);
  EXPECT_EQ("Generic application error. Enable\ndebug output for detailed information.\n\nThis sample will now exit.",
            Boxes()[1]);
}

TEST_F(ShellTest, NoFallBackWithoutAWindowedReferenceCombination) {
  // With no reference caps there is no combination to switch to, so the HAL error comes back from
  // Create unchanged after a single creation attempt.
  d3d.adapters[0].caps.erase(D3DDEVTYPE_REF);
  TestShell& s = MakeShell();
  d3d.createResults = {D3DERR_NOTAVAILABLE};
  EXPECT_EQ(D3DERR_NOTAVAILABLE, s.Create(GetModuleHandleA(nullptr)));
  EXPECT_EQ(1u, d3d.creations.size());
  EXPECT_EQ(1u, prism::test::MessageBoxes().size()) << "only the fatal report";
}

TEST_F(ShellTest, LeakedReferenceAtCloseIsFatal) {
  TestShell& s = CreatedShell();
  // The shell's own release now brings the count down to 1 instead of 0, and that non-zero result
  // is what triggers the fatal report.
  Device()->AddRef();  // something still holds the device
  s.CloseDevice();
  EXPECT_EQ((std::vector<std::string>{"A D3D object has a non-zero reference\ncount (meaning things were not "
                                      "properly\ncleaned up).\n\nThis sample will now exit."}),
            Boxes());
  EXPECT_EQ(nullptr, s.m_hAppWnd) << "the fatal report closed the application";
  EXPECT_EQ(1u, Device()->refCount);
}

TEST_F(ShellTest, ReducedReferenceDeviceWarnsBeforeCreation) {
  d3d.adapters[0].caps.erase(D3DDEVTYPE_HAL);
  // The HAL entry is gone, so the reference device is the first choice and not a fall-back. The
  // null-reference cap on it is what brings up the warning.
  d3d.adapters[0].caps[D3DDEVTYPE_REF].PrimitiveMiscCaps = D3DPMISCCAPS_NULLREFERENCE;
  TestShell& s = MakeShell();
  ASSERT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));
  ASSERT_EQ(1u, prism::test::MessageBoxes().size());
  EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), prism::test::MessageBoxes()[0].type & MB_ICONMASK);
  // A find result of 0 means that the box starts with this sentence; the rest of its text is left
  // open here.
  EXPECT_EQ(0u, prism::test::MessageBoxes()[0].text.find("Warning: Nothing will be rendered.\n"));
  EXPECT_EQ(1u, d3d.creations.size()) << "creation goes on regardless";
}

TEST_F(ShellTest, DeviceTextForHalAndReferenceAndEveryVertexProcessing) {
  // HAL texts end with the adapter name and REF texts do not. "Simulated" appears for each REF row
  // except software processing. The last row uses a value outside the listed types, for which the
  // parenthesised part is dropped altogether.
  const struct {
    D3DDEVTYPE type;
    VertexProcessingType vp;
    const char* text;
  } cases[] = {
      {D3DDEVTYPE_HAL, PURE_HARDWARE_VP, "HAL (pure hw vp): Fake Adapter"},
      {D3DDEVTYPE_HAL, HARDWARE_VP, "HAL (hw vp): Fake Adapter"},
      {D3DDEVTYPE_HAL, MIXED_VP, "HAL (mixed vp): Fake Adapter"},
      {D3DDEVTYPE_HAL, SOFTWARE_VP, "HAL (sw vp): Fake Adapter"},
      {D3DDEVTYPE_REF, PURE_HARDWARE_VP, "REF (simulated pure hw vp)"},
      {D3DDEVTYPE_REF, HARDWARE_VP, "REF (simulated hw vp)"},
      {D3DDEVTYPE_REF, MIXED_VP, "REF (simulated mixed vp)"},
      {D3DDEVTYPE_REF, SOFTWARE_VP, "REF (sw vp)"},
      {D3DDEVTYPE_HAL, static_cast<VertexProcessingType>(9), "HAL: Fake Adapter"},
  };
  TestShell& s = CreatedShell();
  AdapterInfo* adapter = s.m_Choice.CurrentAdapter();
  for (const auto& c : cases) {
    DeviceInfo* device = nullptr;
    for (UINT i = 0; i < adapter->Devices->Size(); ++i) {
      DeviceInfo* d = static_cast<DeviceInfo*>(adapter->Devices->ItemAt(i));
      // There is no break, so the last device of the wanted type would win if the adapter listed
      // several.
      if (d->DeviceType == c.type) device = d;
    }
    ASSERT_NE(nullptr, device);
    // The old device is closed before the choice changes, and OpenDevice then builds the new one
    // from the edited choice. The combination must come from the same device entry, or type and
    // formats would not belong together.
    s.CloseDevice();
    s.m_Choice.Windowed.Device = device;
    s.m_Choice.Windowed.Combo = static_cast<DeviceCombo*>(device->Combos->ItemAt(0));
    s.m_Choice.Windowed.VertexProcessing = c.vp;
    ASSERT_EQ(S_OK, s.OpenDevice());
    EXPECT_STREQ(c.text, s.m_szDeviceDesc);
  }
}

TEST_F(ShellTest, LongAdapterDescriptionIsCutTo89Characters) {
  std::string longName(300, 'x');
  // The odd character sits far beyond the cut, so it would show up if the text were taken from the
  // wrong part of the name.
  longName[150] = 'y';
  d3d.adapters[0] = fake::StandardAdapter(longName.c_str());
  TestShell& s = CreatedShell();
  std::string desc = s.m_szDeviceDesc;
  EXPECT_EQ(89u, desc.size());
  // The prefix "HAL (pure hw vp): " is 18 characters long, which leaves 89 - 18 = 71 characters of
  // the name.
  EXPECT_EQ("HAL (pure hw vp): " + std::string(89 - 18, 'x'), desc);
}

// Walks lead bytes 0x81-0x9F and 0xE0-0xFC, as a double-byte code page has them.
BOOL WINAPI ShiftJisLead(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

TEST(AppendWithoutSplittingTest, NeverSplitsADoubleByteCharacter) {
  // The room counts bytes to append, without the terminator. In the fourth row the first pair uses
  // 2 of the 3 bytes and the second pair would need 4, so one whole character is kept and a byte
  // of room stays unused.
  const struct {
    const char* src;
    int room;
    const char* expected;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab\x82\xa0", 3, "ab"},            // the lead byte would be the last byte that fits
      {"ab\x82\xa0", 4, "ab\x82\xa0"},
      {"\x82\xa0\x82\xa0x", 3, "\x82\xa0"},
      {"a\x82", 5, "a"},                  // a lead byte without its trail byte
      {"abc", 0, ""},
      {"abc", 10, "abc"},
  };
  for (const auto& c : cases) {
    // The leading "<" shows that the function appends to what is there and does not overwrite it;
    // it does not count against the room.
    char dst[32] = "<";
    AppendWithoutSplitting(dst, c.src, c.room, ShiftJisLead);
    EXPECT_EQ(std::string("<") + c.expected, dst) << "room " << c.room;
  }
}

}  // namespace
}  // namespace shell_test
