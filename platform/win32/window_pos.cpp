// Window geometry: the non-client frame, AdjustWindowRect, the rectangles,
// SetWindowPos/ShowWindow and the state changes the caption buttons and frame
// drags make, with the WM_SIZE/WM_MOVE messages they produce.
#include <windows.h>

#include <algorithm>
#include <set>

#include "win32/backend.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Holds the windows in the middle of a user drag. Membership is what pairs WM_ENTERSIZEMOVE with
// WM_EXITSIZEMOVE.
std::set<HWND>& SizeMoveWindows() {
  static std::set<HWND> windows;
  return windows;
}

// Where a minimised window's rectangle is reported, as published.
constexpr RECT kIconicRect{-32000, -32000, -32000 + 160, -32000 + 28};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The window rectangle of a maximised window: its client area plus caption and
// menu fill the monitor, the sizing border lies outside it.
RECT MaximizedRect(const Window& w) {
  bridge::MonitorInfo m{};
  ActiveBackend().GetMonitor(ActiveBackend().MonitorOfWindow(w), &m);
  RECT insets = NonClientInsets(w.style, w.exStyle, w.menu != nullptr);
  // The left inset is the border alone, whereas the top one also contains caption and menu. With a
  // border of 8 on a 1920x1080 monitor at 0,0 the result is -8, -8, 1928, 1088.
  int border = insets.left;
  return RECT{m.x - border, m.y - border, m.x + m.width + border, m.y + m.height + border};
}

}  // namespace

RECT MaximizedWindowRect(const Window& w) { return MaximizedRect(w); }

// Computes how far the frame reaches inwards on each side. Children use fixed widths and have
// neither caption nor menu; top-level windows take their metrics from the backend. The widest
// border style wins when several bits are set.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  if (style & WS_CHILD) {
    int b = (style & WS_BORDER) ? 1 : 0;
    if (exStyle & WS_EX_CLIENTEDGE) b += 2;
    return RECT{b, b, b, b};
  }
  FrameMetrics m = ActiveBackend().Metrics();
  int border = 0;
  if (style & WS_THICKFRAME)
    border = m.sizingBorder;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    border = m.fixedBorder;
  else if (style & WS_BORDER)
    border = m.thinBorder;
  int top = border;
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both must be present. One of
  // them alone merely selects a border above.
  if ((style & WS_CAPTION) == WS_CAPTION) top += m.caption;
  if (hasMenu) top += m.menuBar;
  // With a border of 8, a caption of 23 and a menu bar of 20 this is 8, 51, 8, 8.
  return RECT{border, top, border, border};
}

// Derives the client rectangle from the window rectangle, so it must run after a change to that.
// Both are in screen coordinates.
void RecomputeClient(Window& w) {
  RECT in = NonClientInsets(w.style, w.exStyle, !w.parent && w.menu != nullptr);
  RECT r = w.windowRect;
  // A frame larger than the window gives an empty client area, not an inverted one: in a window 10
  // wide with insets of 8, the right edge would fall at 2 and is raised to 8.
  w.clientRect = RECT{r.left + in.left, r.top + in.top, std::max(r.left + in.left, r.right - in.right),
                      std::max(r.top + in.top, r.bottom - in.bottom)};
}

// The common path for geometry changes: it offers the new position to the window, stores it,
// carries the children along and reports what really changed.
void ApplyWindowRect(HWND hwnd, const RECT& rect, UINT extraFlags) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  WINDOWPOS pos{hwnd, nullptr, rect.left, rect.top, Width(rect), Height(rect), extraFlags};
  // WINDOWPOS describes a child relative to its parent's client area, so the screen position is
  // converted here and converted back below.
  if (w->parent) {
    Window* p = WindowFromHandle(w->parent);
    pos.x -= p ? p->clientRect.left : 0;
    pos.y -= p ? p->clientRect.top : 0;
  }
  // The handler may edit pos, which is why the target is built from pos afterwards and not from
  // the rect argument. It may also destroy the window.
  if (!(extraFlags & SWP_NOSENDCHANGING)) {
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = WindowFromHandle(hwnd))) return;
  }
  RECT oldWindow = w->windowRect, oldClient = w->clientRect;
  RECT target;
  if (w->parent) {
    // Fetched again, because the handler may have moved or destroyed the parent.
    Window* p = WindowFromHandle(w->parent);
    int ox = p ? p->clientRect.left : 0, oy = p ? p->clientRect.top : 0;
    target = RECT{pos.x + ox, pos.y + oy, pos.x + ox + std::max(pos.cx, 0), pos.y + oy + std::max(pos.cy, 0)};
  } else {
    target = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  }
  w->windowRect = target;
  RecomputeClient(*w);
  // Children keep their place relative to the client area.
  int moveX = w->clientRect.left - oldClient.left, moveY = w->clientRect.top - oldClient.top;
  // Stored rectangles are screen positions, so the whole subtree has to shift with the client
  // area. The children get no messages, as nothing changed from their point of view.
  if (moveX || moveY) {
    std::vector<HWND> stack = ChildrenOf(hwnd);
    while (!stack.empty()) {
      HWND c = stack.back();
      stack.pop_back();
      if (Window* cw = WindowFromHandle(c)) {
        OffsetRect(&cw->windowRect, moveX, moveY);
        OffsetRect(&cw->clientRect, moveX, moveY);
        for (HWND cc : ChildrenOf(c)) stack.push_back(cc);
      }
    }
  }
  // SWP_FRAMECHANGED counts as a size change, so the window hears about a new frame even if its
  // measurements are equal.
  bool sized = Width(w->clientRect) != Width(oldClient) || Height(w->clientRect) != Height(oldClient) ||
               Width(w->windowRect) != Width(oldWindow) || Height(w->windowRect) != Height(oldWindow) ||
               (extraFlags & SWP_FRAMECHANGED);
  // Judged by the client corner. A wider border can therefore count as a move although the window
  // rectangle stays put.
  bool moved = moveX || moveY;
  // The caller's SWP_NOSIZE and SWP_NOMOVE are replaced by what actually happened, so the handler
  // can rely on them.
  pos.flags = (extraFlags & ~(SWP_NOSIZE | SWP_NOMOVE)) | (sized ? 0 : SWP_NOSIZE) | (moved ? 0 : SWP_NOMOVE);
  if (!sized && !moved) return;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if ((w = WindowFromHandle(hwnd)) && w->visible) MarkInvalid(hwnd, true);
}

