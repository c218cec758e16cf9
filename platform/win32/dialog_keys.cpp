// Keyboard navigation of a modal dialog, seen by its loop before dispatching: Tab,
// the arrows in a group, Enter, Esc and '&' mnemonics with Alt (or alone, off a list).
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "win32/dialog_system.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

bool Usable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

bool IsLabel(HWND control) {
  ControlKind kind = KindOf(control);
  return kind == ControlKind::Static || (kind == ControlKind::Button && ButtonType(control) == BS_GROUPBOX);
}

std::string TextOf(HWND control) {
  Window* w = WindowFromHandle(control);
  return w ? w->title : std::string();
}

void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The controls of a control's group: from the one with WS_GROUP at or before
// it up to the next WS_GROUP. Empty when the control is not the dialog's.
std::vector<HWND> GroupOf(HWND dialog, HWND control) {
  std::vector<HWND> all = ChildrenOf(dialog);
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return {};
  auto first = at;
  while (first != all.begin() && !(WindowFromHandle(*first)->style & WS_GROUP)) --first;
  auto last = at + 1;
  while (last != all.end() && !(WindowFromHandle(*last)->style & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

// A radio group is one tab stop: Tab reaches its checked button only, the
// arrows move inside it.
bool SkippedByTab(HWND dialog, HWND control) {
  if (!IsAutoRadio(control) || SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) return false;
  for (HWND other : GroupOf(dialog, control))
    if (other != control && IsAutoRadio(other) && Usable(other) && SendMessageA(other, BM_GETCHECK, 0, 0) == BST_CHECKED)
      return true;
  return false;
}

// Up/Left and Down/Right on a button: the previous or next usable button of its group.
void MoveInGroup(HWND dialog, HWND focus, bool backwards) {
  std::vector<HWND> group = GroupOf(dialog, focus);
  if (group.empty()) return;
  size_t n = group.size(), i = static_cast<size_t>(std::find(group.begin(), group.end(), focus) - group.begin());
  for (size_t step = 1; step < n; ++step) {
    HWND next = group[(i + (backwards ? n - step : step)) % n];
    if (IsLabel(next) || !Usable(next)) continue;
    if (IsAutoRadio(next))
      UserClickButton(next);
    else
      SetFocus(next);
    return;
  }
}

bool Mnemonic(HWND dialog, int ch) {
  std::vector<HWND> all = ChildrenOf(dialog);
  size_t n = all.size();
  if (n == 0) return false;
  auto focusAt = std::find(all.begin(), all.end(), GetFocus());
  size_t start = focusAt == all.end() ? 0 : static_cast<size_t>(focusAt - all.begin()) + 1;
  char key = static_cast<char>(std::tolower(ch));
  for (size_t k = 0; k < n; ++k) {
    size_t i = (start + k) % n;
    HWND control = all[i];
    if (!IsWindowVisible(control) || MnemonicOf(TextOf(control)) != key) continue;
    if (IsLabel(control)) {
      // A label gives the focus to the control that follows it.
      size_t j = i + 1;
      while (j < n && IsLabel(all[j])) ++j;
      if (j == n || !Usable(all[j])) continue;
      SetFocus(all[j]);
      return true;
    }
    if (!Usable(control)) continue;
    if (KindOf(control) == ControlKind::Button)
      UserClickButton(control);
    else
      SetFocus(control);
    return true;
  }
  return false;
}

}  // namespace

char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
  std::vector<HWND> all = ChildrenOf(dialog);
  size_t n = all.size();
  auto at = std::find(all.begin(), all.end(), from);
  size_t i = at == all.end() ? (backwards ? 0 : n - 1) : static_cast<size_t>(at - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    HWND next = all[(i + (backwards ? n - step % n : step)) % n];
    if ((WindowFromHandle(next)->style & WS_TABSTOP) && Usable(next) && !SkippedByTab(dialog, next)) return next;
  }
  return nullptr;
}

HWND FirstTabStop(HWND dialog) {
  for (HWND control : ChildrenOf(dialog))
    if ((WindowFromHandle(control)->style & WS_TABSTOP) && Usable(control) && !SkippedByTab(dialog, control))
      return control;
  return nullptr;
}

int DefaultButtonId(HWND dialog) {
  for (HWND control : ChildrenOf(dialog))
    if (ButtonType(control) == BS_DEFPUSHBUTTON) return WindowFromHandle(control)->id;
  return IDOK;
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
  if (msg.hwnd != dialog && !IsDescendant(dialog, msg.hwnd)) return false;
  HWND focus = GetFocus();
  if (focus && !IsDescendant(dialog, focus)) focus = nullptr;
  bool onList = focus && KindOf(focus) == ControlKind::ComboBox;
  switch (msg.message) {
    case WM_KEYDOWN:
      switch (msg.wParam) {
        case VK_TAB: {
          bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
          if (HWND next = NextTabStop(dialog, focus, backwards)) SetFocus(next);
          return true;
        }
        case VK_ESCAPE:
          Press(dialog, IDCANCEL);
          return true;
        case VK_RETURN:
          // A focused push button is the one Enter presses.
          Press(dialog, focus && IsPushButton(focus) ? WindowFromHandle(focus)->id : DefaultButtonId(dialog));
          return true;
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT:
          if (onList || !focus || KindOf(focus) != ControlKind::Button) return false;
          MoveInGroup(dialog, focus, msg.wParam == VK_UP || msg.wParam == VK_LEFT);
          return true;
      }
      return false;
    case WM_CHAR:
      if (onList) return false;  // the list's own type-to-select
      Mnemonic(dialog, static_cast<int>(msg.wParam));
      return true;
    case WM_SYSCHAR:
      Mnemonic(dialog, static_cast<int>(msg.wParam));
      return true;
  }
  return false;
}

}  // namespace prism::win32
