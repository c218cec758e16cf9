// The desktop backend on GTK 3: one GtkWindow per top-level window, holding the
// menu bar and a drawing area that is the client area. Shared by the gtk_* sources.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "win32/backend.h"
#include "win32/window_system.h"

namespace prism::win32::gtk {

// What the backend keeps per top-level window (Window::native points here).
struct NativeWindow {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  GtkWidget* menuBar = nullptr;  // null while the window has no menu
  HMENU builtMenu = nullptr;     // the menu menuBar shows
  GtkWidget* client = nullptr;   // the drawing area
  cairo_surface_t* frame = nullptr;  // the last presented frame
  bool frameQueued = false;      // a draw was queued for a new frame, not an expose
  bool fullscreen = false;
  RECT beforeFullscreen{};
  int expectedWidth = -1, expectedHeight = -1;  // a size we asked for ourselves
  gint64 expectedUntil = 0;
  int previousWidth = -1, previousHeight = -1;   // the size before that request
  guint dragEndTimer = 0;        // ends a drag: at the button's release, or once the sizes waiting are handled
  bool dragHeld = false;         // the drag is the pointer's: it ends at the release
  UINT chosenCommand = 0;        // menu item activated in the current menu loop
  guint menuExitIdle = 0;
  bool menuBarKeyForGtk = false;  // the key event being handled is GTK's menu-bar key
  guint swallowRelease = 0;      // the key that left menu mode: its release is not reported
  guint focusCheck = 0;          // decides whether a focus-out left the application
  bool decorated = true;
  bool clientIsNative = false;   // the drawing area has its own X window (for GL)
  bool glShows = false;          // GL presents into the client area; GTK paints nothing there
};

NativeWindow* Native(const Window& w);

// Keys (gtk_keys.cpp): the virtual-key code of a key event, 0 when none.
UINT VirtualKeyOf(const GdkEventKey* event);

// Menu bar (gtk_menu_bar.cpp): (re)builds the bar from the window's menu;
// keyboard access (mnemonic 0: Alt alone or F10, the first item marked);
// a key of the window while the bar holds the menu mode (true: taken).
void RebuildMenuBar(NativeWindow& n, HMENU menu);
void OpenMenuBarForKeyboard(NativeWindow& n, char mnemonic);
bool MenuBarKey(NativeWindow& n, GdkEventKey* event);

// Message boxes (gtk_message_box.cpp).
int RunMessageBox(GtkWindow* owner, const std::string& text, const std::string& caption, UINT type);

// GL presentation (gtk_native_surface.cpp): the Xlib display, null when GL
// cannot present (not X11, or PRISM_PRESENT=cairo); the client area's X window.
void* X11DisplayOfGdk();
bool ClientNativeSurface(NativeWindow& n, bridge::NativeWindowSurface* out);
// The last frame read back (n.frame), painted into a cairo context of a client
// area of cw x ch: stretched to it, or in fullscreen scaled with its aspect kept.
void PaintFrame(const NativeWindow& n, cairo_t* cr, int cw, int ch);
// The same straight onto the client's own X window, once GL has made one of it:
// GTK's painting of the drawing area lies under that window and never shows.
void PaintFrameOnNativeClient(NativeWindow& n);

// ANSI (Windows-1252) text as GTK wants it.
std::string Utf8(const std::string& ansi);

// The GTK window of a window handle, or null.
GtkWindow* GtkWindowOf(HWND hwnd);

}  // namespace prism::win32::gtk
