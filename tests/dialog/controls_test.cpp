// The layer's modal dialogs and controls on the headless backend: drop-down
// lists, radio groups, notifications, focus and keyboard, modality, template 144.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "prism/dialog_template.h"
#include "prism_testing/dialog_hooks.h"
#include "prism/resources.h"
#include "prism_testing/window_hooks.h"

namespace {

using prism::res::DialogItemTemplate;

// A small dialog: a label and its list, a second (disabled later) list, a radio
// group of three, a label before a push button, OK (default) and Cancel.
const DialogItemTemplate kItems[] = {
    {"STATIC", "&Colour:", SS_LEFT, 5, 5, 40, 8, IDC_STATIC},
    {"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 5, 80, 60, 100},
    {"STATIC", "&Size:", SS_LEFT, 5, 20, 40, 8, IDC_STATIC},
    {"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 20, 80, 60, 101},
    {"BUTTON", "&Red", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 5, 35, 40, 10, 200},
    {"BUTTON", "&Green", BS_AUTORADIOBUTTON | WS_TABSTOP, 5, 45, 40, 10, 201},
    {"BUTTON", "&Blue", BS_AUTORADIOBUTTON | WS_TABSTOP, 5, 55, 40, 10, 202},
    {"BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 20, 70, 40, 14, IDOK},
    {"BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 70, 70, 40, 14, IDCANCEL},
};
// Positions and sizes are in dialog units, so the client area is 140 by 90 units rather than
// pixels. The item count is computed from kItems, so adding a control needs no change here.
const prism::res::DialogTemplate kTestDialog = {
    "Test Dialog", "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 10, 10, 140,
    90, kItems, sizeof(kItems) / sizeof(kItems[0])};
// The missing-template test asks for 901, so that number must stay unregistered when further
// dialogs are added.
constexpr WORD kTestDialogId = 900;
// Constructed during static initialisation, before any test body runs, so DialogBoxParamA can find
// the template by its number.
const prism::res::Registration kRegistration(prism::res::Kind::Dialog, kTestDialogId, &kTestDialog);

// One WM_COMMAND as TestProc got it: id is the low word of wParam and code is the high word.
struct Seen {
  UINT msg;
  int id;
  int code;
};
// TestProc is a plain callback with no context of its own, so it reaches the running fixture's
// vector through this pointer. It is null between tests, and TestProc then records nothing.
std::vector<Seen>* g_seen = nullptr;
LPARAM g_initParam = 0;
// What TestProc returns for WM_INITDIALOG: TRUE asks the dialog manager to set the initial focus,
// FALSE leaves the focus alone. SetUp restores TRUE because one test changes it.
INT_PTR g_initResult = TRUE;

// Fills only list 100, with red, green and blue at indices 0 to 2. List 101 stays empty, and the
// item test relies on that.
INT_PTR CALLBACK TestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_initParam = lParam;
    SendDlgItemMessageA(dialog, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red"));
    SendDlgItemMessageA(dialog, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("green"));
    SendDlgItemMessageA(dialog, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("blue"));
    return g_initResult;
  }
  if (msg == WM_COMMAND) {
    // BN_CLICKED is 0, so a WM_COMMAND that closes the dialog with IDCANCEL and high word 0 also
    // counts as a click. That is why several expected click lists end in IDCANCEL.
    if (g_seen) g_seen->push_back({msg, LOWORD(wParam), HIWORD(wParam)});
    // The id becomes the return value of DialogBoxParamA, and so of Run.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

class DialogControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    g_seen = &seen;
    g_initResult = TRUE;
  }
  void TearDown() override {
    // The hook refers to a local variable of Run, so it is removed before the window system is
    // reset.
    prism::test::SetDialogHook(nullptr);
    g_seen = nullptr;
    prism::test::ResetWindowSystem();
  }
  // Runs the test dialog; `steps` are run one per settle; the dialog is then closed (IDCANCEL).
  INT_PTR Run(std::vector<std::function<void(HWND)>> steps, HWND owner = nullptr, LPARAM param = 0) {
    size_t next = 0;
    // The steps are copied into the hook, while next is shared by reference and must outlive the
    // modal call below.
    prism::test::SetDialogHook([&, steps](HWND d) {
      // Returning false says that no step is left, and the dialog is then closed. With an empty
      // list this happens at the first settle.
      if (next >= steps.size()) return false;
      steps[next++](d);
      // True is returned even after the last step, so whatever that step posted or injected is
      // handled before the following settle closes the dialog.
      return true;
    });
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialogId), owner, TestProc, param);
  }
  // Keeps the order of arrival. The record covers every Run since SetUp, so a test that runs the
  // dialog repeatedly must clear seen if it wants separate results.
  std::vector<int> Commands(int code) const {
    std::vector<int> ids;
    for (const Seen& s : seen)
      if (s.code == code) ids.push_back(s.id);
    return ids;
  }
  std::vector<Seen> seen;
};

TEST_F(DialogControlsTest, DropDownListKeepsItemsInOrderWithPointerSizedData) {
  Run({[&](HWND d) {
    HWND combo = GetDlgItem(d, 101);
    EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    const char* texts[] = {"zeta", "alpha", "mid"};
    // CB_ADDSTRING returns the new index. The list has no CBS_SORT style, so zeta, alpha and mid
    // get 0, 1 and 2 instead of alphabetical places.
    for (LRESULT i = 0; i < 3; ++i)
      EXPECT_EQ(i, SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i])));
    // Wider than 32 bits on purpose: storage cut to 32 bits would give back only 0x5678ABCD.
    const LONG_PTR big = static_cast<LONG_PTR>(0x12345678ABCDLL);
    SendMessageA(combo, CB_SETITEMDATA, 2, big);
    EXPECT_EQ(big, SendMessageA(combo, CB_GETITEMDATA, 2, 0));
    EXPECT_EQ(3, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(5, SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0));
    char text[16] = {};
    EXPECT_EQ(5, SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)));
    EXPECT_STREQ("alpha", text);
    // With three items, 3 is the first index past the end, and WPARAM(-1) is the largest unsigned
    // value, which a signed comparison could let through.
    for (WPARAM bad : {WPARAM(3), WPARAM(-1)}) {
      EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETITEMDATA, bad, 0));
      EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETLBTEXTLEN, bad, 0));
      EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_SETITEMDATA, bad, 1));
    }
    EXPECT_EQ(1, SendMessageA(combo, CB_SETCURSEL, 1, 0));
    EXPECT_EQ(1, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // An index out of range returns CB_ERR and also clears the selection, so item 1 is no longer
    // selected afterwards.
    EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_SETCURSEL, 9, 0));
    EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // Selects an item first, so that the check after CB_RESETCONTENT shows the selection going
    // away along with the items.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(CB_OKAY, SendMessageA(combo, CB_RESETCONTENT, 0, 0));
    EXPECT_EQ(0, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETCURSEL, 0, 0));
  }});
  EXPECT_TRUE(Commands(CBN_SELCHANGE).empty()) << "CB_SETCURSEL must not notify";
}

