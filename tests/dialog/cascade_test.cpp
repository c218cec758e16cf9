// The settings dialog's opening and change cascade over hand-built trees: the order
// of handled notifications, what every control offers, what the edited record holds.
#include <gtest/gtest.h>

#include "dialog/settings_harness.h"
#include "dialog/tree_builder.h"

using namespace dialog_test;
using Texts = std::vector<std::string>;

// Tests reach the combo-box operations of the dialog through this friend.
struct SettingsDialogProbe {
  // Each forwarder takes the dialog by reference and a control id, so a test can call the
  // operation on a dialog that is open at that moment.
  static void AddItem(CDeviceSettingsDialog& d, int id, void* data, const char* text) { d.AddItem(id, data, text); }
  static void SelectByData(CDeviceSettingsDialog& d, int id, void* data) { d.SelectByData(id, data); }
  static bool HasItemText(CDeviceSettingsDialog& d, int id, const char* text) { return d.HasItemText(id, text); }
};

namespace {

// The refresh rate of 0 is what the windowed tests see as "Default Rate" with item data 0.
constexpr D3DDISPLAYMODE kDesktop{1280, 1024, 0, D3DFMT_X8R8G8B8};

// Adapter A: HAL with windowed and fullscreen combos over three adapter formats,
// REF with one of each. Adapter B: HAL with both kinds, REF fullscreen only.
class CascadeTest : public ::testing::Test {
 protected:
  // The window system is reset here and again in TearDown, so a test neither inherits state from
  // the one before nor leaves any behind. The order of the AddCombo calls matters: the expected
  // format lists follow it.
  void SetUp() override {
    prism::test::ResetWindowSystem();
    tree.enumerator.UsesDepthBuffer = true;
    // The 800 x 600 rates are given as 85, 60, 75, while the fullscreen test expects 60, 75, 85.
    // R5G6B5 has no 1024 x 768 mode, which the resolution fallback test depends on.
    a = tree.AddAdapter(0, "Fake Adapter A",
                        {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_X8R8G8B8},
                         {800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8},
                         {1024, 768, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 0, D3DFMT_X8R8G8B8},
                         {640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_R5G6B5}});
    aHal = tree.AddDevice(a, D3DDEVTYPE_HAL);
    ComboFields windowed;
    aHalWindowed = tree.AddCombo(aHal, windowed);
    ComboFields windowedAlpha;
    windowedAlpha.backBufferFormat = D3DFMT_A8R8G8B8;
    // Applies to this combo alone: with D16 chosen, NONMASKABLE must vanish from the multisample
    // list.
    windowedAlpha.conflicts = {{D3DFMT_D16, D3DMULTISAMPLE_NONMASKABLE}};
    aHalWindowedAlpha = tree.AddCombo(aHal, windowedAlpha);
    ComboFields full565;
    full565.adapterFormat = full565.backBufferFormat = D3DFMT_R5G6B5;
    full565.windowed = false;
    aHal565 = tree.AddCombo(aHal, full565);
    ComboFields windowed10;
    windowed10.adapterFormat = windowed10.backBufferFormat = D3DFMT_A2R10G10B10;
    // No pointer is kept because no test compares against this combo. It is there to put
    // A2R10G10B10 in the fullscreen format list although it is a windowed combo.
    tree.AddCombo(aHal, windowed10);
    ComboFields full;
    full.windowed = false;
    aHalFull = tree.AddCombo(aHal, full);
    aRef = tree.AddDevice(a, D3DDEVTYPE_REF);
    aRefWindowed = tree.AddCombo(aRef, windowed);
    tree.AddCombo(aRef, full);

    b = tree.AddAdapter(1, "Fake Adapter B", {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}});
    bHal = tree.AddDevice(b, D3DDEVTYPE_HAL);
    bHalWindowed = tree.AddCombo(bHal, windowed);
    tree.AddCombo(bHal, full);
    bRef = tree.AddDevice(b, D3DDEVTYPE_REF);
    // B's REF device gets no windowed combo, so choosing it has to push the dialog into
    // fullscreen.
    tree.AddCombo(bRef, full);

