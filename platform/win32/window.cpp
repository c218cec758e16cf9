// Windows: creation and destruction, the handle table, window longs, text,
// parents, enabling, activation and focus.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "win32/backend.h"
#include "win32/handle_table.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// The table owns the Window records. A handler run by SendMessageA may destroy a window and free
// its record, so code here looks the handle up again after sending instead of keeping the pointer.
HandleTable<Window, kWindowTag>& Table() {
  static HandleTable<Window, kWindowTag> table;
  return table;
}
// Lists the live handles, oldest first. CreateWindowRecord and ReleaseWindowRecord change it
// together with the table; ChildrenOf depends on that, as it dereferences the lookup without a
// null check.
std::vector<HWND>& CreationOrder() {
  static std::vector<HWND> order;
  return order;
}
// These may hold handles of windows that are gone. FocusWindow and ActiveWindow check them against
// the table before handing them out.
HWND g_focus = nullptr;
HWND g_active = nullptr;
// Kept apart from g_active: when the application loses the focus, g_active still names the window
// that was active, and this flag alone turns false.
bool g_appActive = false;

uintptr_t Value(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

}  // namespace

Window* WindowFromHandle(HWND hwnd) { return Table().Get(Value(hwnd)); }

// Returns a copy, so a caller can destroy windows while looping over it. The reference from
// WindowsInCreationOrder changes underneath such a loop.
std::vector<HWND> AllWindows() { return CreationOrder(); }
const std::vector<HWND>& WindowsInCreationOrder() { return CreationOrder(); }

// Finds direct children, in creation order, and returns them as a separate list. Grandchildren
// need a further call, and owned windows do not count.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  for (HWND h : CreationOrder())
    if (WindowFromHandle(h)->parent == parent) out.push_back(h);
  return out;
}

