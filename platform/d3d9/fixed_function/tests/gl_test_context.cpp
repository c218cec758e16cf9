// The tests' own GL context: EGL's surfaceless platform, no window, no device.
#include "gl_test_context.h"

#include <epoxy/egl.h>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Creates one windowless EGL context for the process and makes it current on request; this value
// serves only where the EGL headers do not define it.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace fixed_function_tests {
namespace {

EGLContext CreateContext(EGLDisplay* display) {
  *display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  // The order matters: the display must be initialised before use, and eglBindAPI must select
  // desktop OpenGL before eglCreateContext, since EGL defaults to OpenGL ES.
  if (*display == EGL_NO_DISPLAY || !eglInitialize(*display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
    return EGL_NO_CONTEXT;
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(*display, configAttributes, &config, 1, &count) || count < 1) return EGL_NO_CONTEXT;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  return eglCreateContext(*display, config, EGL_NO_CONTEXT, contextAttributes);
}

}  // namespace

bool MakeTestContextCurrent() {
  static EGLDisplay display = EGL_NO_DISPLAY;
  // The initialiser runs once and fills display, which is therefore declared first. A failure is
  // kept too: later calls return false without trying again.
  static const EGLContext context = CreateContext(&display);
  return context != EGL_NO_CONTEXT &&
         eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

}  // namespace fixed_function_tests