    // Both halves are filled whichever mode is active, so a test can switch modes and check that
    // the other half comes back.
    choice.IsWindowed = true;
    choice.Windowed = HalfOn(a, aHal, aHalWindowed, kDesktop);
    // D16, SOFTWARE_VP and INTERVAL_ONE are each the second entry of their list. Finding them
    // selected shows that the stored value was used and not just the first item.
    choice.Windowed.DepthStencilFormat = D3DFMT_D16;
    choice.Windowed.VertexProcessing = SOFTWARE_VP;
    choice.Windowed.PresentInterval = D3DPRESENT_INTERVAL_ONE;
    choice.Fullscreen = HalfOn(a, aHal, aHalFull, {800, 600, 75, D3DFMT_X8R8G8B8});
    // NONMASKABLE offers four quality levels here, 0 to 3, so 2 is in range and is neither the
    // first nor the last.
    choice.Fullscreen.MultisampleType = D3DMULTISAMPLE_NONMASKABLE;
    choice.Fullscreen.MultisampleQuality = 2;
  }
  void TearDown() override { prism::test::ResetWindowSystem(); }

  // Differs from choice only in the mode flag; both halves are copied unchanged.
  D3DDeviceChoice FullscreenChoice() const {
    D3DDeviceChoice c = choice;
    c.IsWindowed = false;
    return c;
  }
  // Opens on `c`, runs `act` once after the opening cascade and inspects after it settles.
  SettingsRun Run(const D3DDeviceChoice& c, std::function<void(HWND)> act, std::function<void(HWND)> inspect,
                  bool ok = true) {
    // Counts the hook's calls. With an act, the first call performs it and returns with the dialog
    // still open, and the next call inspects and clicks the closing button. Without an act, the
    // first call already inspects and closes.
    int calls = 0;
    return RunSettings(&tree.enumerator, c, [&](HWND dialog, SettingsRun&) {
      if (calls++ == 0 && act) {
        act(dialog);
        return true;
      }
      if (inspect) inspect(dialog);
      prism::test::UserClickButton(dialog, ok ? IDOK : IDCANCEL);
      return true;
    });
  }

  // The pointers below refer to nodes added to this tree, and tests compare them by address to
  // tell which adapter, device or combo the dialog chose.
  TreeBuilder tree;
  AdapterInfo *a = nullptr, *b = nullptr;
  DeviceInfo *aHal = nullptr, *aRef = nullptr, *bHal = nullptr, *bRef = nullptr;
  DeviceCombo *aHalWindowed = nullptr, *aHalWindowedAlpha = nullptr, *aHal565 = nullptr, *aHalFull = nullptr,
              *aRefWindowed = nullptr, *bHalWindowed = nullptr;
  D3DDeviceChoice choice{};
};

