// raw_gl: the viewer's frame drawn with plain OpenGL 3.3 core on EGL, no
// platform layer; the anchor the benchmarks compare prism against.
// PRISM_PLATFORM=headless|desktop (default desktop: a GTK window that shows each
// frame read back into a cairo image surface), PRISM_FRAMES=N (stop after N
// frames), PRISM_CAPTURE=file.png (last frame), RAW_GL_SCENE=dump (default
// scene.dump, written by prep_scene). Media files are read from the current folder.
#include <epoxy/egl.h>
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

constexpr int kWidth = 500, kHeight = 375;

}  // namespace

// Defined only in raw_gl_allocs, which counts heap allocations per frame.
extern "C" void RawGlFrameMark(long frame, long frames) __attribute__((weak));

namespace {

bool MakeContext() {
  EGLDisplay display = epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")
                           ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
    return false;
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

struct DesktopWindow {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  cairo_surface_t* frame = nullptr;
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
  gtk_widget_set_size_request(d.area, kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(d.window), d.area);
  d.frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  g_signal_connect(d.area, "draw", G_CALLBACK(OnDraw), &d);
  g_signal_connect(d.window, "destroy", G_CALLBACK(OnDestroy), &d);
  gtk_widget_show_all(d.window);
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

  DesktopWindow desktop;
  if (!headless && !OpenWindow(desktop)) return 1;
  if (!MakeContext()) {
    fprintf(stderr, "raw_gl: no OpenGL 3.3 core context\n");
    return 1;
  }
  SceneDump dump;
  if (!ReadSceneDump(scenePath, dump)) {
    fprintf(stderr, "raw_gl: cannot read %s (run prep_scene first)\n", scenePath);
    return 1;
  }
  RawScene scene;
  if (!scene.Init(dump, ".", kWidth, kHeight)) {
    fprintf(stderr, "raw_gl: scene set-up failed\n");
    return 1;
  }
  dump = SceneDump();

  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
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
    if (!stbi_write_png(capture, kWidth, kHeight, 4, pixels.data(), kWidth * 4))
      fprintf(stderr, "raw_gl: cannot write %s\n", capture);
  }
  return 0;
}