// Lets the window adjust the default limits through WM_GETMINMAXINFO, then stores and returns the
// minimum. The other values in the structure are offered but not read back.
POINT QueryMinTrackSize(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return POINT{0, 0};
  bridge::MonitorInfo m{};
  ActiveBackend().GetMonitor(ActiveBackend().MonitorOfWindow(*w), &m);
  MINMAXINFO info{};
  info.ptMaxSize = POINT{m.width, m.height};
  info.ptMaxPosition = POINT{0, 0};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{m.width * 2, m.height * 2};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The handler may have destroyed the window. The answer lies in the local structure, so it can
  // still be returned.
  if ((w = WindowFromHandle(hwnd))) w->minTrack = info.ptMinTrackSize;
  return info.ptMinTrackSize;
}

void ApplyMinimized(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || w->iconic) return;
  // If the window is maximised, restoreRect already holds the rectangle from before that and must
  // not be overwritten.
  if (!w->zoomed) w->restoreRect = w->windowRect;
  w->iconic = true;
  w->style |= WS_MINIMIZE;
  // windowRect keeps its old value while minimised, and GetWindowRect reports kIconicRect in its
  // place. WM_SIZE is therefore sent directly, without going through ApplyWindowRect.
  SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
}

void ApplyMaximized(HWND hwnd, const RECT& rect) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  // The rectangle is saved only when coming from the normal state; otherwise the maximised one
  // would replace the rectangle to return to.
  if (!w->zoomed && !w->iconic) w->restoreRect = w->windowRect;
  w->iconic = false;
  w->zoomed = true;
  // Flags and style bits change before the rectangle is applied, so handlers that run during it
  // see the new state.
  w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
  ApplyWindowRect(hwnd, rect, SWP_FRAMECHANGED | SWP_NOZORDER);
}

void ApplyRestored(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  // zoomed survives minimising. After maximise and then minimise, the first restore brings back
  // the maximised window and a second one the normal rectangle.
  if (w->iconic) {
    w->iconic = false;
    w->style &= ~WS_MINIMIZE;
    // A window minimised from maximised comes back maximised.
    ApplyWindowRect(hwnd, w->zoomed ? w->windowRect : w->restoreRect, SWP_FRAMECHANGED | SWP_NOZORDER);
  } else if (w->zoomed) {
    w->zoomed = false;
    w->style &= ~WS_MAXIMIZE;
    ApplyWindowRect(hwnd, w->restoreRect, SWP_FRAMECHANGED | SWP_NOZORDER);
  }
}

// A second begin for the same window is ignored. The limits are refreshed before the drag starts,
// because UserSetWindowRect clamps against them.
void BeginUserSizeMove(HWND hwnd) {
  if (!WindowFromHandle(hwnd) || SizeMoveWindows().count(hwnd)) return;
  SizeMoveWindows().insert(hwnd);
  QueryMinTrackSize(hwnd);
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

void UserSetWindowRect(HWND hwnd, const RECT& rect) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  RECT r = rect;
  bool clamped = false;
  // The size grows at the right and bottom while the top left corner stays: with a minimum of 136,
  // a rectangle from 100 to 180 becomes 100 to 236.
  if (Width(r) < w->minTrack.x) {
    r.right = r.left + w->minTrack.x;
    clamped = true;
  }
  if (Height(r) < w->minTrack.y) {
    r.bottom = r.top + w->minTrack.y;
    clamped = true;
  }
  ApplyWindowRect(hwnd, r, SWP_NOZORDER | SWP_NOACTIVATE);
  // The native window has the size the user dragged it to, so after clamping it is brought back in
  // line with the record.
  if (clamped && (w = WindowFromHandle(hwnd)) && w->native) ActiveBackend().SyncGeometry(*w);
}

