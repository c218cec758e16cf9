// The controls "BUTTON", "STATIC" and "COMBOBOX": their messages and state, and
// what a user's selection or click does (the WM_COMMAND notification it sends).
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <strings.h>

#include "win32/dialog_system.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Implements three control classes on top of a per-window ControlState. An entry is made at
// WM_NCCREATE and erased at WM_NCDESTROY, and each class procedure handles its own messages before
// passing the rest to CommonMessage. Program messages such as CB_SETCURSEL change the state
// silently, while UserSelectItem and UserClickButton also send WM_COMMAND to the parent. Visible
// changes go through ControlChanged, which marks the control dirty in the dialog's view.
std::map<HWND, ControlState>& States() {
  static std::map<HWND, ControlState> states;
  return states;
}

// The message is sent, not posted, so the parent's handler runs before this returns and may even
// destroy the control. Callers should not touch the control's state afterwards.
void Notify(HWND control, WORD code) {
  Window* w = WindowFromHandle(control);
  if (!w || !w->parent) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

// Looks at the control and its direct parent, so controls of a disabled dialog refuse user input
// too.
bool Enabled(HWND control) { return IsWindowEnabled(control) && IsWindowEnabled(GetParent(control)); }

// The controls of a radio group: from the closest WS_GROUP at or before the
// button up to the next WS_GROUP.
std::vector<HWND> GroupOf(HWND button) {
  Window* w = WindowFromHandle(button);
  std::vector<HWND> siblings = ChildrenOf(w->parent);
  auto at = std::find(siblings.begin(), siblings.end(), button);
  // The button itself is tested first: if it carries WS_GROUP, the group starts there. Without any
  // WS_GROUP before it, the group starts at the first sibling.
  auto first = at;
  while (first != siblings.begin() && !(WindowFromHandle(*first)->style & WS_GROUP)) --first;
  // Starts one past the button, so its own WS_GROUP does not end the group. For A (group), B, C, D
  // (group), button B gives A, B and C.
  auto last = at + 1;
  while (last != siblings.end() && !(WindowFromHandle(*last)->style & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

LRESULT CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCDESTROY: {
      // The default handling runs while the state still exists; the entry goes last.
      LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      States().erase(hwnd);
      return r;
    }
    case WM_ENABLE:
      ControlChanged(hwnd);
      return 0;
    case WM_SETTEXT: {
      // The default handling stores the new title first, so the view is marked dirty when the new
      // text is already in place.
      LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      ControlChanged(hwnd);
      return r;
    }
    case WM_SYSCOMMAND:
      // Alt+F4 and the other system commands belong to the dialog, not the control.
      return SendMessageA(TopLevelOf(hwnd), msg, wParam, lParam);
    case WM_SETFOCUS:
      if (DialogState* d = DialogOfControl(hwnd)) {
        // Remembered so that the dialog can give the focus back to this control when it is
        // activated again.
        d->focus = hwnd;
        if (d->view) d->view->FocusChanged(hwnd);
      }
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has made the entry, hence the checks on s below.
  ControlState* s = ControlOf(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      States()[hwnd].kind = ControlKind::Button;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case BM_GETCHECK:
      return s ? s->check : 0;
    case BM_SETCHECK:
      if (s && s->check != static_cast<int>(wParam)) {
        // Values other than BST_CHECKED are stored as unchecked; there is no third state.
        s->check = static_cast<int>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
        ControlChanged(hwnd);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) UserClickButton(hwnd);
      return 0;
  }
  return CommonMessage(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    States()[hwnd].kind = ControlKind::Static;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return CommonMessage(hwnd, msg, wParam, lParam);
}

// The index is unsigned, so a -1 from the caller becomes a huge value and fails the test.
bool ValidIndex(const ControlState& s, WPARAM index) { return index < s.items.size(); }

// Keys a focused drop-down list answers itself: the arrows move the selection,
// Alt+Down and F4 open the list, a letter selects the next item starting with it.
void ComboKey(HWND hwnd, ControlState& s, UINT msg, WPARAM key) {
  int count = static_cast<int>(s.items.size());
  if (count == 0) return;
  if ((msg == WM_SYSKEYDOWN && (key == VK_DOWN || key == VK_UP)) || (msg == WM_KEYDOWN && key == VK_F4)) {
    if (DialogState* d = DialogOfControl(hwnd); d && d->view) d->view->OpenDropDown(hwnd);
    return;
  }
  if (msg != WM_KEYDOWN) return;
  // The selection may be CB_ERR, which is -1; the clamps turn that into a valid item, so Down and
  // Up both pick item 0. A page is 8 items: from 3 in a list of 20, Page Down goes to 11 and Page
  // Up to 0.
  int at = s.selection;
  switch (key) {
    case VK_UP: case VK_LEFT: at = std::max(at - 1, 0); break;
    case VK_DOWN: case VK_RIGHT: at = std::min(at + 1, count - 1); break;
    case VK_PRIOR: at = std::max(at - 8, 0); break;
    case VK_NEXT: at = std::min(at + 8, count - 1); break;
    case VK_HOME: at = 0; break;
    case VK_END: at = count - 1; break;
    default: return;
  }
  if (at != s.selection) UserSelectItem(hwnd, at);
}

void ComboChar(HWND hwnd, ControlState& s, WPARAM ch) {
  int count = static_cast<int>(s.items.size());
  for (int step = 1; step <= count; ++step) {
    // The search starts after the selection and wraps, reaching the selected item last, so
    // repeating a letter cycles through its matches. With 3 items and item 2 selected, the order
    // is 0, 1, 2.
    int i = (s.selection + step + count) % count;
    const std::string& t = s.items[i].text;
    if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(static_cast<int>(ch))) {
      if (i != s.selection) UserSelectItem(hwnd, i);
      return;
    }
  }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    States()[hwnd].kind = ControlKind::ComboBox;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  ControlState* s = ControlOf(hwnd);
  if (!s) return CommonMessage(hwnd, msg, wParam, lParam);
  switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!lParam) return CB_ERR;
      const char* text = reinterpret_cast<const char*>(lParam);
      size_t at = s->items.size();
      // A negative index appends, as at already holds the item count. An index equal to the count
      // is also accepted; a larger one is refused.
      if (msg == CB_INSERTSTRING && static_cast<int>(wParam) >= 0) {
        if (wParam > s->items.size()) return CB_ERR;
        at = wParam;
      } else if (msg == CB_ADDSTRING && (GetWindowLongA(hwnd, GWL_STYLE) & CBS_SORT)) {
        // Finds the place after equal entries, ignoring case: adding "beta" to "alpha", "Beta"
        // gives index 2. CB_INSERTSTRING does not sort.
        at = 0;
        while (at < s->items.size() && strcasecmp(s->items[at].text.c_str(), text) <= 0) ++at;
      }
      s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), ComboItem{text, 0});
      // Keeps the same item selected: with item 1 selected, an insertion at 0 moves the selection
      // to 2.
      if (s->selection >= static_cast<int>(at)) ++s->selection;
      ControlChanged(hwnd);
      return static_cast<LRESULT>(at);
    }
    case CB_DELETESTRING:
      if (!ValidIndex(*s, wParam)) return CB_ERR;
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting the selected item leaves nothing selected; deleting one above it shifts the index
      // down so the same item stays selected.
      if (s->selection == static_cast<int>(wParam)) s->selection = CB_ERR;
      else if (s->selection > static_cast<int>(wParam)) --s->selection;
      ControlChanged(hwnd);
      return static_cast<LRESULT>(s->items.size());
    case CB_GETCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case CB_RESETCONTENT:
      s->items.clear();
      s->selection = CB_ERR;
      ControlChanged(hwnd);
      return CB_OKAY;
    case CB_SETITEMDATA:
      if (!ValidIndex(*s, wParam)) return CB_ERR;
      s->items[wParam].data = lParam;
      return TRUE;
    case CB_GETITEMDATA:
      return ValidIndex(*s, wParam) ? s->items[wParam].data : CB_ERR;
    case CB_SETCURSEL:
      // No notification: only a user's selection notifies.
      s->selection = ValidIndex(*s, wParam) ? static_cast<int>(wParam) : CB_ERR;
      ControlChanged(hwnd);
      return s->selection;
    case CB_GETCURSEL:
      return s->selection;
    case CB_GETLBTEXTLEN:
      return ValidIndex(*s, wParam) ? static_cast<LRESULT>(s->items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!ValidIndex(*s, wParam) || !lParam) return CB_ERR;
      const std::string& t = s->items[wParam].text;
      // Copies the terminator too, without a size limit: the caller's buffer must hold the length
      // from CB_GETLBTEXTLEN plus one.
      std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case CB_FINDSTRINGEXACT: {
      if (!lParam) return CB_ERR;
      size_t n = s->items.size();
      // The search begins after the given index and wraps round to it. With 3 items, index 1
      // checks 2, 0, 1; a negative or too large index starts at 0.
      size_t start = static_cast<int>(wParam) < 0 || wParam >= n ? 0 : wParam + 1;
      for (size_t k = 0; k < n; ++k) {
        size_t i = (start + k) % n;
        if (strcasecmp(s->items[i].text.c_str(), reinterpret_cast<const char*>(lParam)) == 0)
          return static_cast<LRESULT>(i);
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam)
        if (DialogState* d = DialogOfControl(hwnd); d && d->view) d->view->OpenDropDown(hwnd);
      return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ComboKey(hwnd, *s, msg, wParam);
      // System keys go on to the default handling, which is how Alt+F4 still closes the dialog
      // from a focused list. The state is not read again, since a selection handler may have
      // destroyed the control.
      if (msg == WM_SYSKEYDOWN) break;
      return 0;
    case WM_CHAR:
      ComboChar(hwnd, *s, wParam);
      return 0;
  }
  return CommonMessage(hwnd, msg, wParam, lParam);
}

