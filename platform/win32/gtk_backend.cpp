// The desktop backend on GTK 3 (X11, or Wayland through Xwayland). A window's
// rectangle is its GTK top-level (the window manager's frame lies outside it);
// the menu bar is the only non-client part, so AdjustWindowRect matches what shows.
#include "win32/gtk_backend.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <poll.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "diagnostics/layer_messages.h"
#include "prism/resources.h"
#include "win32/close_signals.h"
#include "win32/dialog_system.h"
#include "win32/display_tick.h"

namespace prism::win32::gtk {
namespace {

// A drag of the frame with the pointer ends when its button is released; the
// window manager holds the pointer meanwhile, so the buttons are polled.
constexpr guint kDragPollMs = 30;
// How long a size we asked for is recognised as ours when the window manager confirms it.
constexpr gint64 kExpectedUs = 1000000;
// How long a restored window waits for the window manager's focus.
constexpr guint kRestoreFocusMs = 500;

RECT RectOf(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

HWND HandleOf(gpointer data) { return static_cast<NativeWindow*>(data)->hwnd; }

// Whether a pointer button is down, wherever the pointer is and whoever holds it.
bool PointerButtonHeld() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
  return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0;
}

// The window manager may move the window without telling until the end of the
// drag: its place is read from the server while the drag lasts.
void FollowWindowOrigin(NativeWindow* n) {
  Window* w = WindowFromHandle(n->hwnd);
  GdkWindow* gw = gtk_widget_get_window(n->window);
  if (!w || !gw || w->iconic || n->fullscreen) return;
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  if (x == w->windowRect.left && y == w->windowRect.top) return;
  RECT r = w->windowRect;
  OffsetRect(&r, x - r.left, y - r.top);
  UserSetWindowRect(n->hwnd, r);
}

gboolean EndDrag(gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  if (n->dragHeld) FollowWindowOrigin(n);
  if (n->dragHeld && PointerButtonHeld()) return G_SOURCE_CONTINUE;
  n->dragEndTimer = 0;
  n->dragHeld = false;
  EndUserSizeMove(n->hwnd);
  // The drag ended inside a wait for messages; wake that wait so the caller's
  // loop goes on (a paused loop that was just resumed must start producing frames).
  PostMessageA(n->hwnd, WM_NULL, 0, 0);
  return G_SOURCE_REMOVE;
}

// Timers, idles and the frame of a native window, before it goes.
void ForgetNative(NativeWindow* n) {
  if (n->dragEndTimer) g_source_remove(n->dragEndTimer);
  if (n->menuExitIdle) g_source_remove(n->menuExitIdle);
  if (n->focusCheck) g_source_remove(n->focusCheck);
  if (n->frame) cairo_surface_destroy(n->frame);
  n->dragEndTimer = n->menuExitIdle = n->focusCheck = 0;
  n->dragHeld = false;
  n->frame = nullptr;
}

gboolean DestroyLostWindow(gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  HWND hwnd = n->hwnd;
  delete n;
  if (WindowFromHandle(hwnd)) DestroyWindow(hwnd);
  return G_SOURCE_REMOVE;
}

// Another client destroyed the X window. GTK would destroy the widget now and
// trip over the window it no longer has; the widget is left alone instead (the
// program ends without it). The record loses its native window at once, so
// nothing touches the dead widgets, and is destroyed from the main loop, so the
// program sees WM_DESTROY as from DestroyWindow.
gboolean OnNativeDestroyed(GtkWidget*, GdkEvent*, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  Window* w = WindowFromHandle(n->hwnd);
  if (!w || w->native != n) return FALSE;
  // The Direct3D layer lets go of its surface on the window first.
  if (n->clientIsNative) NativeWindowGoing(n->hwnd);
  if (!(w = WindowFromHandle(n->hwnd)) || w->native != n) return FALSE;
  w->native = nullptr;
  ForgetNative(n);
  g_signal_handlers_disconnect_by_data(n->window, n);
  g_signal_handlers_disconnect_by_data(n->client, n);
  g_idle_add(DestroyLostWindow, n);
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The close box: WM_SYSCOMMAND SC_CLOSE, which the default procedure makes WM_CLOSE.
  PostMessageA(HandleOf(data), WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  // GTK's own menu-bar key, handed to the window to open the bar.
  if (n->menuBarKeyForGtk) return FALSE;
  // The menu bar in menu mode takes the keys; the key that left it is not released to the window.
  if (MenuBarKey(*n, event)) return TRUE;
  if (event->type == GDK_KEY_RELEASE && n->swallowRelease == event->keyval) {
    n->swallowRelease = 0;
    return TRUE;
  }
  UINT vk = VirtualKeyOf(event);
  if (!vk) return FALSE;
  KeyEvent(vk, event->type == GDK_KEY_PRESS);
  return TRUE;  // keys belong to the window procedure, not to GTK's own bindings
}

// Focus that moved to another window of this process (a message box, a dialog,
// an open menu) has not left the application; check again while it stays there.
gboolean CheckFocusLeft(gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  bool ours = gtk_grab_get_current() != nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l && !ours; l = l->next) ours = gtk_window_is_active(GTK_WINDOW(l->data));
  g_list_free(toplevels);
  if (ours) return G_SOURCE_CONTINUE;
  n->focusCheck = 0;
  if (WindowFromHandle(n->hwnd)) SetActiveTopLevel(n->hwnd, false);
  return G_SOURCE_REMOVE;
}

// A modifier released while the focus was elsewhere (a hidden dialog, another
// client) never reached us: on focus-in, one that is not held now is released.
// Keys pressed meanwhile still arrive as events of their own.
void ReleaseModifiersNotHeld() {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  guint state = keymap ? gdk_keymap_get_modifier_state(keymap) : 0;
  struct Modifier {
    UINT vk;
    guint mask;
  };
  static const Modifier kModifiers[] = {{VK_MENU, GDK_MOD1_MASK}, {VK_SHIFT, GDK_SHIFT_MASK}, {VK_CONTROL, GDK_CONTROL_MASK}};
  for (const Modifier& m : kModifiers)
    if (!(state & m.mask) && KeyHeld(m.vk)) ReleaseKey(m.vk);
}

// A drag held from now until the pointer's release.
void HoldDrag(NativeWindow* n) {
  if (n->dragHeld) return;
  if (n->dragEndTimer) g_source_remove(n->dragEndTimer);
  n->dragHeld = true;
  n->dragEndTimer = g_timeout_add(kDragPollMs, EndDrag, n);
}

// The focus went while a pointer button is down on the window manager's frame
// (caption or border): its move or size loop has taken the keyboard. That is
// the start of the drag, as the button down on the frame is on the real system;
// the focus comes back when it ends.
bool BeganFrameDrag(NativeWindow* n) {
  Window* w = WindowFromHandle(n->hwnd);
  GdkWindow* gw = gtk_widget_get_window(n->window);
  if (!w || !gw || w->iconic || w->zoomed || n->fullscreen || !PointerButtonHeld()) return false;
  // The window manager takes the keyboard once the pointer has moved a little,
  // which may be onto the client area already: anywhere inside the frame counts,
  // unless another window of ours is under the pointer (a click moved the focus there).
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gw, &frame);
  POINT p = ActiveBackend().CursorPos();
  if (p.x < frame.x || p.x >= frame.x + frame.width || p.y < frame.y || p.y >= frame.y + frame.height) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkWindow* under = seat ? gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr) : nullptr;
  if (under && gdk_window_get_toplevel(under) != gw) return false;
  HWND hwnd = n->hwnd;
  BeginUserSizeMove(hwnd);
  if (WindowFromHandle(hwnd)) HoldDrag(n);
  return true;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  if (!WindowFromHandle(n->hwnd)) return FALSE;
  if (event->in) {
    if (n->focusCheck) g_source_remove(n->focusCheck);
    n->focusCheck = 0;
    ReleaseModifiersNotHeld();
    SetActiveTopLevel(n->hwnd, true);
  } else if (!n->focusCheck && !n->dragHeld && !BeganFrameDrag(n)) {
    n->focusCheck = g_timeout_add(150, CheckFocusLeft, n);
  }
  return FALSE;
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  HWND hwnd = n->hwnd;
  Window* w = WindowFromHandle(hwnd);
  if (!w || w->iconic) return FALSE;
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  RECT now = RectOf(x, y, event->width, event->height);
  RECT& had = w->windowRect;
  bool sized = (now.right - now.left) != (had.right - had.left) || (now.bottom - now.top) != (had.bottom - had.top);
  bool moved = now.left != had.left || now.top != had.top;
  bool waiting = g_get_monotonic_time() < n->expectedUntil;
  bool ours = waiting && event->width == n->expectedWidth && event->height == n->expectedHeight;
  // The confirmation ends the wait even when the rectangle is already ours, so a
  // later resize by the user to that size is not taken for it.
  if (ours) n->expectedUntil = 0;
  if (!sized && !moved) return FALSE;
  // While a size we asked for is on its way, the size from before it is an echo.
  if (waiting && !ours && sized && event->width == n->previousWidth && event->height == n->previousHeight)
    return FALSE;
  // The user drags the frame or the caption (a pointer button is held), or the
  // window manager sizes the window: one enter/exit pair per drag. Moves by
  // programs, sizes we asked for and state changes are no drag.
  bool held = !ours && PointerButtonHeld();
  if ((!sized && !held) || ours || w->zoomed || n->fullscreen) {
    ApplyWindowRect(hwnd, now, SWP_NOZORDER | SWP_NOACTIVATE);
    return FALSE;
  }
  BeginUserSizeMove(hwnd);
  UserSetWindowRect(hwnd, now);
  if (!WindowFromHandle(hwnd)) return FALSE;
  if (held) {
    // From now on the drag ends at the release, however long the pointer rests.
    HoldDrag(n);
  } else if (!n->dragHeld) {
    // A size the window manager gives without a pointer button held (another
    // program's request, its keyboard resize) is a size-move of its own: it
    // ends as soon as the events already waiting are handled, so the program
    // resizes before its next frame and no stretched frame is shown meanwhile.
    if (!n->dragEndTimer) n->dragEndTimer = g_idle_add(EndDrag, n);
  }
  return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  HWND hwnd = n->hwnd;
  Window* w = WindowFromHandle(hwnd);
  if (!w) return FALSE;
  bool iconic = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  bool zoomed = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  if (iconic && !w->iconic) {
    ApplyMinimized(hwnd);
  } else if (!iconic && w->iconic) {
    // A restored window is activated before its size message, as the real
    // system delivers them: a fullscreen device is usable again by then.
    SetActiveTopLevel(hwnd, true);
    if (!(w = WindowFromHandle(hwnd))) return FALSE;
    // Should the window manager not hand over the focus after all, give up the
    // activation again once it is clear.
    if (!gtk_window_is_active(GTK_WINDOW(n->window)) && !n->focusCheck)
      n->focusCheck = g_timeout_add(kRestoreFocusMs, CheckFocusLeft, n);
    ApplyRestored(hwnd);
  } else if (zoomed && !w->zoomed) {
    ApplyMaximized(hwnd, w->windowRect);  // the new size follows with the configure
  } else if (!zoomed && w->zoomed && !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) {
    ApplyRestored(hwnd);
    if ((w = WindowFromHandle(hwnd))) {
      n->expectedWidth = w->windowRect.right - w->windowRect.left;
      n->expectedHeight = w->windowRect.bottom - w->windowRect.top;
      n->expectedUntil = g_get_monotonic_time() + kExpectedUs;
      ActiveBackend().SyncGeometry(*w);
    }
  }
  return FALSE;
}

}  // namespace