TEST_F(DialogControlsTest, OnlyUserSelectionsNotifyAndDisabledListsRefuse) {
  Run({[&](HWND d) {
         EXPECT_TRUE(prism::test::UserSelectItem(d, 100, 2));
         EXPECT_EQ(2, SendDlgItemMessageA(d, 100, CB_GETCURSEL, 0, 0));
         EXPECT_FALSE(prism::test::UserSelectItem(d, 100, 3));  // no such item
         EnableWindow(GetDlgItem(d, 100), FALSE);
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 100)));
         EXPECT_FALSE(prism::test::UserSelectItem(d, 100, 0));
         EXPECT_EQ(2, SendDlgItemMessageA(d, 100, CB_GETCURSEL, 0, 0));
       }});
  // Of the three attempts only the first, index 2, took effect; the missing item and the disabled
  // list add no notification.
  EXPECT_EQ(std::vector<int>{100}, Commands(CBN_SELCHANGE));
}

TEST_F(DialogControlsTest, AutoRadioButtonsCheckOnePerGroupAndNotifyOnlyOnClicks) {
  Run({[&](HWND d) {
         // Checks 201 from code, which must send no BN_CLICKED; 201 is therefore absent from the
         // list expected at the end.
         EXPECT_TRUE(CheckRadioButton(d, 200, 202, 201));
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 201));
         EXPECT_TRUE(prism::test::UserClickButton(d, 202));
         EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, 201));
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 202));
         EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(d, 202, BM_GETCHECK, 0, 0));
         EXPECT_EQ(GetDlgItem(d, 202), GetFocus());
         EnableWindow(GetDlgItem(d, 200), FALSE);
         EXPECT_FALSE(prism::test::UserClickButton(d, 200));
         EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, 200));
       }});
  // 202 comes from the simulated click and IDCANCEL from Run closing the dialog. The refused click
  // on the disabled 200 leaves no entry.
  EXPECT_EQ(std::vector<int>({202, IDCANCEL}), Commands(BN_CLICKED));
  EXPECT_FALSE(CheckRadioButton(reinterpret_cast<HWND>(0x1234), 200, 202, 201));
  EXPECT_EQ(0u, IsDlgButtonChecked(nullptr, 200));
}

