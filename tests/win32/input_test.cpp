// Keyboard input, accelerators of table 113, menu 141 and its loop, message boxes.
#include <gtest/gtest.h>

#include "message_log.h"
#include "prism_testing/window_hooks.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    g_reaction = nullptr;
    hwnd = CreateLoggedWindow();
    accel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
    ASSERT_NE(accel, nullptr);
    // Messages left from creating the window are handled here and then cleared from the log, so
    // each test sees just what it caused itself.
    prism::test::PumpMessages();
    MessageLog().clear();
  }
  void TearDown() override {
    DestroyAcceleratorTable(accel);
    g_reaction = nullptr;
    prism::test::ResetWindowSystem();
  }
  // The shell's loop: accelerators first, then translate and dispatch.
  void RunShellLoop() {
    MSG msg;
    // PeekMessageA returns when the queue is empty, so the loop ends by itself; GetMessageA would
    // wait for more input.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      // A key taken as an accelerator skips TranslateMessage, so it produces no character message
      // as well as its command.
      if (TranslateAcceleratorA(hwnd, accel, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // Collects the command ids in order of arrival. The low word of wParam is the id; the high word
  // tells where the command came from.
  std::vector<WORD> Commands() {
    std::vector<WORD> out;
    for (const LoggedMessage& m : MessageLog())
      if (m.message == WM_COMMAND) out.push_back(LOWORD(m.wParam));
    return out;
  }
  HWND hwnd = nullptr;
  HACCEL accel = nullptr;
};

TEST_F(InputTest, TheFourShortcutsBecomeTheirCommands) {
  // Escape and Alt+X share command 40006. The Alt flag is part of each shortcut, as the next test
  // shows by swapping it.
  struct Case {
    UINT vk;
    bool alt;
    WORD command;
  } cases[] = {{VK_ESCAPE, false, 40006}, {VK_F2, false, 40002}, {VK_RETURN, true, 40003}, {'X', true, 40006}};
  for (const Case& c : cases) {
    MessageLog().clear();
    prism::test::InjectKeyPress(c.vk, c.alt);
    RunShellLoop();
    EXPECT_EQ(Commands(), std::vector<WORD>{c.command}) << "key " << c.vk << (c.alt ? " with Alt" : "");
    for (const LoggedMessage& m : MessageLog()) {
      if (m.message == WM_COMMAND) {
        // Windows puts 1 in the high word for an accelerator and 0 for a menu choice.
        EXPECT_EQ(HIWORD(m.wParam), 1) << "from an accelerator";
      }
    }
  }
}

TEST_F(InputTest, KeysWithoutTheirModifierAreNotShortcuts) {
  prism::test::InjectKeyPress(VK_RETURN, false);
  prism::test::InjectKeyPress('X', false);
  prism::test::InjectKeyPress(VK_F2, true);   // Alt+F2 is not F2
  prism::test::InjectKeyPress(VK_ESCAPE, true);
  RunShellLoop();
  EXPECT_TRUE(Commands().empty());
  // Enter and x were pressed without Alt and arrive as WM_CHAR. The two presses with Alt are
  // system keys and add none.
  EXPECT_EQ(LoggedCodes({WM_CHAR}).size(), 2u) << "Enter and x were typed as characters";
}

TEST_F(InputTest, AltAndF10OpenTheMenuBarThroughKeyMenu) {
  for (UINT vk : {static_cast<UINT>(VK_MENU), static_cast<UINT>(VK_F10)}) {
    MessageLog().clear();
    prism::test::InjectKeyPress(vk, false);
    RunShellLoop();
    bool keyMenu = false;
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
    // before comparing.
    for (const LoggedMessage& m : MessageLog())
      if (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_KEYMENU) keyMenu = true;
    EXPECT_TRUE(keyMenu) << "vk " << vk;
    EXPECT_EQ(LoggedCodes({WM_ENTERMENULOOP, WM_EXITMENULOOP}), (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}));
  }
  // Alt used for Alt+Enter is not Alt alone.
  MessageLog().clear();
  // Alt goes down and up here too, but another key was pressed in between, so its release must not
  // open the menu.
  prism::test::InjectKeyPress(VK_RETURN, true);
  RunShellLoop();
  EXPECT_TRUE(LoggedCodes({WM_ENTERMENULOOP}).empty());
}

TEST_F(InputTest, MenuChoiceArrivesAfterTheMenuLoop) {
  prism::test::InjectMenuLoop(hwnd, 40002);
  RunShellLoop();
  // The command comes after WM_EXITMENULOOP, so a handler for it runs when the menu loop has
  // already ended.
  EXPECT_EQ(LoggedCodes({WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_COMMAND}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(Commands(), std::vector<WORD>{40002});
}

TEST_F(InputTest, Menu141HasTheFileMenu) {
  HMENU bar = GetMenu(hwnd);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  char text[64];
  // The File entry is a submenu and is fetched by position. The items further down are fetched by
  // command id, and their text keeps the ampersand and the tab before the shortcut.
  GetMenuStringA(bar, 0, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 40002u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);  // separator
  EXPECT_EQ(GetMenuItemID(file, 2), 40006u);
  GetMenuStringA(file, 40002, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ(text, "Config &display...\tF2");
  GetMenuStringA(file, 40006, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ(text, "E&xit\tESC");
}

TEST_F(InputTest, UnknownResourcesGiveNull) {
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadMenuA(nullptr, "named"), nullptr);
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
  // F2 without Alt is a shortcut of table 113, so the zeros below come from the missing table or
  // window and not from a key that fails to match.
  MSG msg{hwnd, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(hwnd, nullptr, &msg), 0);
  // A second handle is loaded for the destroy checks so that the fixture's own table stays valid
  // for the last call and for TearDown.
  HACCEL gone = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
  EXPECT_TRUE(DestroyAcceleratorTable(gone));
  EXPECT_FALSE(DestroyAcceleratorTable(gone));
  EXPECT_EQ(TranslateAcceleratorA(hwnd, gone, &msg), 0);
  EXPECT_EQ(TranslateAcceleratorA(nullptr, accel, &msg), 0);
}

TEST_F(InputTest, AsyncKeyStateFollowsKeysAndFocus) {
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  prism::test::InjectKeyDown(VK_LEFT);
  prism::test::InjectKeyDown(VK_SHIFT);
  // The 0x8000 bit means the key is down now. It follows the injected events directly, with no
  // message loop run in between.
  EXPECT_NE(GetAsyncKeyState(VK_LEFT) & 0x8000, 0) << "held keys show at once, before any message is read";
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  prism::test::InjectKeyUp(VK_LEFT);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  prism::test::InjectFocus(hwnd, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0) << "losing the focus releases every key";
  // No loop has run here, so these two messages reached the window procedure directly, with the
  // application's loss of activation before the loss of focus.
  EXPECT_EQ(LoggedCodes({WM_ACTIVATEAPP, WM_KILLFOCUS}), (std::vector<UINT>{WM_ACTIVATEAPP, WM_KILLFOCUS}));
  prism::test::InjectFocus(hwnd, true);
  EXPECT_EQ(GetFocus(), hwnd);
  // Codes outside the key range count as keys that are not held.
  EXPECT_EQ(GetAsyncKeyState(0), 0);
  EXPECT_EQ(GetAsyncKeyState(1000), 0);
}

TEST_F(InputTest, KeyMessagesCarryVirtualKeysAndAltContext) {
  prism::test::InjectKeyPress(VK_UP, false);
  prism::test::InjectKeyPress('X', true);
  std::vector<std::pair<UINT, WPARAM>> keys;
  MSG msg;
  // The loop takes key messages straight from the queue without translating or dispatching them,
  // and character messages are left out of the comparison.
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) keys.emplace_back(msg.message, msg.wParam);
  // X is released while Alt is still down, so its release is a system key message too, as is the
  // release of Alt itself.
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_UP},      {WM_KEYUP, VK_UP},      {WM_SYSKEYDOWN, VK_MENU},
      {WM_SYSKEYDOWN, 'X'},     {WM_SYSKEYUP, 'X'},     {WM_SYSKEYUP, VK_MENU}};
  EXPECT_EQ(keys, expected);
}

TEST_F(InputTest, MessageBoxIsRecordedAndKeepsDispatching) {
  // The hook plays the user: it sees the box's text and type and returns the button that
  // MessageBoxA reports.
  prism::test::SetMessageBoxHook([this](const prism::test::MessageBoxRecord& box) {
    EXPECT_EQ(box.caption, "Prism");
    PostMessageA(hwnd, WM_USER + 5, 0, 0);  // handled inside the box's loop
    return IDOK;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Could not load required media.", "Prism", MB_ICONERROR | MB_OK), IDOK);
  ASSERT_EQ(prism::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(prism::test::MessageBoxes()[0].text, "Could not load required media.");
  EXPECT_EQ(prism::test::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONERROR));
  // The posted message is logged although this test runs no loop, so it was dispatched before
  // MessageBoxA returned. Handlers must expect to be called while a box is open.
  EXPECT_EQ(LoggedCodes({WM_USER + 5}).size(), 1u);
  prism::test::SetMessageBoxHook(nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_ICONWARNING), IDOK);
  // The owner handle 99 belongs to no window, so the box is refused with 0 instead of a button.
  EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(static_cast<uintptr_t>(99)), "t", "c", MB_OK), 0);
}

TEST_F(InputTest, CloseBoxArrivesAsClose) {
  prism::test::InjectCloseBox(hwnd);
  RunShellLoop();
  // The close box arrives first as a system command, which then leads to WM_CLOSE, and handling
  // that destroys the window.
  EXPECT_EQ(LoggedCodes({WM_SYSCOMMAND, WM_CLOSE}), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE}));
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
