// F2 through the shell: the dialog opens in a window over the application,
// OK re-creates the device from the edited settings, Cancel changes nothing.
#include <gtest/gtest.h>

#include "dialog/settings_harness.h"
#include "dialog/tree_builder.h"
#include "shell/shell_fixture.h"

namespace {

using shell_test::ShellTest;

// Drives the shell's settings command and lets a dialog hook play the user while the dialog is
// open. The fixture does this from fullscreen and records the mode, the dialog's parent and the
// creation count in members, which the tests compare once the dialog has closed. The hook has to
// be in place before the command is sent, because SendMessageA returns only after the window has
// handled it. The last test starts windowed instead and sends the command itself.
class ShellDialogTest : public ShellTest {
 protected:
  // Starts fullscreen, then runs F2's command with `act` driving the dialog.
  void RunFromFullscreen(std::function<bool(HWND)> act) {
    TestShell& s = CreatedShell();
    ASSERT_EQ(S_OK, s.SwitchWindowMode());
    ASSERT_FALSE(s.m_bWindowedMode);
    // Counted after the switch to fullscreen, so a later difference comes from the command alone.
    creationsBefore = d3d.creations.size();
    prism::test::SetDialogHook([&, act](HWND dialog) {
      windowedWhileOpen = shell->m_bWindowedMode;
      ownerOfDialog = GetParent(dialog);
      return act(dialog);
    });
    SendMessageA(s.m_hAppWnd, WM_COMMAND, 40002, 0);
    // Cleared because the hook holds act, whose captures may refer to locals of the calling test.
    prism::test::SetDialogHook(nullptr);
  }
  size_t creationsBefore = 0;
  bool windowedWhileOpen = false;
  HWND ownerOfDialog = nullptr;
};

TEST_F(ShellDialogTest, F2InFullscreenOpensWindowedAndOkWithFullscreenGoesBackThroughOpenDevice) {
  RunFromFullscreen([](HWND dialog) {
    // Works in steps over repeated calls: a call that finds the box clear clicks it, a call that
    // finds it checked presses OK.
    if (IsDlgButtonChecked(dialog, IDC_FULLSCREEN)) return prism::test::UserClickButton(dialog, IDOK);
    return prism::test::UserClickButton(dialog, IDC_FULLSCREEN);
  });
  TestShell& s = *shell;
  EXPECT_TRUE(windowedWhileOpen);
  EXPECT_EQ(s.m_hAppWnd, ownerOfDialog);
  EXPECT_FALSE(s.m_bWindowedMode);
  EXPECT_FALSE(s.m_Choice.IsWindowed);
  // Has to hold before back() is read: it proves the list isn't empty and its last entry is new.
  ASSERT_GT(d3d.creations.size(), creationsBefore);
  EXPECT_FALSE(d3d.creations.back().params.Windowed);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(ShellDialogTest, CancelAfterTheSwitchStaysWindowedWithTheChoiceUnchanged) {
  D3DDeviceChoice before{};
  RunFromFullscreen([&](HWND dialog) {
    // Copied while the dialog is open, so it holds the choice as the command's own switch to
    // windowed left it.
    before = shell->m_Choice;
    prism::test::UserClickButton(dialog, IDC_FULLSCREEN);  // edits the dialog's copy only
    return prism::test::UserClickButton(dialog, IDCANCEL);
  });
  TestShell& s = *shell;
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_TRUE(dialog_test::SameChoice(before, s.m_Choice));
  EXPECT_TRUE(s.m_Choice.IsWindowed);
  EXPECT_EQ(creationsBefore, d3d.creations.size()) << "the switch to windowed is a reset, Cancel creates nothing";
}

TEST_F(ShellDialogTest, OkUntouchedRecreatesTheDeviceWithTheSameSettings) {
  TestShell& s = CreatedShell();
  D3DDeviceChoice before = s.m_Choice;
  size_t creations = d3d.creations.size();
  prism::test::SetDialogHook([](HWND) {
    prism::test::InjectKeyPress(VK_RETURN);  // Enter: the default button
    return true;
  });
  SendMessageA(s.m_hAppWnd, WM_COMMAND, 40002, 0);
  prism::test::SetDialogHook(nullptr);
  EXPECT_TRUE(dialog_test::SameChoice(before, s.m_Choice));
  // Exactly one more creation although no setting changed: OK takes no short cut when the choice
  // is the same.
  EXPECT_EQ(creations + 1, d3d.creations.size());
  EXPECT_TRUE(d3d.creations.back().params.Windowed);
}

}  // namespace
