// Internal model of the window layer: classes, windows and their state, shared by
// the message queue, the default procedure, menus, the backends and the dialogs.
// Code inside the layer never keeps a Window* across a call into a window
// procedure: the procedure may destroy the window; look it up again by handle.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace prism::win32 {

struct WindowClass {
  std::string name;
  WNDCLASSA info;  // lpszClassName/lpszMenuName are not kept
  ATOM atom;
};

struct Window {
  HWND handle = nullptr;
  const WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // children (WS_CHILD) only
  HWND owner = nullptr;
  int id = 0;             // children: the hMenu argument of creation
  HMENU menu = nullptr;   // top-level windows only
  LONG_PTR userData = 0;
  LONG_PTR dialogData[2] = {0, 0};  // DWLP_MSGRESULT and the dialog procedure slot
  RECT windowRect{};      // screen coordinates (children: screen coordinates too)
  RECT clientRect{};      // screen coordinates of the client area
  RECT restoreRect{};     // window rectangle to return to from minimised/maximised
  bool visible = false;
  bool iconic = false;
  bool zoomed = false;
  bool invalid = false;   // needs WM_PAINT
  bool destroying = false;
  bool created = false;   // WM_CREATE has returned
  POINT minTrack{0, 0};   // from WM_GETMINMAXINFO
  void* native = nullptr; // backend's object for top-level windows
};

// Classes (window_class.cpp).
const WindowClass* FindClass(LPCSTR name);

// Windows (window.cpp).
Window* WindowFromHandle(HWND hwnd);
std::vector<HWND> AllWindows();          // creation order
// The same without a copy: valid until a window is created or destroyed.
const std::vector<HWND>& WindowsInCreationOrder();
std::vector<HWND> ChildrenOf(HWND parent);
bool IsDescendant(HWND ancestor, HWND hwnd);
HWND TopLevelOf(HWND hwnd);
void ForgetFocus(HWND hwnd);             // the window is going away
HWND FocusWindow();                      // where key messages go
HWND ActiveWindow();
bool AppHasFocus();                      // the application has the keyboard focus
void SetActiveTopLevel(HWND hwnd, bool active);  // activation messages, focus
void DestroyAllWindows();

// Geometry (window_pos.cpp).
// Non-client insets of a style, in pixels: the frame, caption and menu bar.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
void RecomputeClient(Window& w);
// Applies a window rectangle and sends WM_WINDOWPOSCHANGED (and through the
// default procedure WM_MOVE/WM_SIZE) as a move or size does. Does not ask the backend.
void ApplyWindowRect(HWND hwnd, const RECT& rect, UINT extraFlags);
// State changes as the caption buttons make them; each sends its WM_SIZE.
void ApplyMinimized(HWND hwnd);
void ApplyMaximized(HWND hwnd, const RECT& maximizedWindowRect);
void ApplyRestored(HWND hwnd);
RECT MaximizedWindowRect(const Window& w);
// The window's minimum track size (asks WM_GETMINMAXINFO).
POINT QueryMinTrackSize(HWND hwnd);
// A user drag of the frame: the enter/exit pair and the rectangle updates between.
void BeginUserSizeMove(HWND hwnd);
void UserSetWindowRect(HWND hwnd, const RECT& rect);  // clamped to the minimum track size
void EndUserSizeMove(HWND hwnd);
bool InUserSizeMove(HWND hwnd);

// Painting (message_queue.cpp).
void MarkInvalid(HWND hwnd, bool invalid);
// Posts an input message with the current time and cursor.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Removes every queued message of a window that is being destroyed.
void DropMessagesOf(HWND hwnd);
void ResetQueue();
bool QuitPending();

// Keyboard (keyboard.cpp). Called by the backends and test hooks for real key events.
void KeyEvent(UINT vk, bool down);
void ReleaseAllKeys();
void ReleaseKey(UINT vk);  // silently, both states, with its sided keys
bool KeyHeld(UINT vk);     // as the real key events left it
bool AltPressedAlone();  // for the Alt-alone menu key, as of the retrieved messages
void ApplyRetrievedKeyMessage(const MSG& msg);  // keeps GetKeyState in step with retrieved messages

// Menus (menu.cpp).
struct MenuItem {
  std::string text;
  UINT flags = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
};
struct Menu {
  std::vector<MenuItem> items;
  HWND attachedTo = nullptr;
};
Menu* MenuFromHandle(HMENU menu);
void DetachMenu(HMENU menu, HWND hwnd);
// The menu bar's loop as the backends report it: entering sends WM_ENTERMENULOOP
// and WM_INITMENU; leaving sends WM_EXITMENULOOP and then posts the chosen
// item's WM_COMMAND (0: none chosen).
void MenuLoopEntered(HWND hwnd);
void MenuLoopExited(HWND hwnd, UINT chosenCommand);
// Keyboard access to the menu bar (SC_KEYMENU, mnemonic: the letter typed
// with Alt, 0 for Alt alone or F10): the backend opens it.
void RunMenuLoop(HWND hwnd, char mnemonic);

// Message boxes (message_box.cpp). Every box shown (both backends) is handed to
// the recorder, when one is set.
using MessageBoxRecorder = std::function<void(HWND owner, const std::string& caption, const std::string& text,
                                              UINT type)>;
void SetMessageBoxRecorder(MessageBoxRecorder recorder);
void RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// A modal loop's step: pumps the backend and dispatches every queued message.
// Returns false once WM_QUIT was seen (left in the queue for the outer loop).
bool DispatchPendingMessages();

}  // namespace prism::win32

namespace prism::res {
struct IconTemplate;
}

namespace prism::win32 {

// Icons and cursors (cursor.cpp).
const res::IconTemplate* IconImage(HICON icon);  // null for system icons and bad handles
bool CursorHidden();                             // SetCursor(null) or ShowCursor count below 0

}  // namespace prism::win32
