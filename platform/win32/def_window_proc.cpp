// DefWindowProcA: the default answers the shell relies on (WM_CLOSE destroys the
// window, WM_PAINT validates, Alt/F10 open the menu bar through SC_KEYMENU,
// WM_WINDOWPOSCHANGED reports WM_SIZE/WM_MOVE, ...).
#include <windows.h>

#include <algorithm>

#include "win32/backend.h"
#include "win32/window_system.h"

using namespace prism::win32;

namespace {

// Supplies the default reaction to window messages, often by turning one message into another.
// System keys become WM_SYSCOMMAND, SystemCommand turns that into WM_CLOSE, the menu loop or a
// ShowWindow call, and WM_CLOSE ends in DestroyWindow. Title messages work on the Window record,
// while HitTest places a screen point against its rectangles. Messages sent from here run window
// procedures that may destroy the window, so a Window pointer fetched earlier must be looked up
// again before further use.
LRESULT HitTest(const Window& w, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&w.clientRect, p)) return HTCLIENT;
  if (!PtInRect(&w.windowRect, p)) return HTNOWHERE;
  RECT in = NonClientInsets(w.style, w.exStyle, false);
  // The left inset serves as the thickness of the top border. With the window top at 100, an inset
  // of 4, the client top at 144 and a menu bar of 20, y 100 to 103 is border, 104 to 123 caption
  // and 124 to 143 menu.
  if (p.y < w.clientRect.top && p.y >= w.windowRect.top + in.left && p.x >= w.clientRect.left &&
      p.x < w.clientRect.right)
    return w.menu && p.y >= w.clientRect.top - ActiveBackend().Metrics().menuBar ? HTMENU : HTCAPTION;
  return HTBORDER;
}

LRESULT SystemCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The low four bits of a system command are not part of its code, so they are masked off before
  // comparing.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      SendMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_KEYMENU:
      // lParam: the character typed with Alt, 0 for Alt alone or F10.
      RunMenuLoop(hwnd, static_cast<char>(lParam & 0xFF));
      break;
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    default:  // SC_SIZE, SC_MOVE (keyboard-driven frame drags), SC_MONITORPOWER, ...
      break;
  }
  return 0;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName) w->title = cs->lpszName;
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hWnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
      w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (w->native) ActiveBackend().SyncStyle(*w);
      return TRUE;
    case WM_GETTEXT: {
      // A zero size has to leave here, because wParam - 1 would wrap to a huge count below.
      if (!lParam || wParam == 0) return 0;
      // One byte is kept for the terminator: a title of 6 characters and a buffer of 4 copy 3
      // characters and return 3.
      size_t n = std::min(w->title.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->title.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->title.size());
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin{0, 0};
        ClientToScreen(hWnd, &origin);
        // A child reports its position in the parent's client coordinates, a top-level window in
        // screen coordinates.
        if (w->parent) ScreenToClient(w->parent, &origin);
        SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      // The WM_MOVE handler may have destroyed the window, hence the new lookup. A minimized
      // window gets no WM_SIZE from here.
      if (!(pos->flags & SWP_NOSIZE) && (w = WindowFromHandle(hWnd)) && !w->iconic) {
        RECT c;
        GetClientRect(hWnd, &c);
        SendMessageA(hWnd, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !w->iconic) SetFocus(hWnd);
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NCHITTEST:
      return HitTest(*w, lParam);
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && w->cls && w->cls->info.hCursor) {
        SetCursor(w->cls->info.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window.
      if (wParam == VK_F4 && (lParam & (1L << 29))) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Alt released alone, or F10: keyboard access to the menu bar.
      if ((wParam == VK_MENU && AltPressedAlone()) || wParam == VK_F10)
        SendMessageA(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt+letter that no accelerator took: the menu bar with that mnemonic.
      if (wParam != VK_RETURN && wParam != VK_ESCAPE)
        SendMessageA(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(hWnd, wParam, lParam);
    case WM_POWERBROADCAST:
      return TRUE;
    case WM_NCACTIVATE:
      return TRUE;
    default:
      return 0;
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure counts as a message answered with 0.
  if (!lpPrevWndFunc) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
