// The opt-in GL error check (PRISM_GL_DEBUG=1): names the call that left an error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d9/gl_driver.h"
#include "diagnostics/layer_messages.h"

namespace prism::d3d9 {
namespace {
unsigned g_glErrors = 0;
}

bool GLDebugEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("PRISM_GL_DEBUG");
    if (!value || std::strcmp(value, "0") == 0) return false;
    if (std::strcmp(value, "1") == 0) return true;
    diag::Report(diag::Message::BadGLDebugValue, {value});
    return false;
  }();
  return enabled;
}

void CheckGL(const char* call) {
  if (!GLDebugEnabled() || !eglGetCurrentContext()) return;
  for (GLenum error; (error = glGetError()) != GL_NO_ERROR;) {
    ++g_glErrors;
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04X", error);
    diag::Report(diag::Message::GLError, {code, call});
  }
}

unsigned GLErrorCount() { return g_glErrors; }

namespace {
void GLAPIENTRY PrintDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                  const void*) {
  // The driver's own text names the GL function; glGetError counts it at the next check.
  if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
    diag::Report(diag::Message::GLDriverMessage, {message});
}
}  // namespace

void InstallGLDebugOutput() {
  if (!GLDebugEnabled() || !epoxy_has_gl_extension("GL_KHR_debug")) return;
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(PrintDebugMessage, nullptr);
}

}  // namespace prism::d3d9
