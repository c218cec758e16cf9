// raw_gl: the viewer's frame drawn with plain OpenGL 3.3 core on EGL, no
// platform layer; the anchor the benchmarks compare prism against.
// PRISM_PLATFORM=headless|desktop (default desktop: a GTK window whose X window
// gets an EGL window surface; each frame is blitted there and swapped with swap
// interval 0, as a plain GL program presents), PRISM_FRAMES=N (stop after N
// frames), PRISM_CAPTURE=file.png (last frame), RAW_GL_SCENE=dump (default
// scene.dump, written by prep_scene). RAW_GL_PRESENT=cairo shows frames the
// earlier way instead (read back into a cairo image surface and painted by GTK).
// RAW_GL_FULLSCREEN=1 makes the window fullscreen, the frame scaled to the
// screen with its aspect kept; RAW_GL_SIZE=WxH sets the frame's size (500x375).
// Media files are read from the current folder.
#include <epoxy/egl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "raw_gl_scene.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace {

int g_width = 500, g_height = 375;

}  // namespace

// Defined only in raw_gl_allocs, which counts heap allocations per frame.
extern "C" void RawGlFrameMark(long frame, long frames) __attribute__((weak));

namespace {

struct Gl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;  // the window's, when presenting with EGL
};

bool InitDisplay(EGLDisplay display) {
  EGLint major = 0, minor = 0;
  return display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor) && eglBindAPI(EGL_OPENGL_API);
}

EGLContext CreateContext(EGLDisplay display, EGLConfig config) {
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  return eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
}

bool MakeSurfacelessContext(Gl& gl) {
  gl.display = epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")
                   ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                   : eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (!InitDisplay(gl.display)) return false;
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(gl.display, configAttributes, &config, 1, &count) || count < 1) config = nullptr;
  EGLContext context = CreateContext(gl.display, config);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// An EGL window surface on the drawing area's own X window, current, swap interval 0.
bool MakeWindowContext(Gl& gl, GtkWidget* area) {
  GdkWindow* window = gtk_widget_get_window(area);
  if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_ensure_native(window)) return false;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(area, FALSE);
  gdk_window_set_background_pattern(window, nullptr);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gl.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(gdk_window_get_display(window)),
                                        nullptr);
  if (!InitDisplay(gl.display)) return false;
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                                     EGL_BLUE_SIZE,    8,              EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(gl.display, configAttributes, &config, 1, &count) || count < 1) return false;
  unsigned long xid = GDK_WINDOW_XID(window);
  gl.surface = eglCreatePlatformWindowSurfaceEXT(gl.display, config, &xid, nullptr);
  EGLContext context = CreateContext(gl.display, config);
  if (gl.surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(gl.display, gl.surface, gl.surface, context))
    return false;
  eglSwapInterval(gl.display, 0);
  return true;
}

struct DesktopWindow {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  cairo_surface_t* frame = nullptr;
  bool cairo = false;       // the earlier read-back path
  bool fullscreen = false;
  bool open = true;
};

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* d = static_cast<DesktopWindow*>(data);
  cairo_set_source_surface(cr, d->frame, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

void OnDestroy(GtkWidget*, gpointer data) { static_cast<DesktopWindow*>(data)->open = false; }

bool OpenWindow(DesktopWindow& d) {
  if (!gtk_init_check(nullptr, nullptr)) {
    fprintf(stderr, "raw_gl: cannot open a display\n");
    return false;
  }
  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(d.window), "raw_gl");
  d.area = gtk_drawing_area_new();
  gtk_widget_set_size_request(d.area, g_width, g_height);
  gtk_container_add(GTK_CONTAINER(d.window), d.area);
  if (d.cairo) {
    d.frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g_width, g_height);
    g_signal_connect(d.area, "draw", G_CALLBACK(OnDraw), &d);
  }
  g_signal_connect(d.window, "destroy", G_CALLBACK(OnDestroy), &d);
  if (d.fullscreen) gtk_window_fullscreen(GTK_WINDOW(d.window));
  gtk_widget_show_all(d.window);
  // Until the window is on the screen at its size (a fullscreen window's comes from the server).
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < deadline &&
         (!gtk_widget_get_mapped(d.area) ||
          (d.fullscreen && gtk_widget_get_allocated_width(d.area) <= g_width)))
    gtk_main_iteration_do(TRUE);
  return true;
}

}  // namespace

