// EGL set-up: the default driver on the surfaceless platform, Mesa's software
// rasteriser through EGL device enumeration, a root GL 3.3 core context per
// driver, and a probe of what each driver can render and sample.
#include "d3d9/gl_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bridge/window_bridge.h"
#include "d3d9/formats.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace prism::d3d9 {
namespace {

bool HasExtension(const char* list, const char* name) {
  // A null list counts as empty, so the result of a failed EGL query can be passed straight in.
  if (!list) return false;
  const size_t n = std::strlen(name);
  // A plain substring search would also accept a longer name that merely starts or ends with this
  // one. A hit therefore counts only when it is bounded by the list's ends or by spaces; otherwise
  // the search goes on behind it.
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Where the window layer has a native display (the desktop on X11), the
// default driver runs on it, so its contexts can present into window surfaces
// there; none (headless) leaves the surfaceless display.
EGLDisplay NativeWindowDisplay() {
  void* native = bridge::NativeDisplay();
  if (!native) return EGL_NO_DISPLAY;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_EXT_platform_x11") && !HasExtension(clientExtensions, "EGL_KHR_platform_x11"))
    return EGL_NO_DISPLAY;
  return eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, native, nullptr);
}

EGLDisplay DefaultDisplay() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // Tried in order of how little they need: the surfaceless platform wants no window system, the
  // device platform takes the first device listed, and eglGetDisplay is left for EGL libraries
  // that announce neither.
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (HasExtension(clientExtensions, "EGL_EXT_platform_device")) {
    EGLDeviceEXT device;
    EGLint count = 0;
    if (eglQueryDevicesEXT(1, &device, &count) && count > 0)
      return eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

EGLDisplay SoftwareDisplay() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // Both extensions are needed: one to list the devices, the other to turn the chosen device into
  // a display.
  if (!HasExtension(clientExtensions, "EGL_EXT_device_enumeration") ||
      !HasExtension(clientExtensions, "EGL_EXT_platform_device"))
    return EGL_NO_DISPLAY;
  // At most 16 devices are looked at; the first one marked as software is taken. With none, the
  // reference device type has no driver and For returns null.
  EGLDeviceEXT devices[16];
  EGLint count = 0;
  if (!eglQueryDevicesEXT(16, devices, &count)) return EGL_NO_DISPLAY;
  for (EGLint i = 0; i < count; ++i) {
    const char* extensions = eglQueryDeviceStringEXT(devices[i], EGL_EXTENSIONS);
    if (HasExtension(extensions, "EGL_MESA_device_software"))
      return eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
  }
  return EGL_NO_DISPLAY;
}

// The colour and depth formats probed for rendering, sampling and multisampling.
constexpr D3DFORMAT kProbedFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_L8, D3DFMT_A8, D3DFMT_A8L8,
    D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F,
    D3DFMT_G32R32F, D3DFMT_A32B32G32R32F, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};

// Render targets Direct3D offers as back buffers and depth buffers; the other
// colour formats are probed as textures only.
bool OfferedAsTarget(D3DFORMAT format) {
  return IsBackBufferFormat(format) || format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4 ||
         format == D3DFMT_A8B8G8R8 || format == D3DFMT_X8B8G8R8 || IsFloatFormat(format);
}

// Tries the format on a throwaway 16x16 renderbuffer in the current context. A sample count of 0
// asks for plain storage. It leaves framebuffer and renderbuffer 0 bound, so it must run before
// anything relies on those bindings.
bool RenderbufferComplete(GLenum internalFormat, GLenum attachment, int samples) {
  GLuint fbo = 0, rb = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rb);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, 16, 16);
  // An error here means the driver refused the format or sample count. It is only a reliable
  // answer when no older error is pending, which is why Probe and the end of this function empty
  // the error queue.
  bool ok = glGetError() == GL_NO_ERROR;
  if (ok) {
    GLint realSamples = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &realSamples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
    // With no colour attachment, a draw or read buffer that still names one would make a GL 3.3
    // framebuffer incomplete, and usable depth formats would be turned down.
    if (attachment != GL_COLOR_ATTACHMENT0) {
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }
    // GL may grant more samples than were asked for. If a request for 3 yields 4, the count 3 is
    // rejected, so that only counts the driver delivers exactly are listed.
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && realSamples == samples;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &rb);
  glDeleteFramebuffers(1, &fbo);
  while (glGetError() != GL_NO_ERROR) {
  }
  return ok;
}

}  // namespace

