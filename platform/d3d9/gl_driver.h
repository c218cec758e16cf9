// The OpenGL drivers behind the device types: one process-wide EGL display and
// root GL 3.3 core context per driver, and what each really supports.
#pragma once

#include <d3d9.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace prism::d3d9 {

struct FormatInfo;

class GLDriver {
 public:
  // D3DDEVTYPE_HAL: the default driver; D3DDEVTYPE_REF: Mesa's software
  // rasteriser picked by EGL device enumeration. Null when the type cannot be
  // had (D3DDEVTYPE_SW always).
  static GLDriver* For(D3DDEVTYPE type);

  // A new context sharing objects with the root context; EGL_NO_CONTEXT on failure.
  EGLContext CreateContext() const;
  void DestroyContext(EGLContext context) const;
  // Makes context current on this thread (keeping the bound surface when it
  // already is). The layer keeps a record of what it made current, because
  // asking EGL costs a system call each time (the dispatch library checks for
  // a fork) and devices ask before every draw.
  bool MakeCurrent(EGLContext context) const;
  bool MakeRootCurrent() const { return MakeCurrent(m_root); }
  // Every eglMakeCurrent of the layer goes through here, so the record stays true.
  static bool SetCurrent(EGLDisplay display, EGLSurface surface, EGLContext context);
  // The context and draw surface current on this thread.
  static EGLContext CurrentContext();
  static EGLSurface CurrentSurface();
  // Drops the record, so the next question goes to EGL: for when code outside
  // the layer may have made a context current.
  static void ForgetCurrent();

  EGLDisplay Display() const { return m_display; }
  // True when the display is the window system's, so window surfaces can be made on it.
  bool PresentsToNativeWindows() const { return m_nativeWindows; }
  const std::string& Renderer() const { return m_renderer; }
  const std::string& Vendor() const { return m_vendor; }
  const std::string& Version() const { return m_version; }
  int MaxTextureSize() const { return m_maxTextureSize; }
  int MaxRenderbufferSize() const { return m_maxRenderbufferSize; }
  int MaxViewport() const { return m_maxViewport; }
  int MaxDrawBuffers() const { return m_maxDrawBuffers; }
  float MaxPointSize() const { return m_maxPointSize; }
  float MaxAnisotropy() const { return m_maxAnisotropy; }
  bool HasS3TC() const { return m_hasS3TC; }

  // Probed once: can the format be a render target / depth-stencil buffer.
  bool IsRenderable(D3DFORMAT format) const;
  bool IsDepthRenderable(D3DFORMAT format) const;
  bool IsTexturable(D3DFORMAT format) const;
  // Sample counts > 1 the driver offers for the format, ascending.
  const std::vector<int>& SampleCounts(D3DFORMAT format) const;

 private:
  GLDriver() = default;
  bool Open(EGLDisplay display);
  void Probe();

  EGLDisplay m_display = EGL_NO_DISPLAY;
  bool m_nativeWindows = false;
  EGLConfig m_config = nullptr;
  EGLContext m_root = EGL_NO_CONTEXT;
  std::string m_renderer, m_vendor, m_version;
  int m_maxTextureSize = 0;
  int m_maxRenderbufferSize = 0;
  int m_maxViewport = 0;
  int m_maxDrawBuffers = 1;
  float m_maxPointSize = 1.0f;
  float m_maxAnisotropy = 1.0f;
  bool m_hasS3TC = false;
  struct Probed {
    D3DFORMAT format;
    bool renderable;
    bool depth;
    bool texturable;
    std::vector<int> samples;
  };
  std::vector<Probed> m_probed;
};

// The GL sample count of a Direct3D multisample type and quality for the
// format (0: single-sampled); -1 when the driver does not offer it.
int GLSamplesOf(const GLDriver& driver, D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD quality);

// PRISM_GL_DEBUG=1: after each checked call, glGetError is read and an error
// is counted and reported on standard error with the name of the call.
bool GLDebugEnabled();
void CheckGL(const char* call);
unsigned GLErrorCount();
// With PRISM_GL_DEBUG=1, the current context prints the driver's error messages.
void InstallGLDebugOutput();

}  // namespace prism::d3d9
