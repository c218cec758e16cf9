// Keyboard state and key messages: the asynchronous state follows the real key
// events at once, GetKeyState follows the key messages as they are retrieved,
// and losing the focus releases every key. TranslateMessage makes WM_CHAR.
#include <windows.h>

#include <cctype>

#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Keeps two views of the keyboard, both indexed by virtual-key code. KeyEvent changes the
// asynchronous table at once and posts a key message; ApplyRetrievedKeyMessage changes the
// synchronous table from such a message, so the two can differ while it is queued.
// TranslateMessage reads the synchronous view, so a character gets the modifiers that go with its
// message. ReleaseAllKeys and ReleaseKey clear keys in both tables without posting anything.
bool g_asyncDown[256];
// Set by a press and cleared by GetAsyncKeyState, so a tap that begins and ends between two
// queries still shows in the low bit.
bool g_pressedSinceQuery[256];
bool g_syncDown[256];
bool g_syncToggled[256];
bool g_altAlone = false;  // Alt went down and no other key since

bool IsExtendedKey(UINT vk) {
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT:
    case VK_END: case VK_HOME: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
  }
  return false;
}

// The sided keys behind a generic modifier.
UINT Generic(UINT vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
  }
  return vk;
}

// A generic modifier code counts as its left key. The generic entry is then rebuilt from both
// sides: with both Shifts down, releasing the left one leaves VK_SHIFT down.
void SetState(bool* table, UINT vk, bool down) {
  UINT generic = Generic(vk);
  UINT sided = vk;
  if (vk == VK_SHIFT) sided = VK_LSHIFT;
  if (vk == VK_CONTROL) sided = VK_LCONTROL;
  if (vk == VK_MENU) sided = VK_LMENU;
  table[sided & 0xFF] = down;
  if (generic != sided) {
    bool any = false;
    if (generic == VK_SHIFT) any = table[VK_LSHIFT] || table[VK_RSHIFT];
    if (generic == VK_CONTROL) any = table[VK_LCONTROL] || table[VK_RCONTROL];
    if (generic == VK_MENU) any = table[VK_LMENU] || table[VK_RMENU];
    table[generic] = any;
  }
}

}  // namespace

void KeyEvent(UINT vk, bool down) {
  if (vk == 0 || vk > 0xFE) return;
  UINT generic = Generic(vk);
  // Must be read before SetState overwrites it; it becomes the previous-state bit of a press.
  bool wasDown = g_asyncDown[generic];
  SetState(g_asyncDown, vk, down);
  if (down) g_pressedSinceQuery[generic] = g_pressedSinceQuery[vk & 0xFF] = true;

  HWND target = FocusWindow() ? FocusWindow() : ActiveWindow();
  if (!target) return;
  bool alt = g_asyncDown[VK_MENU];
  bool ctrl = g_asyncDown[VK_CONTROL];
  // The table already shows Alt up when Alt itself is released, hence the separate test for
  // VK_MENU. Ctrl with Alt stays an ordinary key message.
  bool system = generic == VK_MENU || generic == VK_F10 || (alt && !ctrl);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // For A without Alt, the first press ends as 1, a repeat as 0x40000001 and the release as
  // 0xC0000001.
  LPARAM lParam = 1;  // repeat count
  if (IsExtendedKey(vk)) lParam |= 1L << 24;
  if (alt || (generic == VK_MENU && !down)) lParam |= 1L << 29;  // context code: Alt held
  if (down ? wasDown : true) lParam |= 1L << 30;                  // previous key state
  if (!down) lParam |= static_cast<LPARAM>(1UL << 31);            // transition: released
  PostInput(target, message, generic, lParam);
}

// Toggle bits and unread press marks survive; only the down state and the Alt-alone flag are
// cleared.
void ReleaseAllKeys() {
  for (int i = 0; i < 256; ++i) g_asyncDown[i] = g_syncDown[i] = false;
  g_altAlone = false;
}

void ReleaseKey(UINT vk) {
  if (vk == 0 || vk > 0xFE) return;
  UINT generic = Generic(vk);
  // Room for left, right and generic codes; an ordinary key just fills all three with itself.
  UINT sides[] = {vk, vk, vk};
  if (generic == VK_SHIFT) sides[0] = VK_LSHIFT, sides[1] = VK_RSHIFT, sides[2] = VK_SHIFT;
  if (generic == VK_CONTROL) sides[0] = VK_LCONTROL, sides[1] = VK_RCONTROL, sides[2] = VK_CONTROL;
  if (generic == VK_MENU) sides[0] = VK_LMENU, sides[1] = VK_RMENU, sides[2] = VK_MENU;
  for (UINT side : sides) g_asyncDown[side] = g_syncDown[side] = false;
  if (generic == VK_MENU) g_altAlone = false;
}

bool KeyHeld(UINT vk) { return vk > 0 && vk <= 0xFE && g_asyncDown[vk]; }

bool AltPressedAlone() { return g_altAlone; }

void ApplyRetrievedKeyMessage(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (msg.wParam == VK_MENU) {
        // A repeat of a held Alt must not set the flag again: after Alt, F, Alt repeat it stays
        // false.
        if (!g_syncDown[VK_MENU]) g_altAlone = true;
      } else {
        g_altAlone = false;
      }
      // Has to precede SetState, which marks the key down; held-key repeats therefore do not flip
      // the toggle.
      if (!g_syncDown[msg.wParam & 0xFF]) g_syncToggled[msg.wParam & 0xFF] = !g_syncToggled[msg.wParam & 0xFF];
      SetState(g_syncDown, static_cast<UINT>(msg.wParam & 0xFF), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      SetState(g_syncDown, static_cast<UINT>(msg.wParam & 0xFF), false);
      break;
  }
}

}  // namespace prism::win32

using namespace prism::win32;

SHORT WINAPI GetAsyncKeyState(int vKey) {
  if (vKey <= 0 || vKey > 0xFE) return 0;
  SHORT result = g_asyncDown[vKey] ? static_cast<SHORT>(0x8000) : 0;
  if (g_pressedSinceQuery[vKey]) result |= 1;
  // Reading consumes the mark, for this code alone: querying VK_SHIFT leaves the mark of
  // VK_LSHIFT.
  g_pressedSinceQuery[vKey] = false;
  return result;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
  if (nVirtKey <= 0 || nVirtKey > 0xFE) return 0;
  SHORT result = g_syncDown[nVirtKey] ? static_cast<SHORT>(0x8000) : 0;
  if (g_syncToggled[nVirtKey]) result |= 1;
  return result;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  UINT m = lpMsg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
  // Releases count as translated but produce no character.
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  UINT vk = static_cast<UINT>(lpMsg->wParam);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  int ch = 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = ctrl ? static_cast<int>(vk - 'A' + 1) : (shift ? static_cast<int>(vk) : std::tolower(static_cast<int>(vk)));
  else if (vk >= '0' && vk <= '9' && !shift)
    ch = static_cast<int>(vk);
  else if (vk == VK_SPACE)
    ch = ' ';
  else if (vk == VK_RETURN)
    ch = '\r';
  else if (vk == VK_ESCAPE)
    ch = 0x1B;
  else if (vk == VK_BACK)
    ch = 0x08;
  else if (vk == VK_TAB)
    ch = '\t';
  // The A key gives 'a', 'A' with Shift, or 1 with Ctrl. Keys without a character, such as the
  // arrows, leave ch at 0 and post nothing, yet the result is still TRUE.
  if (ch) PostInput(lpMsg->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), lpMsg->lParam);
  return TRUE;
}
