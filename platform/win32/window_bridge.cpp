// The window side of the seam with the Direct3D layer: monitors, window state
// for the loss rules, presented frames, fullscreen and the display's tick.
#include "bridge/window_bridge.h"

#include "win32/backend.h"
#include "win32/frame_script.h"
#include "win32/window_system.h"

namespace prism::bridge {

using win32::ActiveBackend;
using win32::WindowFromHandle;

bool IsHeadless() { return ActiveBackend().IsHeadless(); }
int MonitorCount() { return ActiveBackend().MonitorCount(); }
// A null output is refused before the backend is asked.
bool GetMonitor(int index, MonitorInfo* out) { return out && ActiveBackend().GetMonitor(index, out); }
std::vector<SIZE> MonitorModeSizes(int index) { return ActiveBackend().ModeSizes(index); }

// Children have no native window, so the question goes to their top-level window. Other calls here
// do the same. An unknown handle falls back to monitor 0.
int MonitorOfWindow(HWND hwnd) {
  win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd));
  return w ? ActiveBackend().MonitorOfWindow(*w) : 0;
}

bool IsWindowAlive(HWND hwnd) { return WindowFromHandle(hwnd) != nullptr; }
bool IsWindowMinimized(HWND hwnd) {
  win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd));
  return w && w->iconic;
}
// Answers for the application, not for this window: a live handle gives true while another window
// of the program has the focus.
bool WindowHasFocus(HWND hwnd) {
  if (!WindowFromHandle(hwnd)) return false;
  return ActiveBackend().ApplicationHasFocus();
}

void ShowFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes) {
  win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd));
  if (w) ActiveBackend().ShowFrame(*w, pixels, width, height, pitchBytes);
}

// Lets the caller write straight into a buffer the backend supplies, with EndShowFrame to finish.
// If the window is gone the result is false and the outputs are left as they were.
bool BeginShowFrame(HWND hwnd, int width, int height, void** pixels, int* pitchBytes) {
  win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd));
  return w && ActiveBackend().BeginShowFrame(*w, width, height, pixels, pitchBytes);
}

void EndShowFrame(HWND hwnd) {
  // Looked up again, as the window may have gone since BeginShowFrame.
  if (win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd))) ActiveBackend().EndShowFrame(*w);
}

void* NativeDisplay() { return ActiveBackend().NativeDisplay(); }
void EndIfDisplayLost() { ActiveBackend().EndIfDisplayLost(); }

// The surface output is optional: a local one takes its place, so the backend does not receive
// null. Without a window the answer is Keep.
PresentRoute RouteOfPresent(HWND hwnd, NativeWindowSurface* out) {
  win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd));
  NativeWindowSurface unused{};
  return w ? ActiveBackend().RouteOfPresent(*w, out ? out : &unused) : PresentRoute::Keep;
}

namespace {
// Null means nobody is listening, and the notifying functions at the end then do nothing.
NativeWindowGoneHook g_nativeWindowGone = nullptr;
ToolkitRanHook g_toolkitRan = nullptr;
}  // namespace

void SetNativeWindowGoneHook(NativeWindowGoneHook hook) { g_nativeWindowGone = hook; }
void SetToolkitRanHook(ToolkitRanHook hook) { g_toolkitRan = hook; }

void EnterFullscreen(HWND hwnd, int monitorIndex) {
  if (win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd))) ActiveBackend().EnterFullscreen(*w, monitorIndex);
}

void LeaveFullscreen(HWND hwnd) {
  if (win32::Window* w = WindowFromHandle(win32::TopLevelOf(hwnd))) ActiveBackend().LeaveFullscreen(*w);
}

// Unlike its neighbours this still calls the backend for a dead handle, passing a null window.
void WaitForVerticalBlank(HWND hwnd) { ActiveBackend().WaitForVerticalBlank(WindowFromHandle(win32::TopLevelOf(hwnd))); }

// The handle is passed on as given, without going up to the top-level window.
void NotifyFramePresented(HWND hwnd) {
  if (WindowFromHandle(hwnd)) win32::OnFramePresented(hwnd);
}

}  // namespace prism::bridge

namespace prism::win32 {

// Carries the news across the seam through the hook, so the window layer needs no direct call into
// the graphics side.
void NativeWindowGoing(HWND hwnd) {
  if (bridge::g_nativeWindowGone) bridge::g_nativeWindowGone(hwnd);
}

void ToolkitRan() {
  if (bridge::g_toolkitRan) bridge::g_toolkitRan();
}

}  // namespace prism::win32
