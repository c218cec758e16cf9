// The window layer's test interface: events injected along the same paths the
// desktop backend uses, the message loop stepped, message boxes answered and read.
#include "prism_testing/window_hooks.h"

#include <algorithm>

#include "bridge/window_bridge.h"
#include "win32/backend.h"
#include "win32/frame_script.h"
#include "win32/window_system.h"

namespace prism::test {
namespace {

using namespace prism::win32;

// The log is built on first use, so a box recorded during static initialization still finds a
// constructed vector.
std::vector<MessageBoxRecord>& BoxLog() {
  static std::vector<MessageBoxRecord> log;
  return log;
}

// Every box shown is recorded from the start of the process: any test that reads
// the log links this file, and with it this registration.
const bool g_recording = [] {
  SetMessageBoxRecorder([](HWND owner, const std::string& caption, const std::string& text, UINT type) {
    BoxLog().push_back(MessageBoxRecord{owner, caption, text, type});
  });
  return true;
}();

// Keeps the window's top-left and grows the client size by the frame insets: with left 100, insets
// of 4 on each side and a client width of 640, right becomes 748.
RECT WindowRectForClient(const Window& w, int clientWidth, int clientHeight) {
  RECT in = NonClientInsets(w.style, w.exStyle, w.menu != nullptr);
  return RECT{w.windowRect.left, w.windowRect.top, w.windowRect.left + in.left + clientWidth + in.right,
              w.windowRect.top + in.top + clientHeight + in.bottom};
}

}  // namespace

void InjectKeyDown(UINT vk) { KeyEvent(vk, true); }
void InjectKeyUp(UINT vk) { KeyEvent(vk, false); }

void InjectKeyPress(UINT vk, bool alt) {
  // Alt goes down first and comes up last, so both events of the key happen while it is held and
  // become WM_SYSKEYDOWN and WM_SYSKEYUP.
  if (alt) KeyEvent(VK_MENU, true);
  KeyEvent(vk, true);
  KeyEvent(vk, false);
  if (alt) KeyEvent(VK_MENU, false);
}

void InjectUserResize(HWND hwnd, int clientWidth, int clientHeight, int steps) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // At least one step is needed, since the loop divides by steps.
  steps = std::max(steps, 1);
  BeginUserSizeMove(hwnd);
  for (int i = 1; i <= steps; ++i) {
    // The messages sent by each step can destroy the window, so the record is looked up again
    // instead of keeping the old pointer.
    if (!(w = WindowFromHandle(hwnd))) return;
    // Each step is computed from the starting size, so rounding does not add up: 800 to 1000 in 3
    // steps gives 866, 933 and exactly 1000.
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
    // Shifting by the difference keeps the size: a window at left 50 moved to x 120 shifts both
    // edges by 70.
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

void InjectCloseBox(HWND hwnd) { PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void InjectFocus(HWND hwnd, bool hasFocus) {
  // The focus state changes before the activation messages go out, so their handlers already see
  // the new state. It changes even when hwnd has no top-level window.
  SetHeadlessFocus(hasFocus);
  HWND top = TopLevelOf(hwnd);
  if (top) SetActiveTopLevel(top, hasFocus);
}

int PumpMessages() {
  int count = 0;
  MSG msg;
  HWND lastPaint = nullptr;
  // Looking without removing lets the loop stop at WM_QUIT and leave it queued for the caller's
  // own loop.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) break;
    // A window that does not validate on WM_PAINT would be offered it forever.
    if (msg.message == WM_PAINT) {
      if (msg.hwnd == lastPaint) break;
      lastPaint = msg.hwnd;
    } else {
      // Any other message in between may cause new painting, so the same window may then be
      // painted again.
      lastPaint = nullptr;
    }
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++count;
  }
  return count;
}

void SetIdleHook(std::function<bool()> hook) { SetHeadlessIdleHandler(std::move(hook)); }

// This is the live log, not a copy: later boxes appear in it, and references to its elements do
// not survive growth or ClearMessageBoxes.
const std::vector<MessageBoxRecord>& MessageBoxes() { return BoxLog(); }
void ClearMessageBoxes() { BoxLog().clear(); }

void SetMessageBoxHook(std::function<int(const MessageBoxRecord&)> hook) {
  // An empty hook must be passed on as null. Wrapped in the lambda below it would look like a real
  // answer and throw std::bad_function_call when a box opens.
  if (!hook) {
    SetHeadlessMessageBoxAnswer(nullptr);
    return;
  }
  SetHeadlessMessageBoxAnswer(
      [hook = std::move(hook)](HWND owner, const std::string& caption, const std::string& text, UINT type) {
        return hook(MessageBoxRecord{owner, caption, text, type});
      });
}

bool WindowHasFocus(HWND hwnd) { return bridge::WindowHasFocus(hwnd); }

void NotifyFramePresented(HWND hwnd) { bridge::NotifyFramePresented(hwnd); }
bool IsHeadless() { return bridge::IsHeadless(); }
bool IsWindowAlive(HWND hwnd) { return bridge::IsWindowAlive(hwnd); }
bool IsWindowMinimized(HWND hwnd) { return bridge::IsWindowMinimized(hwnd); }

bool GetMonitor(int index, MonitorInfo* out) {
  bridge::MonitorInfo monitor{};
  if (!out || !bridge::GetMonitor(index, &monitor)) return false;
  *out = MonitorInfo{monitor.x, monitor.y, monitor.width, monitor.height, monitor.refreshHz};
  return true;
}

int MonitorOfWindow(HWND hwnd) { return bridge::MonitorOfWindow(hwnd); }

void ShowFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes) {
  bridge::ShowFrame(hwnd, pixels, width, height, pitchBytes);
}

void EnterFullscreen(HWND hwnd, int monitorIndex) { bridge::EnterFullscreen(hwnd, monitorIndex); }
void LeaveFullscreen(HWND hwnd) { bridge::LeaveFullscreen(hwnd); }

int PresentedFrameCount() { return static_cast<int>(PresentedFrames()); }

bool LastShownFrame(HWND hwnd, std::vector<unsigned char>* bgra, int* width, int* height) {
  // The handle is mapped to its top-level window first, so a child's handle gives the frame of the
  // window that contains it.
  return HeadlessLastFrame(TopLevelOf(hwnd), bgra, width, height);
}

void ResetWindowSystem() {
  // Hooks go first, so the previous test's idle and message box hooks cannot run while its windows
  // are destroyed. The queue is emptied after that, which also drops messages posted during
  // destruction.
  SetHeadlessIdleHandler(nullptr);
  SetHeadlessMessageBoxAnswer(nullptr);
  DestroyAllWindows();
  ResetQueue();
  ReleaseAllKeys();
  ClearMessageBoxes();
  HeadlessForgetFrames();
  ResetFrameScript();
  SetHeadlessFocus(true);
}

}  // namespace prism::test
