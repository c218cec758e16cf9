// Counting wrappers on libepoxy's GL function pointers (see gl_call_log.h).
#include "support/gl_call_log.h"

#include <epoxy/gl.h>

#include <tuple>
#include <type_traits>

namespace prism_test {

namespace {

std::vector<GLCall> g_calls;
bool g_recording = false;
int g_depth = 0;  // hooked calls under way

// The wrapper of one epoxy pointer: counts the call (with the argument at
// SizeArg as its byte count, if any), then calls what the pointer held with
// the pointer holding it again: epoxy's stub of a function not resolved yet
// resolves it only when the pointer still names the stub. The wrapper goes
// back in place after the call.
template <auto& Pointer, int SizeArg = -1, typename F = std::remove_reference_t<decltype(Pointer)>>
struct Hook;

template <auto& Pointer, int SizeArg, typename R, typename... A>
struct Hook<Pointer, SizeArg, R(EPOXY_CALLSPEC*)(A...)> {
  static inline R(EPOXY_CALLSPEC* real)(A...) = nullptr;
  static inline const char* name = nullptr;
  static R EPOXY_CALLSPEC Call(A... args) {
    // Calls epoxy makes while resolving a function (glGetString) are its own.
    if (g_recording && g_depth == 0) {
      long long bytes = -1;
      if constexpr (SizeArg >= 0) bytes = static_cast<long long>(std::get<SizeArg>(std::tuple<A...>(args...)));
      g_calls.push_back({name, bytes});
    }
    auto* const target = real;
    Pointer = real;
    ++g_depth;
    if constexpr (std::is_void_v<R>) {
      target(args...);
      --g_depth;
      Rewrap();
    } else {
      R result = target(args...);
      --g_depth;
      Rewrap();
      return result;
    }
  }
  static void Rewrap() {
    if (Pointer == &Call) return;
    real = Pointer;
    Pointer = &Call;
  }
  static void Install(const char* n) {
    name = n;
    Rewrap();
  }
  static void Remove() {
    if (Pointer == &Call) Pointer = real;
  }
};

// Every GL function platform/d3d9 and platform/d3dx9 call but glGetError;
// the buffer uploads come after, with their sizes.
#define PRISM_GL_FUNCTIONS(X) \
    X(glActiveTexture) X(glAttachShader) X(glBeginQuery) X(glBindBuffer) X(glBindBufferBase) \
    X(glBindBufferRange) X(glBindFragDataLocation) X(glBindFramebuffer) X(glBindRenderbuffer) X(glBindSampler) \
    X(glBindTexture) X(glBindVertexArray) X(glBlendColor) X(glBlendEquationSeparate) X(glBlendFuncSeparate) \
    X(glBlitFramebuffer) X(glCheckFramebufferStatus) X(glClear) X(glClearColor) X(glClearDepth) \
    X(glClearStencil) X(glClientWaitSync) X(glClipControl) X(glColorMask) X(glColorMaski) X(glCompileShader) \
    X(glCompressedTexImage2D) X(glCompressedTexSubImage2D) X(glCreateProgram) X(glCreateShader) X(glCullFace) \
    X(glDebugMessageCallback) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteQueries) \
    X(glDeleteRenderbuffers) X(glDeleteSamplers) X(glDeleteShader) X(glDeleteSync) X(glDeleteTextures) \
    X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) X(glDepthRange) X(glDisable) \
    X(glDisableVertexAttribArray) X(glDrawArrays) X(glDrawBuffer) X(glDrawBuffers) X(glDrawElementsBaseVertex) \
    X(glDrawElementsInstancedBaseVertex) X(glEnable) X(glEnableVertexAttribArray) X(glEndQuery) X(glFenceSync) \
    X(glFinish) X(glFlush) X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glFrontFace) \
    X(glGenBuffers) X(glGenFramebuffers) X(glGenQueries) X(glGenRenderbuffers) X(glGenSamplers) \
    X(glGenTextures) X(glGenVertexArrays) X(glGetBooleanv) X(glGetFloatv) X(glGetIntegerv) \
    X(glGetProgramInfoLog) X(glGetProgramiv) X(glGetQueryObjectui64v) X(glGetQueryObjectuiv) \
    X(glGetRenderbufferParameteriv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetStringi) \
    X(glGetUniformBlockIndex) X(glGetUniformLocation) X(glIsEnabled) X(glLinkProgram) X(glMapBufferRange) \
    X(glPixelStorei) X(glPointSize) X(glPolygonMode) X(glPolygonOffset) X(glProvokingVertex) X(glQueryCounter) \
    X(glReadBuffer) X(glReadPixels) X(glRenderbufferStorage) X(glRenderbufferStorageMultisample) \
    X(glSampleMaski) X(glSamplerParameterf) X(glSamplerParameterfv) X(glSamplerParameteri) X(glScissor) \
    X(glShaderSource) X(glStencilFuncSeparate) X(glStencilMask) X(glStencilOpSeparate) X(glTexImage2D) \
    X(glTexParameteri) X(glTexParameteriv) X(glTexSubImage2D) X(glUniform1f) X(glUniform1i) X(glUniform2f) \
    X(glUniform3fv) X(glUniform4f) X(glUniform4fv) X(glUniformBlockBinding) X(glUniformMatrix4fv) \
    X(glUnmapBuffer) X(glUseProgram) X(glVertexAttrib4fv) X(glVertexAttribDivisor) X(glVertexAttribPointer) \
    X(glViewport)

void InstallAll() {
#define PRISM_INSTALL(function) Hook<function>::Install(#function);
  PRISM_GL_FUNCTIONS(PRISM_INSTALL)
#undef PRISM_INSTALL
  Hook<glBufferSubData, 2>::Install("glBufferSubData");
  Hook<glBufferData, 1>::Install("glBufferData");
}

void RemoveAll() {
#define PRISM_REMOVE(function) Hook<function>::Remove();
  PRISM_GL_FUNCTIONS(PRISM_REMOVE)
#undef PRISM_REMOVE
  Hook<glBufferSubData, 2>::Remove();
  Hook<glBufferData, 1>::Remove();
}

}  // namespace

GLCallLog::GLCallLog() {
  g_calls.clear();
  InstallAll();
  g_recording = true;
}

GLCallLog::~GLCallLog() {
  g_recording = false;
  RemoveAll();
}

const std::vector<GLCall>& GLCallLog::Calls() const { return g_calls; }

std::string GLCallLog::Names() const {
  std::string names;
  for (const GLCall& call : g_calls) {
    if (!names.empty()) names += ", ";
    names += call.name;
    if (call.bytes >= 0) names += "(" + std::to_string(call.bytes) + " bytes)";
  }
  return names.empty() ? "none" : names;
}

}  // namespace prism_test