void PaintFrame(const NativeWindow& n, cairo_t* cr, int cw, int ch) {
  if (!n.frame) {
    cairo_set_source_rgb(cr, 1, 1, 1);  // the class's white background
    cairo_paint(cr);
    return;
  }
  int fw = cairo_image_surface_get_width(n.frame), fh = cairo_image_surface_get_height(n.frame);
  double sx = static_cast<double>(cw) / fw, sy = static_cast<double>(ch) / fh;
  double ox = 0, oy = 0;
  if (n.fullscreen) {
    // Aspect kept, black bars around it.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    double s = sx < sy ? sx : sy;
    sx = sy = s;
    ox = (cw - fw * s) / 2;
    oy = (ch - fh * s) / 2;
  }
  cairo_translate(cr, ox, oy);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, n.frame, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), sx == 1.0 && sy == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
}

namespace {

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  int cw = gtk_widget_get_allocated_width(widget), ch = gtk_widget_get_allocated_height(widget);
  Window* w = WindowFromHandle(n->hwnd);
  if (n->glShows) {
    // GL's frame is on the window itself; nothing to paint over it.
  } else if (n->clientIsNative) {
    // What GTK paints here lies under the client's own X window.
    PaintFrameOnNativeClient(*n);
  } else {
    PaintFrame(*n, cr, cw, ch);
  }
  // An expose the frame did not cause: the window procedure repaints (WM_PAINT).
  if (!n->frameQueued && w) MarkInvalid(n->hwnd, true);
  n->frameQueued = false;
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  HWND hwnd = HandleOf(data);
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  PostInput(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(event->x), static_cast<int>(event->y)));
  return FALSE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  UINT message = 0;
  bool down = event->type == GDK_BUTTON_PRESS;
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
  if (event->button == 1) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  if (event->button == 2) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  if (event->button == 3) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  if (!message) return FALSE;
  KeyEvent(event->button == 1 ? VK_LBUTTON : event->button == 2 ? VK_MBUTTON : VK_RBUTTON, down);
  PostInput(HandleOf(data), message, 0, MAKELPARAM(static_cast<int>(event->x), static_cast<int>(event->y)));
  return FALSE;
}

