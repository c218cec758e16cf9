// The seam between the window layer (platform/win32) and the Direct3D layer
// (platform/d3d9): what a device needs to know about monitors and windows, and
// how it hands presented frames and fullscreen requests to the window backend.
// Implemented by platform/win32 for both backends; used only inside platform/.
#pragma once

#include <windows.h>

#include <vector>

namespace prism::bridge {

// One monitor of the active backend (headless: one virtual monitor).
struct MonitorInfo {
  int x, y;                // top-left in screen coordinates (device pixels)
  int width, height;       // the monitor's own mode, device pixels
  int refreshHz;           // real refresh rate, rounded to whole Hz (never 0)
  int bitsPerPixel;        // desktop depth: 32 (X8R8G8B8), 24, or 16 (R5G6B5)
  char name[64];           // backend's name for it, e.g. "Xvfb screen 0"; the adapter's description
};

// True for the headless backend (PRISM_PLATFORM=headless), for tests; the
// layer asks the backend what it has instead (NativeDisplay, RouteOfPresent).
bool IsHeadless();

// The monitors, which the Direct3D layer lists as its adapters.
int MonitorCount();
bool GetMonitor(int index, MonitorInfo* out);
// The sizes a fullscreen device may choose on a monitor, its own size among
// them, ascending by width then height; empty for a monitor that does not exist.
std::vector<SIZE> MonitorModeSizes(int index);
// Index of the monitor that holds most of the window, 0 when unknown.
int MonitorOfWindow(HWND hwnd);

// Window state a device's loss rules depend on.
bool IsWindowAlive(HWND hwnd);
bool IsWindowMinimized(HWND hwnd);
bool WindowHasFocus(HWND hwnd);   // headless: true unless a test took the focus away

// Shows a presented frame in the window's client area. Pixels are 32-bit BGRA
// (the bytes of D3DFMT_X8R8G8B8 / A8R8G8B8 in memory), top row first.
// Windowed: stretched to the client area when the sizes differ. Fullscreen:
// scaled to the monitor with its aspect kept, black bars around it.
// The desktop backend copies the pixels before returning.
void ShowFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes);

// The same without the copy: BeginShowFrame gives the backend's own frame
// memory for a frame of that size (32-bit BGRA, alpha ignored, top row first);
// the caller fills it and calls EndShowFrame. False when the backend has no
// such memory (headless); then ShowFrame is the way.
bool BeginShowFrame(HWND hwnd, int width, int height, void** pixels, int* pitchBytes);
void EndShowFrame(HWND hwnd);

// Where Present sends a frame for a window.
enum class PresentRoute {
  Keep,          // nowhere: the frame stays on the GPU for a capture (headless)
  NativeWindow,  // blitted in GL into a window surface on the client area's native window
  FrameMemory,   // read back into the backend's frame memory (BeginShowFrame)
};

// The client area's native window, for a GL window surface (X11: an Xlib
// Display* and the X window id), with its size in device pixels.
struct NativeWindowSurface {
  void* display;
  unsigned long window;
  unsigned long visual;  // the X visual id of the window
  int width, height;
  bool fullscreen;  // scale with the aspect kept, black bars around it
};

// The native display GL presents on (desktop on X11: the Xlib Display*);
// null when there is none (headless, or a backend that is not X11).
void* NativeDisplay();

// Ends the program, with the DisplayLost line and exit code 1, when the
// connection to the native display has gone; nothing when it is there (or
// there is none). Called right before the Direct3D layer sends anything on that
// connection itself (a swap), which on a dead connection can spin for long.
void EndIfDisplayLost();

// How a frame for the window is shown; for NativeWindow, out is filled.
// Asking for NativeWindow hands the client area to GL until the next
// frame shown through frame memory.
PresentRoute RouteOfPresent(HWND hwnd, NativeWindowSurface* out);

// Called by the window layer just before a window's native window is destroyed,
// so GL surfaces on it are released first. The Direct3D layer sets it.
using NativeWindowGoneHook = void (*)(HWND hwnd);
void SetNativeWindowGoneHook(NativeWindowGoneHook hook);
// Called by the window layer after the toolkit's own event handlers ran: they
// may have made a GL context of their own current. The Direct3D layer sets it.
using ToolkitRanHook = void (*)();
void SetToolkitRanHook(ToolkitRanHook hook);

// Fullscreen presentation: the window becomes a borderless window covering the
// monitor (EnterFullscreen) or gets its previous placement back (LeaveFullscreen).
void EnterFullscreen(HWND hwnd, int monitorIndex);
void LeaveFullscreen(HWND hwnd);

// Blocks until the display's next frame (present interval ONE and up). Headless:
// a fixed 60 Hz tick.
void WaitForVerticalBlank(HWND hwnd);

// Called once per successful Present of any device whose target window is
// hwnd. The window layer counts frames here for PRISM_FRAMES (posts WM_CLOSE to
// the application window after N) and plays PRISM_KEYS scripts.
void NotifyFramePresented(HWND hwnd);

}  // namespace prism::bridge
