// Test interface of the window layer: inject input and window events as the
// desktop would deliver them, step the message loop, answer and read message boxes.
// Meant for the headless backend (PRISM_PLATFORM=headless); the events follow the
// same paths the desktop backend uses.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace prism::test {

// Keys: the async key state changes at once and WM_KEYDOWN/WM_KEYUP (or
// WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held, and for Alt and F10 themselves) are
// posted to the focus window, as a keyboard would.
void InjectKeyDown(UINT vk);
void InjectKeyUp(UINT vk);
// Down then up; with alt true, Alt is held around it (Alt+Enter: InjectKeyPress(VK_RETURN, true)).
void InjectKeyPress(UINT vk, bool alt = false);

// A user drag of the frame to a new client size: WM_ENTERSIZEMOVE, WM_SIZE
// (SIZE_RESTORED) for each step, WM_EXITSIZEMOVE, all sent before this returns.
// WM_GETMINMAXINFO limits the size as on the desktop.
void InjectUserResize(HWND hwnd, int clientWidth, int clientHeight, int steps = 1);
// A user drag of the window to a new top-left (window rectangle), same framing.
void InjectUserMove(HWND hwnd, int x, int y);
// The caption buttons: WM_SIZE with SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED.
void InjectMinimize(HWND hwnd);
void InjectMaximize(HWND hwnd);
void InjectRestore(HWND hwnd);
// The menu bar: WM_ENTERMENULOOP ... WM_EXITMENULOOP; with a command id, the
// item's WM_COMMAND is posted after the loop ends, as choosing it does.
void InjectMenuLoop(HWND hwnd, UINT commandId = 0);
// The close box: WM_SYSCOMMAND SC_CLOSE posted (DefWindowProcA turns it into WM_CLOSE).
void InjectCloseBox(HWND hwnd);
// Focus to another application (false) or back (true): WM_ACTIVATEAPP, WM_ACTIVATE,
// WM_KILLFOCUS/WM_SETFOCUS are sent; losing the focus releases every key.
void InjectFocus(HWND hwnd, bool hasFocus);

// Dispatches every message waiting now (including WM_PAINT), as a loop with
// PeekMessageA/PM_REMOVE, TranslateMessage and DispatchMessageA would. Returns the
// number dispatched; stops at WM_QUIT, which stays in the queue.
int PumpMessages();
// Called when GetMessageA or WaitMessage would wait with nothing to deliver; the
// hook may inject events. Without a hook (or when it returns false) headless
// GetMessageA sleeps in short steps until something arrives.
void SetIdleHook(std::function<bool()> hook);

// Message boxes shown so far (both backends record them).
struct MessageBoxRecord {
  HWND owner;
  std::string caption;
  std::string text;
  UINT type;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();
// Headless answer of the next boxes: the hook runs inside the box's modal loop (it
// may post or send messages, which the loop dispatches) and returns the button id.
// Without a hook the box returns IDOK.
void SetMessageBoxHook(std::function<int(const MessageBoxRecord&)> hook);

// What a device's loss rules see of a window: alive, and its application has
// the keyboard focus (headless: unless InjectFocus took it away).
bool WindowHasFocus(HWND hwnd);

// The window layer as a device sees it, for tests and probes that play the
// device's part (either backend).
// A device's Present: one more presented frame of the window, which
// PRISM_FRAMES and PRISM_KEYS count; a destroyed window is ignored.
void NotifyFramePresented(HWND hwnd);
bool IsHeadless();
bool IsWindowAlive(HWND hwnd);
bool IsWindowMinimized(HWND hwnd);
// One monitor of the backend (headless: one virtual monitor), device pixels.
struct MonitorInfo {
  int x, y;
  int width, height;
  int refreshHz;
};
bool GetMonitor(int index, MonitorInfo* out);
int MonitorOfWindow(HWND hwnd);
// A frame of 32-bit BGRA pixels, top row first, shown in the client area.
void ShowFrame(HWND hwnd, const void* pixels, int width, int height, int pitchBytes);
// The window becomes a borderless window covering the monitor, or gets its
// previous placement back.
void EnterFullscreen(HWND hwnd, int monitorIndex);
void LeaveFullscreen(HWND hwnd);

// Frames shown through the window bridge (headless keeps the last one).
int PresentedFrameCount();
bool LastShownFrame(HWND hwnd, std::vector<unsigned char>* bgra, int* width, int* height);

// Destroys every window, empties the queue, releases every key, forgets the quit
// message, hooks and message boxes: a clean window system for the next test.
// Registered classes stay.
void ResetWindowSystem();

}  // namespace prism::test