// Pins the full state after an untouched windowed opening: list contents, selections, item data,
// enabled flags and the order of notifications.
TEST_F(CascadeTest, OpeningOnWindowedChoiceFillsEveryControlInOrder) {
  SettingsRun run = Run(choice, nullptr, [&](HWND d) {
    EXPECT_EQ((Texts{"Fake Adapter A", "Fake Adapter B"}), ReadCombo(d, 1002).texts);
    EXPECT_EQ(0, ReadCombo(d, 1002).selection);
    // The item data of the adapter list is the AdapterInfo pointer itself.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(a), ReadCombo(d, 1002).data[0]);
    EXPECT_EQ((Texts{"D3DDEVTYPE_HAL", "D3DDEVTYPE_REF"}), ReadCombo(d, 1000).texts);
    EXPECT_EQ("D3DDEVTYPE_HAL", ReadCombo(d, 1000).Selected());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 1016));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, 1018));
    // A's HAL has combos of both kinds, so neither mode button is disabled.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1016)) && IsWindowEnabled(GetDlgItem(d, 1018)));
    // The display mode is the desktop's: one disabled item each.
    struct { int id; const char* text; LONG_PTR data; } single[] = {
        {1003, "D3DFMT_X8R8G8B8", D3DFMT_X8R8G8B8}, {1004, "1280 by 1024", MAKELONG(1280, 1024)}, {1006, "Default Rate", 0}};
    for (const auto& s : single) {
      ComboView v = ReadCombo(d, s.id);
      EXPECT_EQ(Texts{s.text}, v.texts) << s.id;
      EXPECT_EQ(s.data, v.data[0]) << s.id;
      EXPECT_EQ(0, v.selection) << s.id;
      EXPECT_FALSE(v.enabled) << s.id;
    }
    // Only the windowed X8R8G8B8 combos of A's HAL contribute here. The R5G6B5 and A2R10G10B10
    // back buffers belong to other adapter formats.
    EXPECT_EQ((Texts{"D3DFMT_X8R8G8B8", "D3DFMT_A8R8G8B8"}), ReadCombo(d, 1007).texts);
    EXPECT_EQ("D3DFMT_X8R8G8B8", ReadCombo(d, 1007).Selected());
    EXPECT_EQ((Texts{"D3DFMT_D24S8", "D3DFMT_D16"}), ReadCombo(d, 1008).texts);
    EXPECT_EQ("D3DFMT_D16", ReadCombo(d, 1008).Selected());
    EXPECT_EQ((Texts{"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_NONMASKABLE"}), ReadCombo(d, 1005).texts);
    EXPECT_EQ("D3DMULTISAMPLE_NONE", ReadCombo(d, 1005).Selected());
    // The type NONE has a single quality level, so "0" is the whole list.
    EXPECT_EQ(Texts{"0"}, ReadCombo(d, 1011).texts);
    EXPECT_EQ((Texts{"HARDWARE_VP", "SOFTWARE_VP"}), ReadCombo(d, 1009).texts);
    EXPECT_EQ("SOFTWARE_VP", ReadCombo(d, 1009).Selected());
    EXPECT_EQ((Texts{"D3DPRESENT_INTERVAL_IMMEDIATE", "D3DPRESENT_INTERVAL_ONE"}), ReadCombo(d, 1010).texts);
    EXPECT_EQ("D3DPRESENT_INTERVAL_ONE", ReadCombo(d, 1010).Selected());
    EXPECT_EQ(static_cast<LONG_PTR>(D3DPRESENT_INTERVAL_ONE), ReadCombo(d, 1010).data[1]);
  });
  // The last notification comes from the closing click on OK, so it is cut off to leave the
  // opening cascade alone.
  std::vector<int> opening(run.notifications.begin(), run.notifications.end() - 1);
  EXPECT_EQ((std::vector<int>{1002, 1000, 1003, 1004, 1006, 1007, 1008, 1009, 1010, 1005, 1011}), opening);
  EXPECT_EQ(IDOK, run.answer);
}

// Opens on the fullscreen half, where the three mode lists come from the adapter's modes instead
// of the desktop's.
TEST_F(CascadeTest, OpeningOnFullscreenChoiceFillsEveryControlInOrder) {
  SettingsRun run = Run(FullscreenChoice(), nullptr, [&](HWND d) {
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 1018));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, 1016));
    // Every distinct adapter format of the device, windowed combos included, in combo order.
    ComboView formats = ReadCombo(d, 1003);
    EXPECT_EQ((Texts{"D3DFMT_X8R8G8B8", "D3DFMT_R5G6B5", "D3DFMT_A2R10G10B10"}), formats.texts);
    EXPECT_EQ("D3DFMT_X8R8G8B8", formats.Selected());
    EXPECT_TRUE(formats.enabled);
    // Each size once; the rates of the chosen size ascending.
    ComboView sizes = ReadCombo(d, 1004);
    EXPECT_EQ((Texts{"640 by 480", "800 by 600", "1024 by 768", "1280 by 1024"}), sizes.texts);
    EXPECT_EQ("800 by 600", sizes.Selected());
    EXPECT_EQ(MAKELONG(800, 600), sizes.data[1]);
    EXPECT_TRUE(sizes.enabled);
    ComboView rates = ReadCombo(d, 1006);
    EXPECT_EQ((Texts{"60 Hz", "75 Hz", "85 Hz"}), rates.texts);
    EXPECT_EQ("75 Hz", rates.Selected());
    EXPECT_TRUE(rates.enabled);
    // The A8R8G8B8 back buffer exists only in a windowed combo, so it is not offered here.
    EXPECT_EQ(Texts{"D3DFMT_X8R8G8B8"}, ReadCombo(d, 1007).texts);
    EXPECT_EQ("D3DFMT_D24S8", ReadCombo(d, 1008).Selected());
    EXPECT_EQ("D3DMULTISAMPLE_NONMASKABLE", ReadCombo(d, 1005).Selected());
    // Four levels appear as the indices 0 to 3, and the stored quality 2 is found among them.
    EXPECT_EQ((Texts{"0", "1", "2", "3"}), ReadCombo(d, 1011).texts);
    EXPECT_EQ("2", ReadCombo(d, 1011).Selected());
    EXPECT_EQ("HARDWARE_VP", ReadCombo(d, 1009).Selected());
    EXPECT_EQ("D3DPRESENT_INTERVAL_IMMEDIATE", ReadCombo(d, 1010).Selected());
  });
  std::vector<int> opening(run.notifications.begin(), run.notifications.end() - 1);
  // The controls are the same as in the windowed opening, but 1007 is handled before 1006 here,
  // whereas windowed handles 1006 first.
  EXPECT_EQ((std::vector<int>{1002, 1000, 1003, 1004, 1007, 1006, 1008, 1009, 1010, 1005, 1011}), opening);
}

