// draw_cost_gl: the draw-cost scene (draw_cost_scene.h) with plain OpenGL 3.3
// core on a surfaceless EGL context, no layer: what draw_cost is measured
// against. One program, one vertex array, glUniformMatrix4fv of the
// world-view-projection matrix per cube; Direct3D's conventions kept the way
// a port would keep them (upper-left clip origin, depth 0..1, clockwise front
// faces, pixel centres on integers), so both programs draw the same pixels.
// Usage: draw_cost_gl DRAWS FRAMES; prints its times per frame and writes the
// last frame with DRAW_COST_CAPTURE. DRAW_COST_GL_CONSTANTS=block|ring|
// persistent|orphan hands the matrix to the driver in a uniform block instead
// (updated in place, a ring of ranges, a persistently mapped ring, a new
// buffer per draw), to measure what each way costs the driver.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "draw_cost_scene.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace {

using namespace draw_cost;

const char kVertexShader[] = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
#ifdef BLOCK
layout(std140) uniform Object { mat4 uWorldViewProj; };
#else
uniform mat4 uWorldViewProj;
#endif
uniform vec2 uPixelOffset;
out vec2 vTexCoord;
void main() {
  gl_Position = uWorldViewProj * vec4(aPosition, 1.0);
  gl_Position.xy += uPixelOffset * gl_Position.w;
  vTexCoord = aTexCoord;
}
)";

const char kFragmentShader[] = R"(
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTexCoord); }
)";

bool MakeContext() {
  EGLDisplay display = epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")
                           ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) return false;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

GLuint Shader(GLenum type, const char* source, const char* prelude = "#version 330 core\n") {
  const GLuint shader = glCreateShader(type);
  const char* sources[2] = {prelude, source};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    fprintf(stderr, "draw_cost_gl: %s\n", log);
  }
  return shader;
}

}  // namespace

