// EGL window surfaces on the client areas' native windows, one per window.
// A surface is made current with the presenting device's context when a frame
// is shown, and stays current after it (drawing goes to the device's
// framebuffers either way), so a frame costs one blit and one swap. A surface
// is released before its native window is destroyed, when the window layer
// says it is going; destroying and making surfaces anew on one X window as
// devices come and go left Mesa's software path showing nothing at times.
#include "d3d9/window_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prism::d3d9 {
namespace {

// Never destroyed: at exit the X display may be gone before static destructors run.
std::vector<WindowSurface*>& Surfaces() {
  static auto* surfaces = new std::vector<WindowSurface*>;
  return *surfaces;
}

// A window-surface config of 8-bit colour without alpha, on the window's visual where one matches.
bool ChooseConfig(EGLDisplay display, unsigned long visual, EGLConfig* out) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                               EGL_BLUE_SIZE,    8,              EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count < 1) return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count < 1) return false;
  *out = configs[0];
  for (EGLint i = 0; i < count; ++i) {
    EGLint id = 0, red = 0, alpha = 0, depth = 0;
    eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
    eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
    // No depth buffer: the window only ever receives a blit.
    if (static_cast<unsigned long>(id) == visual && red == 8 && alpha == 0 && depth == 0) {
      *out = configs[i];
      return true;
    }
  }
  return true;
}

}  // namespace

WindowSurface* WindowSurface::For(const GLDriver& driver, HWND hwnd, const bridge::NativeWindowSurface& native) {
  for (WindowSurface* surface : Surfaces())
    if (surface->m_native == native.window && &surface->m_driver == &driver && surface->m_surface != EGL_NO_SURFACE) {
      surface->m_hwnd = hwnd;
      return surface;
    }
  return Create(driver, hwnd, native);
}

void WindowSurface::Discard(WindowSurface* surface) { delete surface; }

WindowSurface* WindowSurface::Create(const GLDriver& driver, HWND hwnd, const bridge::NativeWindowSurface& native) {
  if (!driver.PresentsToNativeWindows() || !native.window) return nullptr;
  static const bool hooked = (bridge::SetNativeWindowGoneHook(&WindowSurface::OnNativeWindowGone), true);
  (void)hooked;
  const EGLDisplay display = driver.Display();
  EGLConfig config = nullptr;
  if (!ChooseConfig(display, native.visual, &config)) return nullptr;
  unsigned long window = native.window;
  const EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(display, config, &window, nullptr);
  if (surface == EGL_NO_SURFACE) return nullptr;
  EGLint minInterval = 1, maxInterval = 1;
  eglGetConfigAttrib(display, config, EGL_MIN_SWAP_INTERVAL, &minInterval);
  eglGetConfigAttrib(display, config, EGL_MAX_SWAP_INTERVAL, &maxInterval);
  return new WindowSurface(driver, hwnd, native.window, surface, minInterval, maxInterval);
}

WindowSurface::WindowSurface(const GLDriver& driver, HWND hwnd, unsigned long native, EGLSurface surface,
                             EGLint minInterval, EGLint maxInterval)
    : m_driver(driver),
      m_hwnd(hwnd),
      m_native(native),
      m_surface(surface),
      m_minInterval(minInterval),
      m_maxInterval(maxInterval) {
  Surfaces().push_back(this);
}

WindowSurface::~WindowSurface() {
  Release();
  std::erase(Surfaces(), this);
}

void WindowSurface::Release() {
  if (m_surface == EGL_NO_SURFACE) return;
  const EGLDisplay display = m_driver.Display();
  // A surface is destroyed at once only when no context holds it.
  if (GLDriver::CurrentSurface() == m_surface) GLDriver::SetCurrent(display, EGL_NO_SURFACE, GLDriver::CurrentContext());
  eglDestroySurface(display, m_surface);
  m_surface = EGL_NO_SURFACE;
}

void WindowSurface::OnNativeWindowGone(HWND hwnd) {
  std::vector<WindowSurface*> gone;
  for (WindowSurface* surface : Surfaces())
    if (surface->m_hwnd == hwnd || !bridge::IsWindowAlive(surface->m_hwnd)) gone.push_back(surface);
  for (WindowSurface* surface : gone) delete surface;
}

int WindowSurface::SwapWaits(int interval) const {
  // A driver whose range is a single value (Mesa's software path on X: 1..1)
  // has no interval to set and swaps without waiting for the display.
  const bool controlled = m_minInterval <= 0 && m_maxInterval > m_minInterval;
  return controlled && interval <= m_maxInterval ? interval : 0;
}

bool WindowSurface::Show(EGLContext context, GLuint source, int width, int height,
                         const bridge::NativeWindowSurface& native, int interval, bool* bound) {
  *bound = false;
  if (m_surface == EGL_NO_SURFACE || width <= 0 || height <= 0 || native.width <= 0 || native.height <= 0)
    return false;
  const EGLDisplay display = m_driver.Display();
  if (GLDriver::CurrentSurface() != m_surface || GLDriver::CurrentContext() != context) {
    if (!GLDriver::SetCurrent(display, m_surface, context)) return false;
    *bound = true;
    m_drawBufferSet = false;  // per context
  }
  const int swapInterval = std::clamp(SwapWaits(interval), static_cast<int>(m_minInterval),
                                      static_cast<int>(std::max(m_minInterval, m_maxInterval)));
  if (swapInterval != m_swapInterval) {
    eglSwapInterval(display, swapInterval);
    m_swapInterval = swapInterval;
  }

  const int windowWidth = native.width, windowHeight = native.height;
  int left = 0, top = 0, shownWidth = windowWidth, shownHeight = windowHeight;
  if (native.fullscreen) {
    const double scale = std::min(static_cast<double>(windowWidth) / width, static_cast<double>(windowHeight) / height);
    shownWidth = std::min(windowWidth, static_cast<int>(std::lround(width * scale)));
    shownHeight = std::min(windowHeight, static_cast<int>(std::lround(height * scale)));
    left = (windowWidth - shownWidth) / 2;
    top = (windowHeight - shownHeight) / 2;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (!m_drawBufferSet) {
    // A context first made current without a surface starts with no draw buffer.
    glDrawBuffer(GL_BACK);
    m_drawBufferSet = true;
  }
  // The blit obeys the scissor test, a clear the colour mask too; put both back as the pipeline left them.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  if (shownWidth != windowWidth || shownHeight != windowHeight) {
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
  }
  // Framebuffer rows are D3D rows (row 0 on top); the window's GL rows go up.
  const bool scaled = shownWidth != width || shownHeight != height;
  glBlitFramebuffer(0, 0, width, height, left, windowHeight - top, left + shownWidth, windowHeight - top - shownHeight,
                    GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  // Mesa's software swap loops for many seconds on a connection that has died.
  bridge::EndIfDisplayLost();
  return eglSwapBuffers(display, m_surface) == EGL_TRUE;
}

}  // namespace prism::d3d9