// Opening refills the lists and selects in them again, so this checks that the refill alone
// changes no stored value. Values such as D16, 75 Hz and quality 2 would be lost if a list fell
// back to its first entry.
TEST_F(CascadeTest, OkUntouchedGivesBackAnEqualChoice) {
  for (const D3DDeviceChoice& c : {choice, FullscreenChoice()}) {
    SettingsRun run = Run(c, nullptr, nullptr);
    EXPECT_EQ(IDOK, run.answer);
    EXPECT_TRUE(SameChoice(c, run.edited)) << "windowed=" << c.IsWindowed;
  }
}

// Builds the dialog directly on the fixture's choice, because the point is what happens to the
// very object passed in.
TEST_F(CascadeTest, CancelAnswersIdcancelWithoutTouchingTheChoicePassedIn) {
  D3DDeviceChoice original = choice;
  CDeviceSettingsDialog dialog(&tree.enumerator, &choice);
  int calls = 0;
  prism::test::SetDialogHook([&](HWND d) {
    // Switching to fullscreen first makes sure there is an edit for Cancel to discard; without it
    // the comparison would prove nothing.
    if (calls++ == 0) return prism::test::UserClickButton(d, 1018);  // the handlers edit their copy
    return prism::test::UserClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, dialog.ShowModal(nullptr));
  // The hook captures locals by reference, so it is removed before they go out of scope.
  prism::test::SetDialogHook(nullptr);
  EXPECT_TRUE(SameChoice(original, choice));
}

TEST_F(CascadeTest, WindowedListsHoldTheDesktopModeWhateverAdapterOrDevice) {
  // Index 1 moves to adapter B and index 0 picks A again. B's own modes stop at 1024 x 768, yet
  // its windowed list must still show the desktop's 1280 x 1024.
  for (int adapter : {1, 0}) {
    SettingsRun run = Run(choice, [&](HWND d) { prism::test::UserSelectItem(d, 1002, adapter); },
                          [&](HWND d) {
                            EXPECT_EQ(Texts{"1280 by 1024"}, ReadCombo(d, 1004).texts);
                            EXPECT_EQ(Texts{"Default Rate"}, ReadCombo(d, 1006).texts);
                            EXPECT_FALSE(ReadCombo(d, 1003).enabled);
                          });
    EXPECT_TRUE(run.edited.IsWindowed);
    EXPECT_EQ(adapter ? b : a, run.edited.Windowed.Adapter);
    // A combo belongs to one device, so changing the adapter must also replace the stored combo
    // with one of the new device's own.
    EXPECT_EQ(adapter ? bHalWindowed : aHalWindowed, run.edited.Windowed.Combo);
  }
  // Item 1 of the device list is REF. The same rule holds one level down: device and combo both
  // move to REF's nodes.
  SettingsRun ref = Run(choice, [&](HWND d) { prism::test::UserSelectItem(d, 1000, 1); },
                        [&](HWND d) { EXPECT_EQ(Texts{"D3DFMT_X8R8G8B8"}, ReadCombo(d, 1003).texts); });
  EXPECT_EQ(aRef, ref.edited.Windowed.Device);
  EXPECT_EQ(aRefWindowed, ref.edited.Windowed.Combo);
}

// The stored fullscreen half, 800 x 600 at 75 Hz, must reappear after the click instead of
// defaults or values carried over from the windowed half.
TEST_F(CascadeTest, SwitchingToFullscreenEnablesTheModeListsAndRestoresTheFullscreenHalf) {
  SettingsRun run = Run(choice, [&](HWND d) { EXPECT_TRUE(prism::test::UserClickButton(d, 1018)); },
                        [&](HWND d) {
                          for (int id : {1003, 1004, 1006}) EXPECT_TRUE(ReadCombo(d, id).enabled) << id;
                          EXPECT_EQ((Texts{"D3DFMT_X8R8G8B8", "D3DFMT_R5G6B5", "D3DFMT_A2R10G10B10"}),
                                    ReadCombo(d, 1003).texts);
                          EXPECT_EQ("800 by 600", ReadCombo(d, 1004).Selected());
                          EXPECT_EQ("75 Hz", ReadCombo(d, 1006).Selected());
                        });
  EXPECT_FALSE(run.edited.IsWindowed);
  // Comparing the whole choice also catches a switch that damaged a field no list above checks.
  EXPECT_TRUE(SameChoice(FullscreenChoice(), run.edited));
}

TEST_F(CascadeTest, AResolutionMissingInTheNewFormatFallsBackToItsSmallest) {
  D3DDeviceChoice c = FullscreenChoice();
  // This size exists in X8R8G8B8 only, so changing to R5G6B5, item 1 of the format list, leaves it
  // without a match.
  c.Fullscreen.DisplayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  SettingsRun run = Run(c, [&](HWND d) { prism::test::UserSelectItem(d, 1003, 1); },
                        [&](HWND d) {
                          EXPECT_EQ((Texts{"640 by 480", "800 by 600"}), ReadCombo(d, 1004).texts);
                          EXPECT_EQ("640 by 480", ReadCombo(d, 1004).Selected());
                          EXPECT_EQ(Texts{"D3DFMT_R5G6B5"}, ReadCombo(d, 1007).texts);
                        });
  // The record must follow the fallback as a whole: size, rate and format all come from the first
  // R5G6B5 mode, not just the text shown.
  EXPECT_TRUE(SameMode(D3DDISPLAYMODE{640, 480, 60, D3DFMT_R5G6B5}, run.edited.Fullscreen.DisplayMode));
  EXPECT_EQ(aHal565, run.edited.Fullscreen.Combo);
}

TEST_F(CascadeTest, AMultisampleTypeConflictingWithTheDepthFormatIsNotOffered) {
  D3DDeviceChoice c = choice;
  c.Windowed.Combo = aHalWindowedAlpha;  // D16 conflicts with NONMASKABLE there
  c.Windowed.MultisampleType = D3DMULTISAMPLE_NONMASKABLE;
  // Holds the multisample list twice: before the depth format changes and after.
  std::vector<Texts> seen;
  SettingsRun run = Run(
      c,
      [&](HWND d) {
        seen.push_back(ReadCombo(d, 1005).texts);
        // The stored NONMASKABLE is filtered out by the D16 conflict, so the selection has already
        // dropped to NONE on opening.
        EXPECT_EQ("D3DMULTISAMPLE_NONE", ReadCombo(d, 1005).Selected());
        prism::test::UserSelectItem(d, 1008, 0);  // D24S8: no conflict
      },
      [&](HWND d) { seen.push_back(ReadCombo(d, 1005).texts); });
  EXPECT_EQ((std::vector<Texts>{{"D3DMULTISAMPLE_NONE"}, {"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_NONMASKABLE"}}), seen);
  // D24S8 brings NONMASKABLE back to the list, but the earlier fallback has replaced the stored
  // type, so NONE stays selected.
  EXPECT_EQ(D3DMULTISAMPLE_NONE, run.edited.Windowed.MultisampleType);
  EXPECT_EQ(D3DFMT_D24S8, run.edited.Windowed.DepthStencilFormat);
}

TEST_F(CascadeTest, QualityFallsBackToZeroWhenTheStoredOneIsNotOffered) {
  // One level shows "0"; going back to four levels keeps the fallen-back 0.
  std::vector<std::string> selected;
  int step = 0;
  SettingsRun run = RunSettings(&tree.enumerator, FullscreenChoice(), [&](HWND d, SettingsRun&) {
    // Records the selected quality and the list length as one string: "2/4" means quality 2 chosen
    // out of four levels.
    selected.push_back(ReadCombo(d, 1011).Selected() + "/" + std::to_string(ReadCombo(d, 1011).texts.size()));
    switch (step++) {
      // Item 0 is NONE with one level and item 1 is NONMASKABLE with four. Each step returns with
      // the dialog open, so the next call sees the settled result; the third call clicks OK.
      case 0: return prism::test::UserSelectItem(d, 1005, 0);
      case 1: return prism::test::UserSelectItem(d, 1005, 1);
    }
    return prism::test::UserClickButton(d, IDOK);
  });
  EXPECT_EQ((std::vector<std::string>{"2/4", "0/1", "0/4"}), selected);
  EXPECT_EQ(0u, run.edited.Fullscreen.MultisampleQuality);

  D3DDeviceChoice beyond = FullscreenChoice();
  // Level 7 lies outside the offered 0 to 3, so this covers the fallback on opening, without a
  // user action.
  beyond.Fullscreen.MultisampleQuality = 7;
  SettingsRun fallback = Run(beyond, nullptr, [&](HWND d) { EXPECT_EQ("0", ReadCombo(d, 1011).Selected()); });
  EXPECT_EQ(0u, fallback.edited.Fullscreen.MultisampleQuality);
}

TEST_F(CascadeTest, WithoutDepthBufferTheListShowsNotUsedAndKeepsTheFormat) {
  // Set before the dialog is built, so the opening cascade already runs without a depth buffer.
  tree.enumerator.UsesDepthBuffer = false;
  SettingsRun run = Run(choice, nullptr, [&](HWND d) {
    ComboView v = ReadCombo(d, 1008);
    EXPECT_EQ(Texts{"(not used)"}, v.texts);
    EXPECT_EQ(0, v.data[0]);
    EXPECT_EQ(0, v.selection);
    EXPECT_FALSE(v.enabled);
    // Only the first entry is compared, so the list may hold further types.
    EXPECT_EQ(Texts{"D3DMULTISAMPLE_NONE"}, Texts{ReadCombo(d, 1005).texts[0]});
  });
  // The placeholder's item data is 0. It must not be written to the record, or the stored D16
  // would be lost.
  EXPECT_EQ(D3DFMT_D16, run.edited.Windowed.DepthStencilFormat);
}

TEST_F(CascadeTest, ADeviceWithoutWindowedCombosRunsTheCascadeFullscreen) {
  SettingsRun run = Run(
      choice,
      [&](HWND d) {
        prism::test::UserSelectItem(d, 1002, 1);
      },
      nullptr, true);
  // An ASSERT, because the second run starts from this result and would mean nothing if the first
  // had not reached B's HAL in windowed mode.
  ASSERT_EQ(bHalWindowed, run.edited.Windowed.Combo);
  int step = 0;
  // Continues from the record edited by the first run, whose pointers still refer to the fixture's
  // tree.
  SettingsRun toRef = RunSettings(&tree.enumerator, run.edited, [&](HWND d, SettingsRun&) {
    if (step++ == 0) return prism::test::UserSelectItem(d, 1000, 1);  // B's REF: fullscreen only
    // With no windowed combo to choose, the windowed button is disabled and the check mark moves
    // to fullscreen without the user clicking it.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1016)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1018)));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 1018));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, 1016));
    EXPECT_TRUE(ReadCombo(d, 1003).enabled);
    // Fullscreen lists B's own modes, in contrast to the desktop size that windowed mode showed.
    EXPECT_EQ((Texts{"800 by 600", "1024 by 768"}), ReadCombo(d, 1004).texts);
    return prism::test::UserClickButton(d, IDOK);
  });
  EXPECT_FALSE(toRef.edited.IsWindowed);
  EXPECT_EQ(b, toRef.edited.Fullscreen.Adapter);
  EXPECT_EQ(bRef, toRef.edited.Fullscreen.Device);
  // The combo has to change kind along with the flag; a windowed combo in the fullscreen half
  // would be inconsistent.
  EXPECT_FALSE(toRef.edited.Fullscreen.Combo->IsWindowed);
}

TEST_F(CascadeTest, UnmatchedStoredValuesContinueOnlyThroughTheFallback) {
  // Ordinal 7 matches neither adapter, which are 0 and 1, and the object's address is in no list.
  // It is a local that outlives the run using it.
  DeviceCombo stray;  // a combination of no adapter in the tree
  stray.AdapterOrdinal = 7;
  stray.DeviceType = D3DDEVTYPE_HAL;
  stray.BackBufferFormat = D3DFMT_X8R8G8B8;
  D3DDeviceChoice c = choice;
  c.Windowed.Combo = &stray;
  c.Windowed.DepthStencilFormat = D3DFMT_D32;  // in no list
  SettingsRun run = Run(c, nullptr, [&](HWND d) {
    EXPECT_EQ(0, ReadCombo(d, 1002).selection);
    EXPECT_EQ("D3DFMT_D24S8", ReadCombo(d, 1008).Selected());
  });
  std::vector<int> opening(run.notifications.begin(), run.notifications.end() - 1);
  // The same eleven notifications as in a normal windowed opening: a failed match must neither
  // break the chain nor add a second round for a control.
  EXPECT_EQ((std::vector<int>{1002, 1000, 1003, 1004, 1006, 1007, 1008, 1009, 1010, 1005, 1011}), opening);
  EXPECT_EQ(a, run.edited.Windowed.Adapter);
  // The stray pointer is gone from the record, replaced by the first windowed combo of A's HAL.
  EXPECT_EQ(aHalWindowed, run.edited.Windowed.Combo);
  EXPECT_EQ(D3DFMT_D24S8, run.edited.Windowed.DepthStencilFormat);
}

TEST_F(CascadeTest, SelectByDataWithAnUnknownValueChangesAndPostsNothing) {
  CDeviceSettingsDialog dialog(&tree.enumerator, &choice);
  prism::test::SetDialogHook([&](HWND d) {
    int before = ReadCombo(d, 1009).selection;
    // No item of the list carries this data value, so the call must leave both the selection and
    // the message queue alone.
    SettingsDialogProbe::SelectByData(dialog, 1009, reinterpret_cast<void*>(0x77));
    MSG msg;
    // The filter admits WM_COMMAND only, so other traffic does not disturb the check, and
    // PM_NOREMOVE leaves the queue as it was.
    EXPECT_FALSE(PeekMessageA(&msg, d, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    EXPECT_EQ(before, ReadCombo(d, 1009).selection);
    SettingsDialogProbe::SelectByData(dialog, 1009, reinterpret_cast<void*>(HARDWARE_VP));
    // Windows sends no CBN_SELCHANGE when a program sets the selection, so the dialog has to post
    // one itself for its handler to run. This checks that it does.
    EXPECT_TRUE(PeekMessageA(&msg, d, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    EXPECT_EQ(MAKEWPARAM(1009, CBN_SELCHANGE), msg.wParam);
    return prism::test::UserClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, dialog.ShowModal(nullptr));
  prism::test::SetDialogHook(nullptr);
}

// Fixes the limit at its edge: an item of 199 characters is found, while 200 and 260 are reported
// missing although each was just added.
TEST_F(CascadeTest, HasItemTextNeverReportsItemsOf200CharactersOrMore) {
  CDeviceSettingsDialog dialog(&tree.enumerator, &choice);
  prism::test::SetDialogHook([&](HWND) {
    for (size_t length : {199u, 200u, 260u}) {
      std::string text(length, 'x');
      // The last character differs from the rest, '9' for length 199 and '0' for 200 and 260, so
      // the texts are not plain runs of one letter.
      text.back() = static_cast<char>('0' + length % 10);
      SettingsDialogProbe::AddItem(dialog, 1010, nullptr, text.c_str());
      EXPECT_EQ(length < 200, SettingsDialogProbe::HasItemText(dialog, 1010, text.c_str())) << length;
    }
    // Ordinary items are still found after the long ones were added, and the next line shows that
    // a shared beginning is not enough for a match.
    EXPECT_TRUE(SettingsDialogProbe::HasItemText(dialog, 1010, "D3DPRESENT_INTERVAL_ONE"));
    EXPECT_FALSE(SettingsDialogProbe::HasItemText(dialog, 1010, "D3DPRESENT_INTERVAL_TWO"));
    return false;
  });
  // The answer is not checked, since this test is about the lookups made while the dialog is open.
  dialog.ShowModal(nullptr);
  prism::test::SetDialogHook(nullptr);
}

}  // namespace