int main(int argc, char** argv) {
  int draws = 0, frames = 0;
  if (argc != 3 || !ParseCounts(argv[1], argv[2], draws, frames)) {
    fprintf(stderr, "usage: draw_cost_gl DRAWS FRAMES\n");
    return 2;
  }
  if (!MakeContext()) {
    fprintf(stderr, "draw_cost_gl: no OpenGL 3.3 core context\n");
    return 1;
  }
  if (!epoxy_has_gl_extension("GL_ARB_clip_control") && epoxy_gl_version() < 45) {
    fprintf(stderr, "draw_cost_gl: needs ARB_clip_control\n");
    return 1;
  }
  GLuint framebuffer = 0, colour = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glViewport(0, 0, kSize, kSize);
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // How the matrix reaches the vertex stage (see the top of the file).
  enum class Constants { Uniform, Block, Ring, Persistent, Orphan } constants = Constants::Uniform;
  if (const char* way = getenv("DRAW_COST_GL_CONSTANTS"); way && *way) {
    const struct {
      const char* name;
      Constants value;
    } kWays[] = {{"block", Constants::Block}, {"ring", Constants::Ring}, {"persistent", Constants::Persistent},
                 {"orphan", Constants::Orphan}};
    bool known = false;
    for (const auto& w : kWays)
      if (strcmp(way, w.name) == 0) constants = w.value, known = true;
    if (!known || (constants == Constants::Persistent && !epoxy_has_gl_extension("GL_ARB_buffer_storage"))) {
      fprintf(stderr, "draw_cost_gl: DRAW_COST_GL_CONSTANTS=%s is not block, ring, persistent or orphan here\n", way);
      return 2;
    }
  }
  const bool block = constants != Constants::Uniform;
  const GLuint program = glCreateProgram();
  glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertexShader, block ? "#version 330 core\n#define BLOCK\n"
                                                                          : "#version 330 core\n"));
  glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragmentShader));
  glLinkProgram(program);
  glUseProgram(program);
  const GLint wvpLocation = glGetUniformLocation(program, "uWorldViewProj");
  // Direct3D's pixel centres sit on integer coordinates, GL's half a pixel
  // further; the same offset as the layer's, just under half a pixel.
  const float centre = 0.5f - 1.0f / 256.0f;
  glUniform2f(glGetUniformLocation(program, "uPixelOffset"), 2.0f * centre / kSize, -2.0f * centre / kSize);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  // The block's storage: one range, or a ring of ranges at the binding alignment.
  constexpr int kRingSlots = 4096;
  GLint alignment = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  const GLsizeiptr slot = alignment > 64 ? alignment : 64;
  GLuint blockBuffer = 0;
  char* mapped = nullptr;
  int next = 0;
  if (block) {
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Object"), 0);
    glGenBuffers(1, &blockBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, blockBuffer);
    const GLsizeiptr size = constants == Constants::Ring || constants == Constants::Persistent ? slot * kRingSlots : 64;
    if (constants == Constants::Persistent) {
      const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
      glBufferStorage(GL_UNIFORM_BUFFER, size, nullptr, flags);
      mapped = static_cast<char*>(glMapBufferRange(GL_UNIFORM_BUFFER, 0, size, flags));
    } else {
      glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, blockBuffer, 0, 64);
  }

  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  Cube(vertices, indices);
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);

  GLuint textures[kTextureCount] = {};
  glGenTextures(kTextureCount, textures);
  std::vector<uint32_t> texels(kTextureSize * kTextureSize);
  for (int t = 0; t < kTextureCount; ++t) {
    for (int y = 0; y < kTextureSize; ++y)
      for (int x = 0; x < kTextureSize; ++x) texels[y * kTextureSize + x] = Texel(t, x, y);
    glBindTexture(GL_TEXTURE_2D, textures[t]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }

  std::vector<Mat4> worlds(draws);
  for (int i = 0; i < draws; ++i) worlds[i] = World(i, draws);
  const Mat4 viewProjection = ViewProjection();
  Timer timer;
  std::vector<uint8_t> rgba;
  for (int frame = 0; frame < frames; ++frame) {
    glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < draws; ++i) {
      if (i % kSwitchEvery == 0) {
        const int k = i / kSwitchEvery;
        glBindTexture(GL_TEXTURE_2D, textures[k % kTextureCount]);
        if (k % 2)
          glEnable(GL_BLEND);
        else
          glDisable(GL_BLEND);
      }
      // The row-vector matrix read column-major is its transpose: M v in GLSL is v M.
      const Mat4 m = Product(worlds[i], viewProjection);
      switch (constants) {
        case Constants::Uniform: glUniformMatrix4fv(wvpLocation, 1, GL_FALSE, &m.m[0][0]); break;
        case Constants::Block: glBufferSubData(GL_UNIFORM_BUFFER, 0, 64, &m.m[0][0]); break;
        case Constants::Orphan: glBufferData(GL_UNIFORM_BUFFER, 64, &m.m[0][0], GL_STREAM_DRAW); break;
        case Constants::Ring:
        case Constants::Persistent:
          // Not synchronised: llvmpipe has read a vertex stage's constants
          // when the draw returns (a GPU would need fences here).
          if (mapped)
            memcpy(mapped + next * slot, &m.m[0][0], 64);
          else
            glBufferSubData(GL_UNIFORM_BUFFER, next * slot, 64, &m.m[0][0]);
          glBindBufferRange(GL_UNIFORM_BUFFER, 0, blockBuffer, next * slot, 64);
          next = (next + 1) % kRingSlots;
          break;
      }
      glDrawElements(GL_TRIANGLES, kCubeTriangles * 3, GL_UNSIGNED_SHORT, nullptr);
    }
    if (frame == frames - 1 && getenv("DRAW_COST_CAPTURE")) {
      rgba.resize(size_t(kSize) * kSize * 4);
      glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      for (size_t p = 3; p < rgba.size(); p += 4) rgba[p] = 0xFF;  // as the layer's X8R8G8B8 reads
    }
    glFinish();
    timer.FrameDone(frame);
  }
  timer.Print("gl", draws, frames);
  return WriteCapture(rgba) ? 0 : 1;
}