GdkPixbuf* PixbufOfIcon(HICON icon) {
  const res::IconTemplate* image = IconImage(icon);
  if (!image) return nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image->width, image->height);
  guchar* pixels = gdk_pixbuf_get_pixels(pb);
  int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      uint32_t argb = image->pixels[y * image->width + x];
      guchar* p = pixels + y * stride + x * 4;
      p[0] = (argb >> 16) & 0xFF;
      p[1] = (argb >> 8) & 0xFF;
      p[2] = argb & 0xFF;
      p[3] = argb >> 24;
    }
  }
  return pb;
}

// The connection to the X server is gone (the server ended, or it closed the
// connection). Nothing can be shown any more and every further request would
// fail: the program ends at once and says why, without exit handlers, which
// would talk to the dead connection again.
[[noreturn]] void EndForLostDisplay() {
  const char* name = gdk_display_get_name(gdk_display_get_default());
  diag::Report(diag::Message::DisplayLost, {name && *name ? name : "unset"});
  std::_Exit(1);
}

int OnXConnectionLost(Display*) { EndForLostDisplay(); }

// Xlib hears of a lost connection only when it next reads from it; GL putting
// frames on the window through the same connection does not tell it, and
// would go on failing. The socket itself says so: the server hung up.
void EndIfDisplayHungUp() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return;
  pollfd socket{ConnectionNumber(gdk_x11_display_get_xdisplay(display)), POLLRDHUP, 0};
  if (poll(&socket, 1, 0) == 1 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) EndForLostDisplay();
}

