// The two window backends behind one small interface: desktop (GTK 3) and
// headless. Chosen once, at first use, from PRISM_PLATFORM.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/window_bridge.h"

namespace prism::win32 {

struct Window;
class DialogView;

// Sizes of the non-client parts the backend really shows, in pixels.
struct FrameMetrics {
  int sizingBorder;  // WS_THICKFRAME
  int fixedBorder;   // WS_DLGFRAME / WS_CAPTION without a sizing frame
  int thinBorder;    // WS_BORDER alone
  int caption;       // WS_CAPTION (WS_BORDER | WS_DLGFRAME)
  int menuBar;       // one row of menu bar
};

// Adding a backend (a Wayland-native or an offscreen-recording one, say): write
// a class derived from Backend in a file of its own (xyz_backend.cpp) with a
// factory "Backend* CreateXyzBackend()" declared below, and add its name and
// factory to the table in backend_select.cpp, which PRISM_PLATFORM picks from.
// Everything that differs between backends is a member here (monitors and their
// modes, native windows, frames, fullscreen, the display's tick, events, menus,
// message boxes, the cursor, the focus); the window layer and the Direct3D layer
// reach the backend only through these members and window_bridge.h.
class Backend {
 public:
  virtual ~Backend() = default;
  // True for the headless backend. Only the dialog view and the frame
  // presentation still ask; a difference belongs in a member of its own.
  virtual bool IsHeadless() const = 0;
  virtual FrameMetrics Metrics() const = 0;

  virtual int MonitorCount() = 0;
  virtual bool GetMonitor(int index, bridge::MonitorInfo* out) = 0;
  virtual int MonitorOfWindow(const Window& w) = 0;
  // The sizes a fullscreen device may choose on the monitor, ascending, its own
  // among them. By default the standard sizes up to the monitor's own, which the
  // Direct3D layer shows by scaling (monitor_modes.cpp).
  virtual std::vector<SIZE> ModeSizes(int monitorIndex);
  // Whether the application has the keyboard focus (a device's loss rules ask).
  // By default the window layer's own activation state.
  virtual bool ApplicationHasFocus();

  // Top-level windows. The window record is already filled; the backend shows it.
  virtual void CreateNative(Window& w) = 0;
  virtual void DestroyNative(Window& w) = 0;
  virtual void SyncGeometry(Window& w) = 0;  // the record's rectangles changed
  virtual void SyncStyle(Window& w) = 0;     // style, title or menu changed
  virtual void SyncVisibility(Window& w) = 0;
  virtual void SyncState(Window& w) = 0;     // iconic / zoomed changed
  virtual void SyncMinimumSize(Window& w) = 0;

  virtual void ShowFrame(Window& w, const void* pixels, int width, int height, int pitch) = 0;
  // The frame memory itself, filled by the caller between the two calls
  // (see bridge::BeginShowFrame); false where there is none.
  virtual bool BeginShowFrame(Window&, int, int, void**, int*) { return false; }
  virtual void EndShowFrame(Window&) {}
  // Where Present sends frames for the window (see bridge::RouteOfPresent).
  virtual bridge::PresentRoute RouteOfPresent(Window& w, bridge::NativeWindowSurface* out) = 0;
  virtual void* NativeDisplay() { return nullptr; }
  // Ends the program (DisplayLost, exit code 1) when the display connection is gone.
  virtual void EndIfDisplayLost() {}
  virtual void EnterFullscreen(Window& w, int monitorIndex) = 0;
  virtual void LeaveFullscreen(Window& w) = 0;
  virtual void WaitForVerticalBlank(Window* w) = 0;

  // Handles pending native events (each may post or send messages). With wait,
  // blocks until at least one event has been handled.
  virtual void ProcessEvents(bool wait) = 0;
  // Opens the menu bar for the keyboard (mnemonic: the letter typed with Alt,
  // 0 for Alt alone or F10); the backend reports the loop through
  // MenuLoopEntered/MenuLoopExited (headless: entered and left at once).
  virtual void OpenMenuBar(Window& w, char mnemonic) = 0;
  // The view of a modal dialog whose windows and controls exist.
  virtual std::unique_ptr<DialogView> CreateDialogView(HWND dialog) = 0;
  // Shows a modal message box and returns the button id.
  virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;

  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(POINT p) = 0;
  virtual void SetCursorVisible(Window* w, bool visible) = 0;
};

Backend& ActiveBackend();
// Tells the Direct3D layer the window's native window is about to be destroyed.
void NativeWindowGoing(HWND hwnd);
// Tells the Direct3D layer the toolkit's event handlers have run.
void ToolkitRan();

// What drives a headless run from outside (tests): the backend keeps this state.
// The last frame shown in a window (false when none).
bool HeadlessLastFrame(HWND hwnd, std::vector<unsigned char>* bgra, int* width, int* height);
void HeadlessForgetFrames();
// Called when the headless backend would wait with nothing to deliver; it may
// inject events and returns true when it did. Without one the backend dozes briefly.
void SetHeadlessIdleHandler(std::function<bool()> handler);
// Answers headless message boxes inside their modal loop; without one a box
// returns its first button.
using MessageBoxAnswer = std::function<int(HWND owner, const std::string& caption, const std::string& text, UINT type)>;
void SetHeadlessMessageBoxAnswer(MessageBoxAnswer answer);
// Headless focus: false while "another application" has it.
void SetHeadlessFocus(bool hasFocus);
bool HeadlessHasFocus();
Backend* CreateHeadlessBackend();
// Null (after printing why) when no display can be opened.
Backend* CreateDesktopBackend();

}  // namespace prism::win32
