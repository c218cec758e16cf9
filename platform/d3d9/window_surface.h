// A GL window surface on a window's client area (EGL on the native window the
// window backend gives), made current with a device's context to show its
// frames: a blit from the device's front framebuffer, then a swap.
#pragma once

#include <memory>

#include "bridge/window_bridge.h"
#include "d3d9/gl_driver.h"

namespace prism::d3d9 {

class WindowSurface {
 public:
  // Null when the driver cannot make a window surface on that native window.
  static std::unique_ptr<WindowSurface> Create(const GLDriver& driver, EGLContext context, HWND hwnd,
                                               const bridge::NativeWindowSurface& native);
  ~WindowSurface();
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  HWND Window() const { return m_hwnd; }
  unsigned long NativeWindow() const { return m_native; }
  // False once the native window has gone (the surface is released then).
  bool Alive() const { return m_surface != EGL_NO_SURFACE; }

  // Shows the single-sample framebuffer `source` (w x h, D3D rows: row 0 on
  // top) in the window: stretched to it, or scaled with the aspect kept and
  // black bars in fullscreen; linear filtering where the sizes differ.
  // `interval` is the present interval in display frames (0: do not wait).
  // Returns false when the surface cannot be used (the caller falls back).
  bool Show(GLuint source, int width, int height, const bridge::NativeWindowSurface& native, int interval);

  // Display frames the swap itself waits for an interval (the rest are left to
  // the caller's timer): the interval where the driver has a real vertical-blank
  // wait, 0 where it has none.
  int SwapWaits(int interval) const;

 private:
  WindowSurface(const GLDriver& driver, EGLContext context, HWND hwnd, unsigned long native, EGLSurface surface,
                EGLint minInterval, EGLint maxInterval);
  void Release();
  static void OnNativeWindowGone(HWND hwnd);

  const GLDriver& m_driver;
  EGLContext m_context;
  HWND m_hwnd;
  unsigned long m_native;
  EGLSurface m_surface;
  EGLint m_minInterval, m_maxInterval;
  int m_swapInterval = -1;  // as last set on the surface
  bool m_drawBufferSet = false;
};

}  // namespace prism::d3d9