class DesktopBackend final : public Backend {
 public:
  explicit DesktopBackend(int menuBarHeight) : m_menuBar(menuBarHeight) {}

  bool IsHeadless() const override { return false; }
  // The window manager draws the frame outside the window; only the menu bar is ours.
  FrameMetrics Metrics() const override { return FrameMetrics{0, 0, 0, 0, m_menuBar}; }

  int MonitorCount() override { return gdk_display_get_n_monitors(gdk_display_get_default()); }

  bool GetMonitor(int index, bridge::MonitorInfo* out) override {
    GdkMonitor* m = gdk_display_get_monitor(gdk_display_get_default(), index);
    if (!m || !out) return false;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    int scale = gdk_monitor_get_scale_factor(m);
    int hz = (gdk_monitor_get_refresh_rate(m) + 500) / 1000;
    GdkVisual* visual = gdk_screen_get_system_visual(gdk_screen_get_default());
    int depth = visual ? gdk_visual_get_depth(visual) : 24;
    *out = bridge::MonitorInfo{g.x * scale, g.y * scale, g.width * scale, g.height * scale, hz > 0 ? hz : 60,
                               depth >= 24 ? 32 : 16, ""};
    const char* model = gdk_monitor_get_model(m);
    std::snprintf(out->name, sizeof(out->name), "%s", model && *model ? model : "Monitor");
    return true;
  }

