// The message queue of the one UI thread: posted messages first in first out,
// sent messages delivered at once, WM_QUIT once the posted messages are gone,
// WM_PAINT only when a window is invalid and nothing else is waiting.
#include <windows.h>

#include <deque>

#include "win32/backend.h"
#include "win32/close_signals.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Holds posted messages in a deque, while WM_QUIT and WM_PAINT are not queued but made on demand
// from the quit flag and each window's invalid flag. PeekMessageA first lets the backend add its
// events, then FindMessage picks the next message; GetMessageA and WaitMessage repeat that,
// blocking in the backend between attempts. SendMessageA and DispatchMessageA call the window
// procedure directly. The state is shared without locks, so all of this belongs on the one UI
// thread.
std::deque<MSG>& Posted() {
  static std::deque<MSG> posted;
  return posted;
}
bool g_quitPosted = false;
int g_quitCode = 0;
DWORD g_lastMessageTime = 0;

// A close signal closes the application window: the first top-level window
// without an owner that is still there. False while there is none.
bool PostCloseForSignal() {
  for (HWND hwnd : WindowsInCreationOrder()) {
    const Window* w = WindowFromHandle(hwnd);
    if (w && !w->parent && !w->owner && !w->destroying && !(w->style & WS_CHILD)) {
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
      return true;
    }
  }
  return false;
}

// Time and cursor position are taken when the message is made, so a posted message carries the
// moment of posting, not of retrieval.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, timeGetTime(), {0, 0}};
  GetCursorPos(&msg.pt);
  return msg;
}

// hwnd filter as published: null = any message of the thread, (HWND)-1 = only
// messages posted with a null window, else the window and its children.
bool WindowMatches(HWND filter, HWND target) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  return target == filter || IsDescendant(filter, target);
}

bool RangeMatches(UINT message, UINT first, UINT last) {
  // Zero for both bounds means no filter; otherwise both ends are included, so 0x100 to 0x108
  // accepts 0x108.
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// The next deliverable message, in the published order; false when none.
bool FindMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  auto& posted = Posted();
  // Takes the oldest match; messages the filter skips keep their place and order.
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (WindowMatches(filter, it->hwnd) && RangeMatches(it->message, first, last)) {
      *out = *it;
      if (remove) posted.erase(it);
      return true;
    }
  }
  // Reached only when no posted message matches. After PostQuitMessage(3) with two messages
  // waiting, an unfiltered loop gets those two first, then WM_QUIT with wParam 3.
  if (g_quitPosted && RangeMatches(WM_QUIT, first, last)) {  // whatever the window filter
    *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
    // Clearing the flag on removal makes each quit request arrive once.
    if (remove) g_quitPosted = false;
    return true;
  }
  if (RangeMatches(WM_PAINT, first, last)) {
    // Nothing here creates or destroys windows, so the list is read in place.
    for (HWND hwnd : WindowsInCreationOrder()) {
      Window* w = WindowFromHandle(hwnd);
      // Hidden windows keep their invalid flag but get no WM_PAINT until they are visible.
      if (w && w->invalid && IsWindowVisible(hwnd) && WindowMatches(filter, hwnd)) {
        // WM_PAINT stays until the window is validated, whatever the remove flag.
        *out = MakeMessage(hwnd, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void MarkInvalid(HWND hwnd, bool invalid) {
  if (Window* w = WindowFromHandle(hwnd)) w->invalid = invalid;
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Posted().push_back(MakeMessage(hwnd, message, wParam, lParam));
}

void DropMessagesOf(HWND hwnd) {
  auto& posted = Posted();
  // erase returns the next element, so the iterator advances only when nothing was removed.
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->hwnd == hwnd)
      it = posted.erase(it);
    else
      ++it;
  }
}

void ResetQueue() {
  Posted().clear();
  g_quitPosted = false;
  g_quitCode = 0;
}

bool QuitPending() { return g_quitPosted; }

bool DispatchPendingMessages() {
  MSG msg;
  // Peeks without removing so that WM_QUIT stays pending for the caller's own loop, and false
  // reports it. An invalid visible window yields WM_PAINT again on every pass, so the loop relies
  // on paint handlers validating their window.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return false;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

}  // namespace prism::win32

using namespace prism::win32;

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF))) {  // HWND_BROADCAST
    // A broadcast reaches top-level windows only, with a separate message queued for each.
    for (HWND h : AllWindows())
      if (!WindowFromHandle(h)->parent) Posted().push_back(MakeMessage(h, Msg, wParam, lParam));
    return TRUE;
  }
  if (hWnd && !WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Posted().push_back(MakeMessage(hWnd, Msg, wParam, lParam));
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // w is not touched once the procedure runs, since the procedure may destroy the window.
  WNDPROC proc = w->proc;
  return proc ? proc(hWnd, Msg, wParam, lParam) : DefWindowProcA(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ActiveBackend().ProcessEvents(false);
  if (CloseSignalPending() && PostCloseForSignal()) CloseSignalHandled();
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  if (!FindMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return FALSE;
  if (remove) {
    g_lastMessageTime = lpMsg->time;
    ApplyRetrievedKeyMessage(*lpMsg);
  }
  return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg || (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !WindowFromHandle(hWnd))) {
    SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    // BOOL is an int, so a caller testing only for nonzero treats this error as a message; the
    // result has three cases.
    return -1;
  }
  while (!PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) ActiveBackend().ProcessEvents(true);
  // WM_QUIT is still written to lpMsg, so the caller can read the exit code from wParam.
  return lpMsg->message != WM_QUIT;
}

BOOL WINAPI WaitMessage(void) {
  MSG msg;
  while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) ActiveBackend().ProcessEvents(true);
  return TRUE;
}

DWORD WINAPI GetMessageTime(void) { return g_lastMessageTime; }

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  // Messages posted with a null window have no procedure to call and end here.
  if (!lpMsg || !lpMsg->hwnd) return 0;
  // The window may have been destroyed after the message was retrieved, so the handle is checked
  // again.
  Window* w = WindowFromHandle(lpMsg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WNDPROC proc = w->proc;
  return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam)
              : DefWindowProcA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
  // Only a flag is set, so calling again before WM_QUIT is retrieved just replaces the exit code.
  g_quitPosted = true;
  g_quitCode = nExitCode;
}

// Invalidation is one flag per window: the rectangle is ignored, and GetUpdateRect reports the
// whole client area.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* /*lpRect*/, BOOL /*bErase*/) {
  if (!hWnd) {  // every window
    for (HWND h : AllWindows()) MarkInvalid(h, true);
    return TRUE;
  }
  if (!WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MarkInvalid(hWnd, true);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* /*lpRect*/) {
  if (hWnd && !WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!hWnd) {
    for (HWND h : AllWindows()) MarkInvalid(h, false);
    return TRUE;
  }
  MarkInvalid(hWnd, false);
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL /*bErase*/) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) return FALSE;
  if (lpRect) {
    if (w->invalid)
      GetClientRect(hWnd, lpRect);
    else
      SetRectEmpty(lpRect);
  }
  return w->invalid;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Sent directly, so painting happens before the call returns and ahead of anything queued.
  if (w->invalid && IsWindowVisible(hWnd)) SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}
