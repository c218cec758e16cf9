// A GL window surface on a window's client area (EGL on the native window the
// window backend gives), made current with a device's context to show its
// frames: a blit from the device's front framebuffer, then a swap.
#pragma once

#include "bridge/window_bridge.h"
#include "d3d9/gl_driver.h"

namespace prism::d3d9 {

class WindowSurface {
 public:
  // The surface on that native window, made on first use; null when the driver
  // cannot make one there. Surfaces belong to their native window, not to a
  // device: a device made anew on the window (a settings change) shows its
  // frames through the same surface, and the surface goes when the window does.
  static WindowSurface* For(const GLDriver& driver, HWND hwnd, const bridge::NativeWindowSurface& native);
  // Forgets a surface that could not be used (it is made again on the next frame).
  static void Discard(WindowSurface* surface);
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  // Shows the single-sample framebuffer `source` (w x h, D3D rows: row 0 on
  // top) of the device whose context is `context` in the window: stretched to
  // it, or scaled with the aspect kept and black bars in fullscreen; linear
  // filtering where the sizes differ. `interval` is the present interval in
  // display frames (0: do not wait). The surface stays current with the
  // context afterwards. False when the surface cannot be used (the caller falls back).
  // `bound` is set when the surface was made current here: GL then gives a
  // context its surface's size as viewport and scissor the first time.
  bool Show(EGLContext context, GLuint source, int width, int height, const bridge::NativeWindowSurface& native,
            int interval, bool* bound);

  // Display frames the swap itself waits for an interval (the rest are left to
  // the caller's timer): the interval where the driver has a real vertical-blank
  // wait, 0 where it has none.
  int SwapWaits(int interval) const;

 private:
  WindowSurface(const GLDriver& driver, HWND hwnd, unsigned long native, EGLSurface surface, EGLint minInterval,
                EGLint maxInterval);
  ~WindowSurface();
  static WindowSurface* Create(const GLDriver& driver, HWND hwnd, const bridge::NativeWindowSurface& native);
  void Release();
  static void OnNativeWindowGone(HWND hwnd);

  const GLDriver& m_driver;
  HWND m_hwnd;
  unsigned long m_native;
  EGLSurface m_surface;
  EGLint m_minInterval, m_maxInterval;
  int m_swapInterval = -1;  // as last set on the surface
  bool m_drawBufferSet = false;
};

}  // namespace prism::d3d9