  int MonitorOfWindow(const Window& w) override {
    NativeWindow* n = Native(w);
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* m = n && gtk_widget_get_window(n->window)
                        ? gdk_display_get_monitor_at_window(display, gtk_widget_get_window(n->window))
                        : nullptr;
    for (int i = 0; m && i < MonitorCount(); ++i)
      if (gdk_display_get_monitor(display, i) == m) return i;
    return 0;
  }

  void CreateNative(Window& w) override {
    auto* n = new NativeWindow;
    n->hwnd = w.handle;
    w.native = n;
    n->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(n->window);
    gtk_window_set_gravity(win, GDK_GRAVITY_STATIC);  // positions name the window, not the frame
    n->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(n->window), n->box);
    n->client = gtk_drawing_area_new();
    gtk_widget_set_can_focus(n->client, TRUE);
    gtk_widget_add_events(n->client, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    gtk_box_pack_start(GTK_BOX(n->box), n->client, TRUE, TRUE, 0);
    if (w.cls && w.cls->info.hIcon)
      if (GdkPixbuf* icon = PixbufOfIcon(w.cls->info.hIcon)) {
        gtk_window_set_icon(win, icon);
        g_object_unref(icon);
      }
    g_signal_connect(n->window, "destroy-event", G_CALLBACK(OnNativeDestroyed), n);
    g_signal_connect(n->window, "delete-event", G_CALLBACK(OnDelete), n);
    g_signal_connect(n->window, "key-press-event", G_CALLBACK(OnKey), n);
    g_signal_connect(n->window, "key-release-event", G_CALLBACK(OnKey), n);
    g_signal_connect(n->window, "focus-in-event", G_CALLBACK(OnFocus), n);
    g_signal_connect(n->window, "focus-out-event", G_CALLBACK(OnFocus), n);
    g_signal_connect(n->window, "configure-event", G_CALLBACK(OnConfigure), n);
    g_signal_connect(n->window, "window-state-event", G_CALLBACK(OnWindowState), n);
    g_signal_connect(n->client, "draw", G_CALLBACK(OnDraw), n);
    g_signal_connect(n->client, "motion-notify-event", G_CALLBACK(OnMotion), n);
    g_signal_connect(n->client, "button-press-event", G_CALLBACK(OnButton), n);
    g_signal_connect(n->client, "button-release-event", G_CALLBACK(OnButton), n);
    gtk_widget_show_all(n->box);
    SyncStyle(w);
    SyncGeometry(w);
  }

