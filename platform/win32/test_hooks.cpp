// The test interface of the window layer (prism/test_hooks.h): events injected
// along the same paths the desktop backend uses.
#include "prism/test_hooks.h"

#include <algorithm>

#include "win32/backend.h"
#include "win32/frame_script.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// The hook is a function-local static, built on first use, so it exists whenever another file's
// static initialisation asks for it. BoxHook follows the same pattern.
std::function<bool()>& IdleHook() {
  static std::function<bool()> hook;
  return hook;
}
std::function<int(const test::MessageBoxRecord&)>& BoxHook() {
  static std::function<int(const test::MessageBoxRecord&)> hook;
  return hook;
}
int g_presentedFrames = 0;
bool g_focusTaken = false;

// Gives the answer used when no message box hook is set. Masking with MB_TYPEMASK strips icon and
// default-button bits first: MB_YESNO | MB_ICONERROR is 0x14, which masks to 0x4 and answers
// IDYES. MB_OK and MB_OKCANCEL reach the final IDOK.
int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
  }
  return IDOK;
}

// Keeps the window's top left corner and grows the client size by the frame. With insets of 8, 31,
// 8, 8 a 640x480 client needs a 656x519 window.
RECT WindowRectForClient(const Window& w, int clientWidth, int clientHeight) {
  RECT in = NonClientInsets(w.style, w.exStyle, w.menu != nullptr);
  return RECT{w.windowRect.left, w.windowRect.top, w.windowRect.left + in.left + clientWidth + in.right,
              w.windowRect.top + in.top + clientHeight + in.bottom};
}

}  // namespace

bool RunIdleHook() { return IdleHook() ? IdleHook()() : false; }

int HeadlessMessageBoxAnswer(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (!BoxHook()) return FirstButton(type);
  return BoxHook()(test::MessageBoxRecord{owner, caption, text, type});
}

void CountPresentedFrame() { ++g_presentedFrames; }
bool HeadlessFocusTaken() { return g_focusTaken; }

}  // namespace prism::win32

namespace prism::test {

using namespace prism::win32;

void InjectKeyDown(UINT vk) { KeyEvent(vk, true); }
void InjectKeyUp(UINT vk) { KeyEvent(vk, false); }

// Alt goes down first and comes up last, so both events of the key arrive while it is held.
void InjectKeyPress(UINT vk, bool alt) {
  if (alt) KeyEvent(VK_MENU, true);
  KeyEvent(vk, true);
  KeyEvent(vk, false);
  if (alt) KeyEvent(VK_MENU, false);
}

// Plays a frame drag as begin, a series of interpolated sizes, then end. The request is a client
// size, while UserSetWindowRect takes window rectangles and may still enlarge them to the minimum.
void InjectUserResize(HWND hwnd, int clientWidth, int clientHeight, int steps) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // Zero or negative steps become one, which keeps the division below valid and makes the final
  // size reachable.
  steps = std::max(steps, 1);
  BeginUserSizeMove(hwnd);
  for (int i = 1; i <= steps; ++i) {
    // A handler run by the previous step may have destroyed the window, so the pointer is fetched
    // anew.
    if (!(w = WindowFromHandle(hwnd))) return;
    // Interpolates from the starting size, so rounding does not build up and the last step lands
    // exactly on the target: 800 to 1000 in four steps gives 850, 900, 950, 1000.
    int cw = client.right + (clientWidth - client.right) * i / steps;
    int ch = client.bottom + (clientHeight - client.bottom) * i / steps;
    UserSetWindowRect(hwnd, WindowRectForClient(*w, cw, ch));
  }
  EndUserSizeMove(hwnd);
}

void InjectUserMove(HWND hwnd, int x, int y) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  BeginUserSizeMove(hwnd);
  if ((w = WindowFromHandle(hwnd))) {
    RECT r = w->windowRect;
    OffsetRect(&r, x - r.left, y - r.top);
    UserSetWindowRect(hwnd, r);
  }
  EndUserSizeMove(hwnd);
}

void InjectMinimize(HWND hwnd) { ApplyMinimized(hwnd); }

void InjectMaximize(HWND hwnd) {
  if (Window* w = WindowFromHandle(hwnd)) ApplyMaximized(hwnd, MaximizedWindowRect(*w));
}

void InjectRestore(HWND hwnd) { ApplyRestored(hwnd); }

void InjectMenuLoop(HWND hwnd, UINT commandId) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !w->menu) return;
  MenuLoopEntered(hwnd);
  MenuLoopExited(hwnd, commandId);
}

// Posted, not sent: nothing happens until the queue is pumped.
void InjectCloseBox(HWND hwnd) { PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void InjectFocus(HWND hwnd, bool hasFocus) {
  g_focusTaken = !hasFocus;
  HWND top = TopLevelOf(hwnd);
  if (top) SetActiveTopLevel(top, hasFocus);
}

int PumpMessages() {
  int count = 0;
  MSG msg;
  HWND lastPaint = nullptr;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // The peek left WM_QUIT in the queue, so the program's own loop still finds it.
    if (msg.message == WM_QUIT) break;
    // A window that does not validate on WM_PAINT would be offered it forever.
    if (msg.message == WM_PAINT) {
      if (msg.hwnd == lastPaint) break;
      lastPaint = msg.hwnd;
    } else {
      lastPaint = nullptr;
    }
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++count;
  }
  return count;
}

void SetIdleHook(std::function<bool()> hook) { IdleHook() = std::move(hook); }
void SetMessageBoxHook(std::function<int(const MessageBoxRecord&)> hook) { BoxHook() = std::move(hook); }

int PresentedFrameCount() { return g_presentedFrames; }

bool LastShownFrame(HWND hwnd, std::vector<unsigned char>* bgra, int* width, int* height) {
  return HeadlessLastFrame(TopLevelOf(hwnd), bgra, width, height);
}

// The hooks go first, so messages sent during destruction cannot call into a finished test. The
// windows go before the queue is reset, so whatever their handlers post is still covered by it.
void ResetWindowSystem() {
  IdleHook() = nullptr;
  BoxHook() = nullptr;
  DestroyAllWindows();
  ResetQueue();
  ReleaseAllKeys();
  ClearMessageBoxes();
  HeadlessForgetFrames();
  ResetFrameScript();
  g_presentedFrames = 0;
  g_focusTaken = false;
}

}  // namespace prism::test