void EndUserSizeMove(HWND hwnd) {
  // Erasing doubles as the test: an end without a begin sends nothing, and the entry goes even if
  // the window has died meanwhile.
  if (!SizeMoveWindows().erase(hwnd)) return;
  if (WindowFromHandle(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

bool InUserSizeMove(HWND hwnd) { return SizeMoveWindows().count(hwnd) != 0; }

}  // namespace prism::win32

using namespace prism::win32;

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // WS_CHILD is masked out, so the top-level frame rules apply. With insets of 8, 31, 8, 8 the
  // rectangle 0, 0, 640, 480 becomes -8, -31, 648, 488.
  RECT in = NonClientInsets(dwStyle & ~WS_CHILD, dwExStyle, bMenu != FALSE);
  lpRect->left -= in.left;
  lpRect->top -= in.top;
  lpRect->right += in.right;
  lpRect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Window* w = WindowFromHandle(hWnd);
  if (!w || !lpRect) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = w->iconic ? kIconicRect : w->windowRect;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  Window* w = WindowFromHandle(hWnd);
  if (!w || !lpRect) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A minimised window has an empty client area, although the stored rectangle is kept for its
  // return.
  if (w->iconic)
    *lpRect = RECT{0, 0, 0, 0};
  else
    *lpRect = RECT{0, 0, Width(w->clientRect), Height(w->clientRect)};
  return TRUE;
}

// Client rectangles are stored in screen coordinates for children too, so one subtraction is
// enough and the parents need not be walked.
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  Window* w = WindowFromHandle(hWnd);
  if (!w || !lpPoint) return FALSE;
  RECT c = w->iconic ? kIconicRect : w->clientRect;
  lpPoint->x -= c.left;
  lpPoint->y -= c.top;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  Window* w = WindowFromHandle(hWnd);
  if (!w || !lpPoint) return FALSE;
  RECT c = w->iconic ? kIconicRect : w->clientRect;
  lpPoint->x += c.left;
  lpPoint->y += c.top;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Starts from the present rectangle, so SWP_NOMOVE and SWP_NOSIZE simply leave their part of it
  // unchanged.
  RECT rect = w->windowRect;
  if (!(uFlags & SWP_NOMOVE)) {
    int x = X, y = Y;
    if (Window* p = WindowFromHandle(w->parent)) {
      x += p->clientRect.left;
      y += p->clientRect.top;
    }
    // Shifts the rectangle without changing its size. The resize below measures from the left and
    // top edges, so the move has to come first.
    OffsetRect(&rect, x - rect.left, y - rect.top);
  }
  if (!(uFlags & SWP_NOSIZE)) {
    rect.right = rect.left + std::max(cx, 0);
    rect.bottom = rect.top + std::max(cy, 0);
  }
  // Of the ordering argument only the two topmost values have an effect, and they change just the
  // style bit.
  if (!(uFlags & SWP_NOZORDER)) {
    if (hWndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (hWndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  // Showing and hiding are left out of the flags passed on, since ShowWindow handles them below.
  ApplyWindowRect(hWnd, rect, uFlags & (SWP_FRAMECHANGED | SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOZORDER));
  if (!(w = WindowFromHandle(hWnd))) return TRUE;
  // Runs even if the rectangle stayed the same, so a style changed beforehand through
  // SetWindowLongPtrA takes effect here.
  if (w->native) {
    ActiveBackend().SyncStyle(*w);
    ActiveBackend().SyncGeometry(*w);
  }
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns whether the window was visible before the call. Visibility changes first, then the
// minimised or maximised state, then activation.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasVisible = w->visible;
  if (nCmdShow == SW_HIDE) {
    if (!w->visible) return FALSE;
    SendMessageA(hWnd, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = WindowFromHandle(hWnd))) return wasVisible;
    // Changed after WM_SHOWWINDOW, so its handler still finds the window in its old state. Showing
    // follows the same order.
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    if (w->native) ActiveBackend().SyncVisibility(*w);
    return wasVisible;
  }
  if (!w->visible) {
    SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = WindowFromHandle(hWnd))) return wasVisible;
    w->visible = true;
    w->style |= WS_VISIBLE;
    if (w->native) ActiveBackend().SyncVisibility(*w);
    MarkInvalid(hWnd, true);
  }
  switch (nCmdShow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      ApplyMinimized(hWnd);
      break;
    case SW_MAXIMIZE:
      if (!w->parent) ApplyMaximized(hWnd, MaximizedRect(*w));
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      ApplyRestored(hWnd);
      break;
    // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE end up here and leave a minimised or maximised
    // window as it is.
    default:
      break;
  }
  if (!(w = WindowFromHandle(hWnd))) return wasVisible;
  if (w->native) {
    ActiveBackend().SyncState(*w);
    ActiveBackend().SyncGeometry(*w);
  }
  // SW_MINIMIZE does not activate, but SW_SHOWMINIMIZED does. Children are left out because
  // activation belongs to top-level windows.
  bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE &&
                  nCmdShow != SW_MINIMIZE && !w->parent;
  if (activate) SetActiveTopLevel(hWnd, true);
  return wasVisible;
}