TEST_F(DialogControlsTest, InitDialogGetsItsParameterAndFocusFollowsItsResult) {
  HWND focused = nullptr, first = nullptr;
  Run({[&](HWND d) {
        focused = GetFocus();
        // List 100 is the first item with WS_TABSTOP; the label before it has none. It is
        // therefore where the default focus should land.
        first = GetDlgItem(d, 100);
      }},
      nullptr, 0x5150);
  EXPECT_EQ(0x5150, g_initParam);
  EXPECT_EQ(first, focused);

  g_initResult = FALSE;
  HWND unfocused = reinterpret_cast<HWND>(1);
  HWND dialog = nullptr;
  Run({[&](HWND d) {
    unfocused = GetFocus();
    dialog = d;
  }});
  EXPECT_NE(GetDlgItem(dialog, 100), unfocused);
}

TEST_F(DialogControlsTest, EscEnterAndTheCloseBoxAnswer) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR answer;
  } cases[] = {
      {"Esc", [](HWND) { prism::test::InjectKeyPress(VK_ESCAPE); }, IDCANCEL},
      {"Enter", [](HWND) { prism::test::InjectKeyPress(VK_RETURN); }, IDOK},
      {"Enter on Cancel", [](HWND d) { SetFocus(GetDlgItem(d, IDCANCEL)); prism::test::InjectKeyPress(VK_RETURN); },
       IDCANCEL},
      {"close box", [](HWND d) { prism::test::InjectCloseBox(d); }, IDCANCEL},
      {"Alt+F4", [](HWND) { prism::test::InjectKeyPress(VK_F4, true); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    seen.clear();
    bool ended = true;
    // The second step runs only if the dialog is still open after the first has settled. It is
    // needed because Run's own closing also answers IDCANCEL, which would hide an Esc or a close
    // box that did nothing.
    INT_PTR answer = Run({c.act, [&](HWND) { ended = false; }});
    EXPECT_EQ(c.answer, answer) << c.name;
    EXPECT_TRUE(ended) << c.name << " did not end the dialog by itself";
  }
}

TEST_F(DialogControlsTest, AnUnansweredDialogIsClosedAsByTheCloseBox) {
  EXPECT_EQ(IDCANCEL, Run({}));
  EXPECT_EQ(std::vector<int>{IDCANCEL}, Commands(BN_CLICKED));
}

// Each step records the focus left by the previous key, then presses the next one. With 101
// disabled, Tab goes 100, 200, 201, 202, IDOK, IDCANCEL and wraps to 100; Shift+Tab from there
// goes back to IDCANCEL.
TEST_F(DialogControlsTest, TabWalksTheTabStopsSkippingDisabledOnes) {
  std::vector<int> walk;
  auto record = [&](HWND) { walk.push_back(GetDlgCtrlID(GetFocus())); };
  auto tab = [&](HWND d) {
    record(d);
    prism::test::InjectKeyPress(VK_TAB);
  };
  Run({[&](HWND d) {
         EnableWindow(GetDlgItem(d, 101), FALSE);
         tab(d);
       },
       tab, tab, tab, tab, tab,
       [&](HWND d) {
         record(d);
         // Shift is held down around the Tab press to reverse the direction, and released so that
         // the later Esc is a plain key.
         prism::test::InjectKeyDown(VK_SHIFT);
         prism::test::InjectKeyPress(VK_TAB);
         prism::test::InjectKeyUp(VK_SHIFT);
       },
       record, [](HWND) { prism::test::InjectKeyPress(VK_ESCAPE); }});
  EXPECT_EQ((std::vector<int>{100, 200, 201, 202, IDOK, IDCANCEL, 100, IDCANCEL}), walk);
}

// Alt+S moves to list 101 through its label, Alt+G clicks radio button 201, and Alt+C moves to
// list 100. Cancel has no ampersand in its text, so it does not compete for C.
TEST_F(DialogControlsTest, AltMnemonicsFocusTheLabelledControlOrClickTheButton) {
  std::vector<int> focus;
  auto alt = [](char key) { return [key](HWND) { prism::test::InjectKeyPress(static_cast<UINT>(key), true); }; };
  // Records the focus produced by the previous step's key before pressing its own, since a key
  // takes effect only after the step returns.
  auto then = [&](char key) {
    return [&, key](HWND) {
      focus.push_back(GetDlgCtrlID(GetFocus()));
      prism::test::InjectKeyPress(static_cast<UINT>(key), true);
    };
  };
  Run({alt('S'), then('G'), then('C'), [&](HWND d) {
         focus.push_back(GetDlgCtrlID(GetFocus()));
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 201));
         EnableWindow(GetDlgItem(d, 101), FALSE);
         prism::test::InjectKeyPress('S', true);  // the labelled list is disabled: nothing
       },
       [&](HWND) { focus.push_back(GetDlgCtrlID(GetFocus())); }});
  EXPECT_EQ((std::vector<int>{101, 201, 100, 100}), focus);
  // Only Alt+G clicked something; the label mnemonics move the focus without a BN_CLICKED. The
  // final IDCANCEL is from Run closing the dialog.
  EXPECT_EQ(std::vector<int>({201, IDCANCEL}), Commands(BN_CLICKED));
}