  void DestroyNative(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n) return;
    w.native = nullptr;
    ForgetNative(n);
    if (n->clientIsNative) NativeWindowGoing(w.handle);
    gtk_widget_destroy(n->window);
    delete n;
  }

  void SyncGeometry(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n || w.iconic) return;
    GtkWindow* win = GTK_WINDOW(n->window);
    int width = std::max<int>(1, w.windowRect.right - w.windowRect.left);
    int height = std::max<int>(1, w.windowRect.bottom - w.windowRect.top);
    int cw = 0, chh = 0;
    gtk_window_get_size(win, &cw, &chh);
    if (cw != width || chh != height || !gtk_widget_get_realized(n->window)) {
      n->previousWidth = cw;
      n->previousHeight = chh;
      n->expectedWidth = width;
      n->expectedHeight = height;
      n->expectedUntil = g_get_monotonic_time() + kExpectedUs;
      if (gtk_widget_get_realized(n->window))
        gtk_window_resize(win, width, height);
      else
        gtk_window_set_default_size(win, width, height);
    }
    gtk_window_move(win, w.windowRect.left, w.windowRect.top);
  }

  void SyncStyle(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n) return;
    GtkWindow* win = GTK_WINDOW(n->window);
    gtk_window_set_title(win, Utf8(w.title).c_str());
    bool decorated = (w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME);
    if (decorated != n->decorated || !gtk_widget_get_realized(n->window)) {
      gtk_window_set_decorated(win, decorated);
      n->decorated = decorated;
    }
    gtk_window_set_resizable(win, (w.style & WS_THICKFRAME) != 0 || !decorated);
    gtk_window_set_keep_above(win, (w.exStyle & WS_EX_TOPMOST) != 0);
    RebuildMenuBar(*n, w.menu);
  }

  void SyncVisibility(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n) return;
    if (w.visible)
      gtk_widget_show(n->window);
    else
      gtk_widget_hide(n->window);
  }

  void SyncState(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n) return;
    GtkWindow* win = GTK_WINDOW(n->window);
    if (w.iconic) {
      gtk_window_iconify(win);
      return;
    }
    gtk_window_deiconify(win);
    if (w.zoomed)
      gtk_window_maximize(win);
    else
      gtk_window_unmaximize(win);
  }

  void SyncMinimumSize(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n) return;
    GdkGeometry hints{};
    hints.min_width = std::max<int>(1, w.minTrack.x);
    hints.min_height = std::max<int>(1, w.minTrack.y);
    gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }

  void ShowFrame(Window& w, const void* pixels, int width, int height, int pitch) override {
    void* dst = nullptr;
    int stride = 0;
    if (!pixels || pitch < width * 4 || !BeginShowFrame(w, width, height, &dst, &stride)) return;
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<unsigned char*>(dst) + y * stride, static_cast<const unsigned char*>(pixels) + y * pitch,
                  static_cast<size_t>(width) * 4);
    EndShowFrame(w);
  }

  // The window's cairo image surface (RGB24: BGRA bytes, the alpha byte ignored).
  bool BeginShowFrame(Window& w, int width, int height, void** pixels, int* pitch) override {
    NativeWindow* n = Native(w);
    if (!n || width <= 0 || height <= 0) return false;
    n->glShows = false;
    if (!n->frame || cairo_image_surface_get_width(n->frame) != width ||
        cairo_image_surface_get_height(n->frame) != height) {
      if (n->frame) cairo_surface_destroy(n->frame);
      n->frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }
    if (cairo_surface_status(n->frame) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(n->frame);
    *pixels = cairo_image_surface_get_data(n->frame);
    *pitch = cairo_image_surface_get_stride(n->frame);
    return *pixels != nullptr;
  }

  void EndShowFrame(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n || !n->frame) return;
    cairo_surface_mark_dirty(n->frame);
    // A client area GL has made a native window of shows the frame now, as a swap would.
    if (n->clientIsNative) {
      PaintFrameOnNativeClient(*n);
      return;
    }
    n->frameQueued = true;
    gtk_widget_queue_draw(n->client);
  }

  bridge::PresentRoute RouteOfPresent(Window& w, bridge::NativeWindowSurface* out) override {
    NativeWindow* n = Native(w);
    if (!n) return bridge::PresentRoute::Keep;
    return ClientNativeSurface(*n, out) ? bridge::PresentRoute::NativeWindow : bridge::PresentRoute::FrameMemory;
  }
  void* NativeDisplay() override { return X11DisplayOfGdk(); }
  void EndIfDisplayLost() override { EndIfDisplayHungUp(); }

  void EnterFullscreen(Window& w, int monitorIndex) override {
    NativeWindow* n = Native(w);
    bridge::MonitorInfo m{};
    if (!n || !GetMonitor(monitorIndex, &m)) return;
    if (!n->fullscreen) n->beforeFullscreen = w.windowRect;
    n->fullscreen = true;
    HWND hwnd = w.handle;
    ApplyWindowRect(hwnd, RectOf(m.x, m.y, m.width, m.height), SWP_NOZORDER);
    Window* again = WindowFromHandle(hwnd);
    if (!again) return;
    SyncStyle(*again);
    SyncGeometry(*again);
    gtk_window_fullscreen_on_monitor(GTK_WINDOW(n->window), gdk_screen_get_default(), monitorIndex);
  }

  void LeaveFullscreen(Window& w) override {
    NativeWindow* n = Native(w);
    if (!n || !n->fullscreen) return;
    n->fullscreen = false;
    gtk_window_unfullscreen(GTK_WINDOW(n->window));
    HWND hwnd = w.handle;
    ApplyWindowRect(hwnd, n->beforeFullscreen, SWP_NOZORDER);
    if (Window* again = WindowFromHandle(hwnd)) {
      SyncStyle(*again);
      SyncGeometry(*again);
    }
  }

  void WaitForVerticalBlank(Window* w) override {
    // GTK offers no vertical-blank wait to a client that is not drawing with GL;
    // the next tick of the monitor's refresh clock stands in for it.
    bridge::MonitorInfo m{};
    GetMonitor(w ? MonitorOfWindow(*w) : 0, &m);
    SleepUntilNextTick(m.refreshHz);
  }

  void ProcessEvents(bool wait) override {
    EndIfDisplayHungUp();
    if (wait) g_main_context_iteration(nullptr, TRUE);
    for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    ToolkitRan();
  }

  void OpenMenuBar(Window& w, char mnemonic) override {
    if (NativeWindow* n = Native(w)) OpenMenuBarForKeyboard(*n, mnemonic);
  }

  std::unique_ptr<DialogView> CreateDialogView(HWND dialog) override { return CreateGtkDialogView(dialog); }

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    return RunMessageBox(GtkWindowOf(owner), text, caption, type);
  }

  POINT CursorPos() override {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    return POINT{x, y};
  }

  void SetCursorPos(POINT p) override {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_device_warp(pointer, gdk_screen_get_default(), p.x, p.y);
  }

  void SetCursorVisible(Window* w, bool visible) override {
    NativeWindow* n = w ? Native(*w) : nullptr;
    GdkWindow* gw = n ? gtk_widget_get_window(n->client) : nullptr;
    if (!gw) return;
    if (visible) {
      gdk_window_set_cursor(gw, nullptr);
    } else {
      GdkCursor* blank = gdk_cursor_new_for_display(gdk_display_get_default(), GDK_BLANK_CURSOR);
      gdk_window_set_cursor(gw, blank);
      g_object_unref(blank);
    }
  }

 private:
  int m_menuBar;
};