GLDriver* GLDriver::For(D3DDEVTYPE type) {
  struct Slot {
    bool tried = false;
    std::unique_ptr<GLDriver> driver;
  };
  static Slot hal, ref;
  Slot* slot = type == D3DDEVTYPE_HAL ? &hal : type == D3DDEVTYPE_REF ? &ref : nullptr;
  if (!slot) return nullptr;
  if (!slot->tried) {
    slot->tried = true;
    bridge::SetToolkitRanHook(&GLDriver::ForgetCurrent);
    auto open = [slot](EGLDisplay display, bool native) {
      if (slot->driver || display == EGL_NO_DISPLAY) return;
      std::unique_ptr<GLDriver> driver(new GLDriver);
      driver->m_nativeWindows = native;
      if (driver->Open(display)) slot->driver = std::move(driver);
    };
    if (type == D3DDEVTYPE_HAL) {
      open(NativeWindowDisplay(), true);
      open(DefaultDisplay(), false);
    } else {
      open(SoftwareDisplay(), false);
    }
  }
  return slot->driver.get();
}

bool GLDriver::Open(EGLDisplay display) {
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return false;
  // EGL creates contexts for whichever API is bound, so desktop OpenGL must be chosen before
  // CreateContext runs.
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  m_display = display;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // MakeCurrent binds contexts with EGL_NO_SURFACE, which EGL permits only with this extension.
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) return false;
  if (HasExtension(extensions, "EGL_KHR_no_config_context")) {
    // A context made without a config is not tied to one surface format, so it is preferred over
    // picking a config here.
    m_config = EGL_NO_CONFIG_KHR;
  } else {
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &m_config, 1, &count) || count < 1) return false;
  }
  // m_root is still EGL_NO_CONTEXT during this call, so the root is created sharing with nothing;
  // every later CreateContext shares with it. Probe needs the root current, hence the order.
  m_root = CreateContext();
  if (m_root == EGL_NO_CONTEXT || !MakeCurrent(m_root)) return false;
  Probe();
  return true;
}

EGLContext GLDriver::CreateContext() const {
  const EGLint flags = GLDebugEnabled() ? EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR : 0;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_CONTEXT_FLAGS_KHR,
                               flags,
                               EGL_NONE};
  return eglCreateContext(m_display, m_config, m_root, attributes);
}

void GLDriver::DestroyContext(EGLContext context) const {
  if (context == EGL_NO_CONTEXT) return;
  // EGL keeps a context alive while it is current, and the thread's record would go on naming it.
  // Switching to the root first avoids both. Only the calling thread is looked at.
  if (CurrentContext() == context) MakeRootCurrent();
  eglDestroyContext(m_display, context);
}

namespace {

// What this thread has current, as the layer last made or asked it.
struct CurrentRecord {
  // While false, the two handles below are stale and must not be read; KnownCurrent refills them
  // from EGL.
  bool known = false;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};
// Per thread, since EGL's current context is per thread as well. ForgetCurrent therefore drops
// only the calling thread's record.
thread_local CurrentRecord t_current;

const CurrentRecord& KnownCurrent() {
  if (!t_current.known) {
    t_current.context = eglGetCurrentContext();
    t_current.surface = eglGetCurrentSurface(EGL_DRAW);
    t_current.known = true;
  }
  return t_current;
}

}  // namespace

bool GLDriver::MakeCurrent(EGLContext context) const {
  // Returning early keeps whatever window surface is bound with this context; rebinding would
  // replace it with EGL_NO_SURFACE.
  if (KnownCurrent().context == context) return true;
  return SetCurrent(m_display, EGL_NO_SURFACE, context);
}