TEST_F(DialogControlsTest, ArrowsMoveTheSelectionOfAFocusedListAsAUserDoes) {
  Run({[](HWND d) {
         SendDlgItemMessageA(d, 100, CB_SETCURSEL, 0, 0);
         prism::test::InjectKeyPress(VK_DOWN);
       },
       [](HWND) { prism::test::InjectKeyPress(VK_DOWN); },
       [](HWND d) {
         EXPECT_EQ(2, SendDlgItemMessageA(d, 100, CB_GETCURSEL, 0, 0));
         prism::test::InjectKeyPress(VK_DOWN);  // already the last: no change
       }});
  // The selection goes 0, 1, 2 and then stays, so three key presses give two notifications.
  // Setting index 0 by message gives none.
  EXPECT_EQ(std::vector<int>({100, 100}), Commands(CBN_SELCHANGE));
}

TEST_F(DialogControlsTest, TheOwnerIsDisabledMeanwhileAndItsMessagesStillFlow) {
  WNDCLASSA wc{};
  // Static because the window procedure must be a lambda without captures to convert to a function
  // pointer, and such a lambda can still use a static local.
  static std::vector<UINT>* ownerSeen = nullptr;
  std::vector<UINT> got;
  ownerSeen = &got;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP && ownerSeen) ownerSeen->push_back(m);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "DialogOwnerTest";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "DialogOwnerTest", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  // Starts as true, so the later check fails if the step never ran.
  bool enabledDuring = true;
  HWND parentOfDialog = nullptr;
  Run({[&](HWND d) {
         enabledDuring = IsWindowEnabled(owner);
         parentOfDialog = GetParent(d);
         // Posted rather than sent, so it reaches the owner only if the dialog's modal loop also
         // dispatches messages of other windows. The empty step after this one leaves time for
         // that.
         PostMessageA(owner, WM_APP, 0, 0);
       },
       [](HWND) {}},
      owner);
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(owner, parentOfDialog);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(std::vector<UINT>{WM_APP}, got);
  EXPECT_EQ(owner, GetActiveWindow());
  // The owner window outlives this function until TearDown, but got does not, so the window
  // procedure must stop writing to it.
  ownerSeen = nullptr;
}