// Climbs from hwnd through its parents, so a window is not its own descendant and ownership is
// ignored.
bool IsDescendant(HWND ancestor, HWND hwnd) {
  for (Window* w = WindowFromHandle(hwnd); w && w->parent; w = WindowFromHandle(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

// Climbs to the window without a parent, which is hwnd itself if it is already top level. An
// unknown handle gives null.
HWND TopLevelOf(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  while (w && w->parent) w = WindowFromHandle(w->parent);
  return w ? w->handle : nullptr;
}

HWND FocusWindow() { return WindowFromHandle(g_focus) ? g_focus : nullptr; }
HWND ActiveWindow() { return WindowFromHandle(g_active) ? g_active : nullptr; }
bool AppHasFocus() { return g_appActive; }

// Drops the focus if it is on the window or somewhere below it, since the whole branch is going.
// No messages are sent.
void ForgetFocus(HWND hwnd) {
  if (g_focus == hwnd || IsDescendant(hwnd, g_focus)) g_focus = nullptr;
  if (g_active == hwnd) g_active = nullptr;
}

// Moves activation between top-level windows, or takes it from the application as a whole. Window
// messages go out for real changes, so a repeated call with the same arguments does nothing.
void SetActiveTopLevel(HWND hwnd, bool active) {
  if (active) {
    bool wasAppActive = g_appActive;
    HWND previous = ActiveWindow();
    // The same window passes this test if the application was inactive: it then gets the full
    // activation again, without a WA_INACTIVE beforehand.
    if (previous == hwnd && wasAppActive) return;
    if (previous && previous != hwnd) SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    // The state is updated before the messages go out, so a handler that calls GetActiveWindow or
    // GetForegroundWindow sees the new window.
    g_appActive = true;
    g_active = hwnd;
    if (!wasAppActive) SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);  // the default procedure gives it the focus
  } else {
    if (!g_appActive) return;
    g_appActive = false;
    // The window last active is the one told, even if the caller named another. The argument
    // serves when there is no active window. g_active is left alone.
    HWND target = ActiveWindow() ? ActiveWindow() : hwnd;
    if (!WindowFromHandle(target)) return;
    SendMessageA(target, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(target, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(target, WM_ACTIVATEAPP, FALSE, 0);
    // Read after the deactivation messages, because their handlers may have moved the focus. It is
    // cleared before WM_KILLFOCUS, so GetFocus inside that handler gives null.
    HWND focus = FocusWindow();
    g_focus = nullptr;
    if (focus) SendMessageA(focus, WM_KILLFOCUS, 0, 0);
    // Keys held at this moment may be released while another application has the keyboard, and
    // would otherwise stay down here.
    ReleaseAllKeys();
  }
}

void DestroyAllWindows() {
  // Works from a copy, because DestroyWindow takes handles out of the creation order. Starting
  // with the top-level windows lets children and owned windows go in the usual order.
  std::vector<HWND> all = CreationOrder();
  for (HWND h : all)
    if (WindowFromHandle(h) && !WindowFromHandle(h)->parent) DestroyWindow(h);
  for (HWND h : CreationOrder()) DestroyWindow(h);
  g_focus = g_active = nullptr;
  g_appActive = false;
}

// Creation, split out so CreateWindowExA stays readable.
HWND CreateWindowRecord(DWORD exStyle, const WindowClass* cls, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance) {
  auto w = std::make_unique<Window>();
  w->cls = cls;
  // The window gets its own copy of the procedure, so replacing it later through GWLP_WNDPROC
  // leaves the class and its other windows alone.
  w->proc = cls->info.lpfnWndProc;
  w->instance = instance;
  w->title = title ? title : "";
  w->style = style;
  w->exStyle = exStyle;
  // WS_CHILD decides what two arguments mean. For a child they are the parent and a numeric id
  // packed into the menu handle; otherwise they are the owner and a real menu.
  bool child = (style & WS_CHILD) != 0;
  if (child) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
  } else {
    w->owner = parent;
    w->menu = menu;
  }
  // Taken before the move, which leaves w empty; from then on the table owns the record.
  Window* raw = w.get();
  HWND hwnd = reinterpret_cast<HWND>(Table().Add(std::move(w)));
  raw->handle = hwnd;
  CreationOrder().push_back(hwnd);

  if (child) {
    // CreateWindowExA has already checked that a child's parent is alive. Child positions arrive
    // relative to the parent's client area and are stored in screen coordinates: x = 10 under a
    // client area starting at 108 becomes 118.
    Window* p = WindowFromHandle(parent);
    x = (x == CW_USEDEFAULT ? 0 : x) + p->clientRect.left;
    y = (y == CW_USEDEFAULT ? 0 : y) + p->clientRect.top;
    if (width == CW_USEDEFAULT) width = 0;
    if (height == CW_USEDEFAULT) height = 0;
  } else {
    bridge::MonitorInfo monitor{};
    ActiveBackend().GetMonitor(0, &monitor);
    // A default x replaces y as well, and a default width replaces the height. On a 1920x1080
    // monitor at 0,0 that gives position 48,48 and size 1440x810.
    if (x == CW_USEDEFAULT) {
      x = monitor.x + 48;
      y = monitor.y + 48;
    }
    if (width == CW_USEDEFAULT) {
      width = monitor.width * 3 / 4;
      height = monitor.height * 3 / 4;
    }
  }
  // Negative sizes count as zero, so the rectangle is not inverted. The restore rectangle starts
  // out equal, so there is one before the first minimise or maximise.
  raw->windowRect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  raw->restoreRect = raw->windowRect;
  RecomputeClient(*raw);
  if (!child && menu) {
    if (Menu* m = MenuFromHandle(menu)) m->attachedTo = hwnd;
  }
  // Only top-level windows get a native counterpart; a child exists as a record alone. It comes
  // last because the backend receives the record with its style and rectangles filled in.
  if (!child) ActiveBackend().CreateNative(*raw);
  return hwnd;
}

// Takes the window out of the shared structures without sending it messages. The table entry goes
// last, because removing it frees the record that the earlier steps still use.
void ReleaseWindowRecord(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  if (w->native) ActiveBackend().DestroyNative(*w);
  if (w->menu) DetachMenu(w->menu, hwnd);
  DropMessagesOf(hwnd);
  ForgetFocus(hwnd);
  auto& order = CreationOrder();
  order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
  Table().Remove(Value(hwnd));
}

}  // namespace prism::win32

using namespace prism::win32;

// Checks the arguments, builds a hidden record, then runs the creation messages: size limits,
// WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE and finally the show. Handlers may destroy the window
// along the way, so the handle is checked between them and null is returned if it is gone.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  const WindowClass* cls = FindClass(lpClassName);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (hWndParent && !WindowFromHandle(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((dwStyle & WS_CHILD) && !hWndParent) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a child needs its parent
    return nullptr;
  }
  // A child is left out because its hMenu is an id, not a menu handle.
  if (!(dwStyle & WS_CHILD) && hMenu && !MenuFromHandle(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  // WS_VISIBLE is held back so that ShowWindow at the end finds a hidden window and performs the
  // whole transition. The CREATESTRUCT below still carries the requested style.
  HWND hwnd = CreateWindowRecord(dwExStyle, cls, lpWindowName, dwStyle & ~WS_VISIBLE, X, Y, nWidth, nHeight,
                                 hWndParent, hMenu, hInstance);
  Window* w = WindowFromHandle(hwnd);
  CREATESTRUCTA cs{lpParam,          hInstance,
                   hMenu,            hWndParent,
                   nHeight,          nWidth,
                   Y,                X,
                   static_cast<LONG>(dwStyle), lpWindowName,
                   lpClassName,      dwExStyle};
  // Frames that can be sized ask their limits first, as the real sequence does.
  if (!(dwStyle & WS_CHILD)) {
    w->minTrack = QueryMinTrackSize(hwnd);
    if ((w = WindowFromHandle(hwnd)) != nullptr) ActiveBackend().SyncMinimumSize(*w);
  }
  // The window procedure can refuse creation: with 0 from WM_NCCREATE, or with -1 from WM_CREATE
  // below. Either way a window that still exists is destroyed.
  if (!WindowFromHandle(hwnd) || !SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (WindowFromHandle(hwnd)) DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!WindowFromHandle(hwnd) || SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (WindowFromHandle(hwnd)) DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(w = WindowFromHandle(hwnd))) return nullptr;
  w->created = true;
  RECT client;
  GetClientRect(hwnd, &client);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (!(w = WindowFromHandle(hwnd))) return nullptr;
  // WM_MOVE reports the client area's corner, not the frame's. For a top-level window it is in
  // screen coordinates; for a child it is converted to the parent's client coordinates.
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  if (w->parent) ScreenToClient(w->parent, &origin);
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!WindowFromHandle(hwnd)) return nullptr;
  if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Showing the window sends messages too, so it may be gone by now.
  return WindowFromHandle(hwnd) ? hwnd : nullptr;
}

// Tears down a window with its children and the windows it owns. The record stays in the table
// until the end, so handlers can still use the handle during WM_DESTROY and WM_NCDESTROY.
BOOL WINAPI DestroyWindow(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A handler that destroys its own window again during teardown gets success and does not start a
  // second pass.
  if (w->destroying) return TRUE;
  w->destroying = true;
  // The native window disappears before the handlers run. This is a direct state change, so no
  // WM_SHOWWINDOW is sent.
  if (w->visible && !w->parent) {
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    ActiveBackend().SyncVisibility(*w);
  }
  // WM_DESTROY goes to the window before its children; WM_NCDESTROY after them.
  SendMessageA(hWnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hWnd)) DestroyWindow(child);
  // Loops over a copy, since destroying one owned window may remove others further on; those fail
  // the lookup and are skipped.
  for (HWND owned : AllWindows()) {
    Window* o = WindowFromHandle(owned);
    if (o && o->owner == hWnd && !o->destroying) DestroyWindow(owned);
  }
  if (WindowFromHandle(hWnd)) SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
  if (ActiveWindow() == hWnd) {
    ForgetFocus(hWnd);
  }
  // The window's menu goes with it, as published.
  if ((w = WindowFromHandle(hWnd)) && w->menu && MenuFromHandle(w->menu)) {
    HMENU menu = w->menu;
    // Cleared before the menu is destroyed, so ReleaseWindowRecord does not try to detach a menu
    // that no longer exists.
    w->menu = nullptr;
    DestroyMenu(menu);
  }
  ReleaseWindowRecord(hWnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w != nullptr;
}

// The window and its whole chain of parents must be visible: a visible child of a hidden parent
// gives FALSE.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
  for (Window* w = WindowFromHandle(hWnd); w; w = WindowFromHandle(w->parent)) {
    if (!w->visible) return FALSE;
    if (!w->parent) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w && w->iconic;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w && w->zoomed;
}

// Zero can be a real value as well as a failure. The last error is set on failure but not cleared
// on success, so a caller has to clear it beforehand to tell the two apart.
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    case DWLP_MSGRESULT:
      return w->dialogData[0];
    case 8:  // DWLP_DLGPROC on the 64-bit layout
      return w->dialogData[1];
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the write, because callers expect the previous value back, for instance to chain
  // to a replaced window procedure.
  LONG_PTR old = GetWindowLongPtrA(hWnd, nIndex);
  switch (nIndex) {
    case GWL_STYLE: {
      // The frame follows at the next SetWindowPos, as published; the backend
      // learns the style now so decorations match what the rectangles will say.
      DWORD style = static_cast<DWORD>(dwNewLong);
      // Visibility cannot be changed through the style. The bit is rebuilt from w->visible, so
      // writing a style without WS_VISIBLE to a shown window leaves it set.
      w->style = (style & ~WS_VISIBLE) | (w->visible ? WS_VISIBLE : 0);
      if (!w->parent) ActiveBackend().SyncStyle(*w);
      return old;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(dwNewLong);
      return old;
    case GWLP_WNDPROC:
      // A null procedure is refused with ERROR_INVALID_PARAMETER, as messages could no longer be
      // delivered.
      if (!dwNewLong) break;
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return old;
    case GWLP_ID:
      w->id = static_cast<int>(dwNewLong);
      return old;
    case GWLP_USERDATA:
      w->userData = dwNewLong;
      return old;
    case DWLP_MSGRESULT:
      w->dialogData[0] = dwNewLong;
      return old;
    case 8:
      w->dialogData[1] = dwNewLong;
      return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// The result is cut to 32 bits, so pointer-sized values need the Ptr form on a 64-bit build.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex)); }
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  // Style values are DWORD bit sets: keep them unsigned on the way through.
  LONG_PTR value = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
                       ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                       : static_cast<LONG_PTR>(dwNewLong);
  return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, value));
}

