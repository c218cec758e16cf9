// Per-draw cost of shaders fed by constant registers: N draws of one small
// triangle, each after a new value in one constant register, through the
// layer (vs_1_1 + ps_2_0 assembled by D3DXAssembleShader,
// SetVertexShaderConstantF + DrawPrimitive) or through plain GL 3.3 on a
// surfaceless EGL context (glUniform4fv + glDrawArrays with the equivalent
// GLSL). Run each under callgrind with two values of N; the difference over
// the difference in draws is the instructions per draw.
// usage: bench_shader_draws layer|gl DRAWS
#include <d3d9.h>
#include <d3dx9.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl_test_context.h"
#include "headless_device.h"

namespace {

const char kVertexShader[] = "vs_1_1\ndcl_position v0\nadd oPos, v0, c8\nmov oD0, c9\n";
const char kPixelShader[] = "ps_2_0\ndcl v0\nmov oC0, v0\n";

int RunLayer(int draws) {
  BenchDevice bench;
  if (!CreateBenchDevice(bench)) return 1;
  IDirect3DDevice9* device = bench.device;
  LPD3DXBUFFER vsCode = nullptr, psCode = nullptr;
  if (FAILED(D3DXAssembleShader(kVertexShader, sizeof kVertexShader - 1, nullptr, nullptr, 0, &vsCode, nullptr)) ||
      FAILED(D3DXAssembleShader(kPixelShader, sizeof kPixelShader - 1, nullptr, nullptr, 0, &psCode, nullptr)))
    return std::fprintf(stderr, "assembly failed\n"), 1;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  device->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()), &vs);
  device->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), &ps);
  vsCode->Release();
  psCode->Release();
  const float triangle[3][4] = {{-1, -1, .5f, 1}, {-.99f, -1, .5f, 1}, {-1, -.99f, .5f, 1}};
  IDirect3DVertexBuffer9* vb = nullptr;
  device->CreateVertexBuffer(sizeof triangle, D3DUSAGE_WRITEONLY, D3DFVF_XYZW, D3DPOOL_MANAGED, &vb, nullptr);
  void* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, triangle, sizeof triangle);
  vb->Unlock();
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  device->SetFVF(D3DFVF_XYZW);
  device->SetStreamSource(0, vb, 0, sizeof triangle[0]);
  const float colour[4] = {1, .5f, .25f, 1};
  device->SetVertexShaderConstantF(9, colour, 1);
  device->BeginScene();
  for (int i = 0; i < draws; ++i) {
    const float offset[4] = {static_cast<float>(i % 100) * .01f, 0, 0, 0};
    device->SetVertexShaderConstantF(8, offset, 1);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  }
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  vb->Release();
  vs->Release();
  ps->Release();
  ReleaseBenchDevice(bench);
  return 0;
}

GLuint Compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

int RunGL(int draws) {
  if (!fixed_function_tests::MakeTestContextCurrent()) return std::fprintf(stderr, "no GL context\n"), 1;
  GLuint fbo = 0, colour = 0, vao = 0, vbo = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 500, 375);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glViewport(0, 0, 500, 375);
  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER,
                                  "#version 330 core\nlayout(location = 0) in vec4 position;\nuniform vec4 offset;\n"
                                  "uniform vec4 colour;\nout vec4 v;\nvoid main() { gl_Position = position + offset; "
                                  "v = clamp(colour, 0.0, 1.0); }\n"));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                  "#version 330 core\nin vec4 v;\nout vec4 c;\nvoid main() { c = v; }\n"));
  glLinkProgram(program);
  glUseProgram(program);
  const float triangle[3][4] = {{-1, -1, .5f, 1}, {-.99f, -1, .5f, 1}, {-1, -.99f, .5f, 1}};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  const GLint offsetAt = glGetUniformLocation(program, "offset");
  glUniform4f(glGetUniformLocation(program, "colour"), 1, .5f, .25f, 1);
  for (int i = 0; i < draws; ++i) {
    const float offset[4] = {static_cast<float>(i % 100) * .01f, 0, 0, 0};
    glUniform4fv(offsetAt, 1, offset);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glFinish();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: %s layer|gl DRAWS\n", argv[0]), 2;
  const int draws = std::atoi(argv[2]);
  return std::strcmp(argv[1], "gl") == 0 ? RunGL(draws) : RunLayer(draws);
}
