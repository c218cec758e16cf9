// The headless backend: no display. Windows keep their rectangles, messages flow
// as on the desktop, frames are kept for capture and tests, message boxes go to
// standard error, and the display ticks at a fixed 60 Hz.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "win32/backend.h"
#include "win32/dialog_system.h"
#include "win32/display_tick.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

struct Frame {
  std::vector<unsigned char> pixels;
  int width = 0;
  int height = 0;
};

std::map<HWND, Frame>& Frames() {
  static std::map<HWND, Frame> frames;
  return frames;
}

std::function<bool()>& IdleHandler() {
  static std::function<bool()> handler;
  return handler;
}
MessageBoxAnswer& BoxAnswer() {
  static MessageBoxAnswer answer;
  return answer;
}
bool g_hasFocus = true;

int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
  }
  return IDOK;
}

class HeadlessBackend final : public Backend {
 public:
  bool IsHeadless() const override { return true; }
  // The classic frame of a sizable window with caption and menu bar.
  FrameMetrics Metrics() const override { return FrameMetrics{8, 3, 1, 23, 20}; }

  int MonitorCount() override { return 1; }
  bool GetMonitor(int index, bridge::MonitorInfo* out) override {
    if (index != 0 || !out) return false;
    // One virtual monitor, 1024 x 768 at 60 Hz in 32 bits: the Direct3D layer's
    // one adapter, so a fullscreen window's client area is a mode it lists.
    *out = bridge::MonitorInfo{0, 0, 1024, 768, 60, 32, ""};
    std::snprintf(out->name, sizeof(out->name), "Headless virtual adapter");
    return true;
  }
  int MonitorOfWindow(const Window&) override { return 0; }
  std::vector<SIZE> ModeSizes(int monitorIndex) override {
    if (monitorIndex != 0) return {};
    return {{640, 480}, {800, 600}, {1024, 768}};
  }
  bool ApplicationHasFocus() override { return g_hasFocus; }

  void CreateNative(Window&) override {}
  void DestroyNative(Window& w) override { Frames().erase(w.handle); }
  void SyncGeometry(Window&) override {}
  void SyncStyle(Window&) override {}
  void SyncVisibility(Window&) override {}
  void SyncState(Window&) override {}
  void SyncMinimumSize(Window&) override {}

  void ShowFrame(Window& w, const void* pixels, int width, int height, int pitch) override {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return;
    Frame& f = Frames()[w.handle];
    f.width = width;
    f.height = height;
    f.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      std::memcpy(&f.pixels[static_cast<size_t>(y) * width * 4], static_cast<const unsigned char*>(pixels) + y * pitch,
                  static_cast<size_t>(width) * 4);
  }

  // Frames stay with their device until a capture asks for them.
  bridge::PresentRoute RouteOfPresent(Window&, bridge::NativeWindowSurface*) override {
    return bridge::PresentRoute::Keep;
  }

  void EnterFullscreen(Window& w, int monitorIndex) override {
    bridge::MonitorInfo m{};
    if (!GetMonitor(monitorIndex, &m)) GetMonitor(0, &m);
    if (!m_fullscreen.count(w.handle)) m_fullscreen[w.handle] = w.windowRect;
    ApplyWindowRect(w.handle, RECT{m.x, m.y, m.x + m.width, m.y + m.height}, SWP_NOZORDER);
  }
  void LeaveFullscreen(Window& w) override {
    auto it = m_fullscreen.find(w.handle);
    if (it == m_fullscreen.end()) return;
    RECT previous = it->second;
    m_fullscreen.erase(it);
    ApplyWindowRect(w.handle, previous, SWP_NOZORDER);
  }

  void WaitForVerticalBlank(Window*) override { SleepUntilNextTick(60); }

  void ProcessEvents(bool wait) override {
    if (!wait) return;
    // Nothing can arrive on its own here: let a test inject events, else doze briefly.
    if (!IdleHandler() || !IdleHandler()()) {
      timespec ts{0, 5000000};
      nanosleep(&ts, nullptr);
    }
  }

  void OpenMenuBar(Window& w, char /*mnemonic*/) override {
    // No user to choose: the menu opens and is dismissed at once.
    MenuLoopEntered(w.handle);
    MenuLoopExited(w.handle, 0);
  }

  std::unique_ptr<DialogView> CreateDialogView(HWND dialog) override { return CreateScriptedDialogView(dialog); }

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    int answer = BoxAnswer() ? BoxAnswer()(owner, caption, text, type) : FirstButton(type);
    DispatchPendingMessages();  // the box's modal loop keeps window messages flowing
    return answer;
  }

  POINT CursorPos() override { return m_cursor; }
  void SetCursorPos(POINT p) override { m_cursor = p; }
  void SetCursorVisible(Window*, bool) override {}

 private:
  std::map<HWND, RECT> m_fullscreen;
  POINT m_cursor{960, 540};
};

}  // namespace

Backend* CreateHeadlessBackend() { return new HeadlessBackend(); }

bool HeadlessLastFrame(HWND hwnd, std::vector<unsigned char>* bgra, int* width, int* height) {
  auto it = Frames().find(hwnd);
  if (it == Frames().end()) return false;
  if (bgra) *bgra = it->second.pixels;
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  return true;
}

void HeadlessForgetFrames() { Frames().clear(); }

void SetHeadlessIdleHandler(std::function<bool()> handler) { IdleHandler() = std::move(handler); }
void SetHeadlessMessageBoxAnswer(MessageBoxAnswer answer) { BoxAnswer() = std::move(answer); }
void SetHeadlessFocus(bool hasFocus) { g_hasFocus = hasFocus; }
bool HeadlessHasFocus() { return g_hasFocus; }

}  // namespace prism::win32