// The text travels as WM_SETTEXT, so the window procedure can intercept it, and the stored title
// is not touched here. A null string is sent as an empty one.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")));
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!WindowFromHandle(hWnd) || !lpString || nMaxCount <= 0) return 0;
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
  if (!WindowFromHandle(hWnd)) return 0;
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND WINAPI GetParent(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) return nullptr;
  return w->parent ? w->parent : w->owner;
}

// Returns whether the window was disabled before, not whether the call succeeded. If the state is
// already as asked, no message is sent.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  bool enable = bEnable != FALSE;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // A disabled window must not keep the keyboard. Its WM_KILLFOCUS therefore arrives before
  // WM_ENABLE, with the style bit already set.
  if (!enable && (FocusWindow() == hWnd)) SetFocus(nullptr);
  SendMessageA(hWnd, WM_ENABLE, enable, 0);
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w && !(w->style & WS_DISABLED);
}

HWND WINAPI GetFocus(void) { return FocusWindow(); }

// Passing null takes the focus away without giving it to another window. A null result may mean
// that nothing had the focus before, or that the handle was invalid; the latter sets the last
// error.
HWND WINAPI SetFocus(HWND hWnd) {
  HWND previous = FocusWindow();
  if (hWnd && !WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (hWnd == previous) return previous;
  // Stored before either message, so GetFocus in both handlers gives the new window.
  g_focus = hWnd;
  if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the window that was to receive the focus.
  if (hWnd && WindowFromHandle(hWnd)) SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND WINAPI GetActiveWindow(void) { return ActiveWindow(); }
// While the application is inactive there is no foreground window, although GetActiveWindow still
// returns the last active one.
HWND WINAPI GetForegroundWindow(void) { return AppHasFocus() ? ActiveWindow() : nullptr; }

// A child handle is accepted and activates the top-level window above it.
BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  HWND top = TopLevelOf(hWnd);
  if (!top) return FALSE;
  SetActiveTopLevel(top, true);
  return TRUE;
}
