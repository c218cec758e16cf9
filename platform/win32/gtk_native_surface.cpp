// The client area as a native X window that GL presents into: the drawing
// area gets its own X window, which GTK then leaves unpainted while GL shows
// frames there. Frames read back are then painted onto that window directly.
// Not available on other GDK backends (Wayland without
// Xwayland) or when PRISM_PRESENT=cairo asks for the read-back path.
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "diagnostics/layer_messages.h"
#include "win32/gtk_backend.h"

namespace prism::win32::gtk {

// Read at every frame shown, so that it may change during a run; a value that
// names no path is reported once for as long as it stays.
bool CairoPresentRequested() {
  const char* choice = std::getenv("PRISM_PRESENT");
  if (!choice) return false;
  if (std::strcmp(choice, "cairo") == 0) return true;
  static std::optional<std::string> reported;
  if (reported != choice) {
    reported = choice;
    diag::Report(diag::Message::BadPresentChoice, {choice});
  }
  return false;
}

void* X11DisplayOfGdk() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display) || CairoPresentRequested()) return nullptr;
  return gdk_x11_display_get_xdisplay(display);
}

bool ClientNativeSurface(NativeWindow& n, bridge::NativeWindowSurface* out) {
  if (!X11DisplayOfGdk() || !gtk_widget_get_realized(n.client)) return false;
  GdkWindow* window = gtk_widget_get_window(n.client);
  if (!window || !GDK_IS_X11_WINDOW(window)) return false;
  if (!n.clientIsNative) {
    if (!gdk_window_ensure_native(window)) return false;
    // GL owns the pixels: no background clear and no off-screen copy from GTK.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(n.client, FALSE);
    gdk_window_set_background_pattern(window, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    n.clientIsNative = true;
  }
  const int scale = gtk_widget_get_scale_factor(n.client);
  out->display = X11DisplayOfGdk();
  out->window = GDK_WINDOW_XID(window);
  GdkVisual* visual = gdk_window_get_visual(window);
  out->visual = visual ? gdk_x11_visual_get_xvisual(visual)->visualid : 0;
  out->width = gtk_widget_get_allocated_width(n.client) * scale;
  out->height = gtk_widget_get_allocated_height(n.client) * scale;
  out->fullscreen = n.fullscreen;
  n.glShows = true;
  return out->width > 0 && out->height > 0;
}

void PaintFrameOnNativeClient(NativeWindow& n) {
  GdkWindow* window = gtk_widget_get_realized(n.client) ? gtk_widget_get_window(n.client) : nullptr;
  if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_is_viewable(window)) return;
  const int scale = gtk_widget_get_scale_factor(n.client);
  const int width = gtk_widget_get_allocated_width(n.client) * scale;
  const int height = gtk_widget_get_allocated_height(n.client) * scale;
  GdkVisual* visual = gdk_window_get_visual(window);
  if (width <= 0 || height <= 0 || !visual) return;
  cairo_surface_t* target =
      cairo_xlib_surface_create(gdk_x11_display_get_xdisplay(gdk_window_get_display(window)), GDK_WINDOW_XID(window),
                                gdk_x11_visual_get_xvisual(visual), width, height);
  cairo_t* cr = cairo_create(target);
  PaintFrame(n, cr, width, height);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  gdk_display_flush(gdk_window_get_display(window));
}

}  // namespace prism::win32::gtk