bool GLDriver::SetCurrent(EGLDisplay display, EGLSurface surface, EGLContext context) {
  // The surface serves for both drawing and reading, so recording one handle is enough.
  const bool made = eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
  if (made)
    t_current = {true, context, surface};
  else
    ForgetCurrent();
  return made;
}

EGLContext GLDriver::CurrentContext() { return KnownCurrent().context; }
EGLSurface GLDriver::CurrentSurface() { return KnownCurrent().surface; }
void GLDriver::ForgetCurrent() { t_current.known = false; }

void GLDriver::Probe() {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return std::string(s ? reinterpret_cast<const char*>(s) : "");
  };
  m_renderer = text(GL_RENDERER);
  m_vendor = text(GL_VENDOR);
  m_version = text(GL_VERSION);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &m_maxRenderbufferSize);
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  m_maxViewport = std::min(viewport[0], viewport[1]);
  GLint drawBuffers = 1, colourAttachments = 1;
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colourAttachments);
  m_maxDrawBuffers = std::min(drawBuffers, colourAttachments);
  GLfloat pointRange[2] = {1, 1};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
  m_maxPointSize = pointRange[1];
  GLint extensionCount = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
  bool anisotropy = false;
  for (GLint i = 0; i < extensionCount; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (!name) continue;
    if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc")) m_hasS3TC = true;
    if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") || !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
      anisotropy = true;
  }
  if (anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  while (glGetError() != GL_NO_ERROR) {
  }

  for (D3DFORMAT format : kProbedFormats) {
    const FormatInfo* info = FindFormat(format);
    if (!info) continue;
    Probed p{format, false, false, false, {}};
    const GLenum attachment = info->kind == FormatKind::Depth
                                  ? (info->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
                                  : GL_COLOR_ATTACHMENT0;
    if (info->kind == FormatKind::Compressed) {
      p.texturable = m_hasS3TC;
    } else if (info->kind == FormatKind::Depth) {
      p.depth = RenderbufferComplete(info->internalFormat, attachment, 0);
    } else {
      p.texturable = true;
      p.renderable = OfferedAsTarget(format) && RenderbufferComplete(info->internalFormat, attachment, 0);
    }
    if (p.renderable || p.depth) {
      for (int samples = 2; samples <= std::min(maxSamples, 16); ++samples)
        if (RenderbufferComplete(info->internalFormat, attachment, samples)) p.samples.push_back(samples);
    }
    m_probed.push_back(std::move(p));
  }
}

// A format that was not probed is reported as unsupported, here and in the two queries below.
bool GLDriver::IsRenderable(D3DFORMAT format) const {
  for (const Probed& p : m_probed)
    if (p.format == format) return p.renderable;
  return false;
}

bool GLDriver::IsDepthRenderable(D3DFORMAT format) const {
  for (const Probed& p : m_probed)
    if (p.format == format) return p.depth;
  return false;
}

bool GLDriver::IsTexturable(D3DFORMAT format) const {
  for (const Probed& p : m_probed)
    if (p.format == format) return p.texturable;
  return false;
}

const std::vector<int>& GLDriver::SampleCounts(D3DFORMAT format) const {
  // Gives callers a reference that stays valid even for a format that was not probed.
  static const std::vector<int> none;
  for (const Probed& p : m_probed)
    if (p.format == format) return p.samples;
  return none;
}

int GLSamplesOf(const GLDriver& driver, D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD quality) {
  if (type == D3DMULTISAMPLE_NONE) return quality == 0 ? 0 : -1;
  const std::vector<int>& counts = driver.SampleCounts(format);
  if (type == D3DMULTISAMPLE_NONMASKABLE) return quality < counts.size() ? counts[quality] : -1;
  if (quality != 0) return -1;
  for (int n : counts)
    if (n == static_cast<int>(type)) return n;
  return -1;
}

}  // namespace prism::d3d9