// X errors are fatal in GDK. A window another client destroyed makes the
// requests still on their way for it fail (drawing, properties); those errors
// name a window that is gone and are let pass. Every other error goes on to GDK.
XErrorHandler g_gdkErrorHandler = nullptr;

int PassWindowGoneErrors(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return g_gdkErrorHandler ? g_gdkErrorHandler(display, error) : 0;
}

void InstallXErrorHandler() {
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
  g_gdkErrorHandler = XSetErrorHandler(PassWindowGoneErrors);
  XSetIOErrorHandler(OnXConnectionLost);
}

int MeasureMenuBarHeight() {
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic("_File");
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  g_object_ref_sink(bar);
  gtk_widget_show_all(bar);
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(bar, &minimum, &natural);
  gtk_widget_destroy(bar);
  g_object_unref(bar);
  return natural > 0 ? natural : 20;
}

}  // namespace

NativeWindow* Native(const Window& w) { return static_cast<NativeWindow*>(w.native); }

std::string Utf8(const std::string& ansi) {
  if (g_utf8_validate(ansi.c_str(), -1, nullptr)) return ansi;
  gchar* converted = g_convert(ansi.c_str(), -1, "UTF-8", "WINDOWS-1252", nullptr, nullptr, nullptr);
  std::string out = converted ? converted : "";
  g_free(converted);
  return out;
}

GtkWindow* GtkWindowOf(HWND hwnd) {
  Window* w = WindowFromHandle(TopLevelOf(hwnd));
  NativeWindow* n = w ? Native(*w) : nullptr;
  return n ? GTK_WINDOW(n->window) : nullptr;
}

}  // namespace prism::win32::gtk

namespace prism::win32 {

Backend* CreateDesktopBackend() {
  // Global screen coordinates are part of the published API: X11, or Xwayland.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    diag::Report(diag::Message::NoDisplay, {display && *display ? display : "unset"});
    return nullptr;
  }
  gtk::InstallXErrorHandler();
  // A close signal wakes a wait for events, so the queue sees it at once.
  if (const int wake = CloseSignalWakeFd(); wake >= 0)
    g_unix_fd_add(
        wake, G_IO_IN,
        [](gint, GIOCondition, gpointer) -> gboolean {
          DrainCloseSignalWakeFd();
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  return new gtk::DesktopBackend(gtk::MeasureMenuBarHeight());
}

}  // namespace prism::win32