TEST_F(DialogControlsTest, QuitEndsTheDialogAndStaysQueuedForTheOuterLoop) {
  // The dialog answers IDCANCEL, yet WM_QUIT with exit code 7 must remain in the queue, or an
  // outer message loop would never learn that it has to stop.
  EXPECT_EQ(IDCANCEL, Run({[](HWND) { PostQuitMessage(7); }}));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(7u, msg.wParam);
}

TEST_F(DialogControlsTest, AnOwnerDestroyedMeanwhileTakesTheDialogWithIt) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DialogPlainOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "DialogPlainOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owner);
  HWND dialog = nullptr;
  EXPECT_EQ(IDCANCEL, Run({[&](HWND d) {
                            dialog = d;
                            // Destroying the owner also destroys the windows it owns, so the modal
                            // call has to return although nobody called EndDialog.
                            DestroyWindow(owner);
                          }},
                          owner));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(nullptr, prism::test::ActiveDialog());
}

TEST_F(DialogControlsTest, AMissingTemplateOrOwnerFailsWithMinusOne) {
  SetLastError(0);
  EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(901), nullptr, TestProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  // Here the template exists and only the owner handle is invalid, so the failure comes from the
  // owner alone.
  EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialogId), reinterpret_cast<HWND>(0x4321), TestProc, 0));
  EXPECT_FALSE(EndDialog(nullptr, IDOK));
}

TEST_F(DialogControlsTest, TheDialogIsSizedInDialogUnitsOfItsFont) {
  Run({[](HWND d) {
    SIZE base = prism::test::DialogBaseUnitsOf(d);
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 8);
    EXPECT_GE(base.cy, 11);
    EXPECT_LE(base.cy, 16);
    RECT client, item, owner{};
    GetClientRect(d, &client);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With base units of 6 by 13, 140 by 90 units become 210 by 146 pixels, as MulDiv
    // rounds 146.25 to the nearest integer.
    EXPECT_EQ(MulDiv(140, base.cx, 4), client.right);
    EXPECT_EQ(MulDiv(90, base.cy, 8), client.bottom);
    GetWindowRect(GetDlgItem(d, IDOK), &item);
    POINT origin{0, 0};
    // GetWindowRect reports screen coordinates while the template places items relative to the
    // client area, so the client origin is added to the expected position.
    ClientToScreen(d, &origin);
    EXPECT_EQ(origin.x + MulDiv(20, base.cx, 4), item.left);
    EXPECT_EQ(origin.y + MulDiv(70, base.cy, 8), item.top);
    EXPECT_EQ(MulDiv(40, base.cx, 4), item.right - item.left);
    (void)owner;
  }});
}

// Dialog 144: every control of the table exists with its kind, mnemonics are
// unique (else Alt+letter would reach the wrong control) and each label's
// mnemonic lands on the list after it.
TEST(SettingsDialogTemplate, ControlsAndMnemonicsOfResource144) {
  const auto* t = prism::res::Find<prism::res::DialogTemplate>(prism::res::Kind::Dialog, 144);
  ASSERT_NE(nullptr, t);
  EXPECT_STREQ("Direct3D Settings", t->caption);
  EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT), t->style);
  std::set<int> ids;
  std::set<char> mnemonics;
  for (size_t i = 0; i < t->count; ++i) {
    const DialogItemTemplate& item = t->items[i];
    // Labels share IDC_STATIC and cannot be told apart by id, so they are left out of the set.
    if (item.id != IDC_STATIC) ids.insert(item.id);
    const char* amp = std::strchr(item.text, '&');
    if (!amp) continue;
    // Folded to lower case because Alt+letter ignores case: "&Size" and "&system" would clash on
    // s. The cast to unsigned char is needed since tolower is undefined for negative values other
    // than EOF.
    char key = static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1])));
    EXPECT_TRUE(mnemonics.insert(key).second) << "duplicate mnemonic " << key;
    if (std::string(item.className) == "STATIC") {
      // Stops the test before the next line would read past the table if a label with a mnemonic
      // were the last item.
      ASSERT_LT(i + 1, t->count);
      EXPECT_STREQ("COMBOBOX", t->items[i + 1].className) << item.text;
    }
  }
  // Compares the whole set, so an added control fails the test just as a missing one does.
  EXPECT_EQ((std::set<int>{1, 2, 1000, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1016, 1018}), ids);
}

}  // namespace