// A class that already exists is left as it is, so this can run again for each dialog.
void Register(const char* name, WNDPROC proc) {
  if (FindClass(name)) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

void RegisterControlClasses() {
  Register("BUTTON", ButtonProc);
  Register("STATIC", StaticProc);
  Register("COMBOBOX", ComboProc);
}

// The pointer is into the map and stays valid while other controls come and go, but not past this
// control's own WM_NCDESTROY.
ControlState* ControlOf(HWND control) {
  auto it = States().find(control);
  return it == States().end() || !WindowFromHandle(control) ? nullptr : &it->second;
}

ControlKind KindOf(HWND control) {
  ControlState* s = ControlOf(control);
  return s ? s->kind : ControlKind::Other;
}

// The button type is the low four bits of the style. The 0 returned for other windows is also the
// value of BS_PUSHBUTTON, so callers must check the kind as well.
DWORD ButtonType(HWND button) {
  Window* w = WindowFromHandle(button);
  return w && KindOf(button) == ControlKind::Button ? (w->style & 0x0F) : 0;
}

bool IsPushButton(HWND control) {
  if (KindOf(control) != ControlKind::Button) return false;
  DWORD type = ButtonType(control);
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsAutoRadio(HWND control) {
  return KindOf(control) == ControlKind::Button && ButtonType(control) == BS_AUTORADIOBUTTON;
}

bool UserSelectItem(HWND combo, int index) {
  ControlState* s = ControlOf(combo);
  if (!s || s->kind != ControlKind::ComboBox || !Enabled(combo)) return false;
  if (index < 0 || index >= static_cast<int>(s->items.size())) return false;
  // Choosing the item already selected succeeds without a notification.
  if (s->selection == index) return true;
  // Stored before the parent is notified, so a handler that asks for CB_GETCURSEL gets the new
  // index.
  s->selection = index;
  ControlChanged(combo);
  Notify(combo, CBN_SELCHANGE);
  return true;
}

bool UserClickButton(HWND button) {
  ControlState* s = ControlOf(button);
  if (!s || s->kind != ControlKind::Button || !Enabled(button)) return false;
  DWORD type = ButtonType(button);
  if (type == BS_GROUPBOX) return false;
  if (type == BS_AUTORADIOBUTTON) {
    // The rest of the group is cleared before the button is checked and the parent told, so its
    // handler finds exactly one auto radio button checked in the group.
    for (HWND other : GroupOf(button))
      if (other != button && IsAutoRadio(other)) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Focus moves before BN_CLICKED goes out, so a handler that sets the focus elsewhere has the
  // last word.
  if (WindowFromHandle(button)) SetFocus(button);
  Notify(button, BN_CLICKED);
  return true;
}

}  // namespace prism::win32