int main() {
  const char* platform = getenv("PRISM_PLATFORM");
  const bool headless = platform && strcmp(platform, "headless") == 0;
  const char* framesText = getenv("PRISM_FRAMES");
  const long frames = framesText ? atol(framesText) : 0;  // 0: until the window closes
  const char* capture = getenv("PRISM_CAPTURE");
  const char* scenePath = getenv("RAW_GL_SCENE") ? getenv("RAW_GL_SCENE") : "scene.dump";

  if (const char* size = getenv("RAW_GL_SIZE"); size && sscanf(size, "%dx%d", &g_width, &g_height) != 2) {
    fprintf(stderr, "raw_gl: RAW_GL_SIZE must be WxH\n");
    return 1;
  }
  DesktopWindow desktop;
  desktop.cairo = getenv("RAW_GL_PRESENT") && strcmp(getenv("RAW_GL_PRESENT"), "cairo") == 0;
  desktop.fullscreen = getenv("RAW_GL_FULLSCREEN") && strcmp(getenv("RAW_GL_FULLSCREEN"), "1") == 0;
  if (!headless && !OpenWindow(desktop)) return 1;
  Gl gl;
  const bool windowSurface = !headless && !desktop.cairo;
  if (windowSurface ? !MakeWindowContext(gl, desktop.area) : !MakeSurfacelessContext(gl)) {
    fprintf(stderr, "raw_gl: no OpenGL 3.3 core context%s\n", windowSurface ? " with an X window surface" : "");
    return 1;
  }
  SceneDump dump;
  if (!ReadSceneDump(scenePath, dump)) {
    fprintf(stderr, "raw_gl: cannot read %s (run prep_scene first)\n", scenePath);
    return 1;
  }
  RawScene scene;
  if (!scene.Init(dump, ".", g_width, g_height)) {
    fprintf(stderr, "raw_gl: scene set-up failed\n");
    return 1;
  }
  dump = SceneDump();

  std::vector<unsigned char> pixels(static_cast<size_t>(g_width) * g_height * 4);
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 0; frames == 0 || frame < frames; ++frame) {
    if (RawGlFrameMark) RawGlFrameMark(frame, frames);
    const float t = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    scene.Draw(t);
    if (headless) {
      // Nothing to show: the frame is complete when the driver has finished it.
      glFinish();
      continue;
    }
    if (!desktop.open) break;
    if (windowSurface) {
      const int scale = gtk_widget_get_scale_factor(desktop.area);
      scene.ShowInWindow(gtk_widget_get_allocated_width(desktop.area) * scale,
                         gtk_widget_get_allocated_height(desktop.area) * scale);
      eglSwapBuffers(gl.display, gl.surface);
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      continue;
    }
    cairo_surface_flush(desktop.frame);
    scene.ReadFrame(cairo_image_surface_get_data(desktop.frame));
    cairo_surface_mark_dirty(desktop.frame);
    gtk_widget_queue_draw(desktop.area);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  // The count stops before the capture's read-back.
  if (RawGlFrameMark) RawGlFrameMark(-1, frames);
  if (capture) {
    scene.ReadFrame(pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4) {
      std::swap(pixels[i], pixels[i + 2]);  // BGRX to RGBA
      pixels[i + 3] = 0xFF;
    }
    if (!stbi_write_png(capture, g_width, g_height, 4, pixels.data(), g_width * 4))
      fprintf(stderr, "raw_gl: cannot write %s\n", capture);
  }
  return 0;
}
