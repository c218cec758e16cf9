// Every shader of the drawn table translated, linked and drawn in a GL
// context of the tests' own, its pixel read back against the value the
// published instruction semantics give.
#include "glsl_translation.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "gl_shader.h"
#include "gl_test_context.h"
#include "shader_cases.h"
#include "token_builder.h"

namespace bytecode_tests {
namespace {

using prism::d3d9::bytecode::TranslatedShader;

std::vector<uint8_t> BlockBytes(const TranslatedShader& shader, const Registers& registers) {
  std::vector<uint8_t> bytes(shader.registers.size, 0);
  for (const auto& [n, value] : registers.floats)
    if (n < shader.registers.floatCount) std::memcpy(bytes.data() + n * 16, value.data(), 16);
  const uint32_t bools = registers.bools;
  if (shader.registers.boolOffset) std::memcpy(bytes.data() + shader.registers.boolOffset, &bools, 4);
  return bytes;
}

class DrawnShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fixed_function_tests::MakeTestContextCurrent()) GTEST_SKIP() << "no GL 3.3 context on this machine";
    glGenFramebuffers(1, &m_fbo);
    glGenTextures(1, &m_target);
    glBindTexture(GL_TEXTURE_2D, m_target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLenum unit = 0; unit < 4; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, m_texture);
    }
    glActiveTexture(GL_TEXTURE0);
    const float positions[] = {-1, -1, .5f, 1, 3, -1, .5f, 1, -1, 3, .5f, 1};
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof positions, positions, GL_STATIC_DRAW);
    glGenBuffers(2, m_blocks);
  }
  void TearDown() override {
    if (!m_fbo) return;
    glDeleteBuffers(2, m_blocks);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteTextures(1, &m_texture);
    glDeleteTextures(1, &m_target);
    glDeleteFramebuffers(1, &m_fbo);
  }

  // Links and draws; false with the logs when GL refuses the translation.
  bool Draw(const TranslatedShader& vs, const TranslatedShader& ps, const DrawCase& c, Vec4& pixel, std::string& log) {
    const std::string vsSource = prism::d3d9::bytecode::MatchVertexOutputs(vs, ps.inputs);
    GLuint vertex = prism::d3d9::CompileGLShader(GL_VERTEX_SHADER, vsSource, log);
    if (!vertex) return log += "\n" + vsSource, false;
    GLuint fragment = prism::d3d9::CompileGLShader(GL_FRAGMENT_SHADER, ps.glsl, log);
    if (!fragment) return glDeleteShader(vertex), log += "\n" + ps.glsl, false;
    GLuint program = prism::d3d9::LinkGLProgram(vertex, fragment, TranslatedShader::kColorOutput, log);
    if (!program) return false;
    glUseProgram(program);
    const TranslatedShader* stages[2] = {&vs, &ps};
    const Registers* registers[2] = {&c.vertexRegisters, &c.pixelRegisters};
    for (GLuint i = 0; i < 2; ++i) {
      const GLuint index = glGetUniformBlockIndex(program, stages[i]->registers.blockName.c_str());
      const auto bytes = BlockBytes(*stages[i], *registers[i]);
      glBindBuffer(GL_UNIFORM_BUFFER, m_blocks[i]);
      glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STREAM_DRAW);
      if (index != GL_INVALID_INDEX) {
        glUniformBlockBinding(program, index, i);
        glBindBufferBase(GL_UNIFORM_BUFFER, i, m_blocks[i]);
      }
      for (const auto& sampler : stages[i]->samplers)
        glUniform1i(glGetUniformLocation(program, sampler.name.c_str()), static_cast<GLint>(sampler.index));
    }
    glUniform4f(glGetUniformLocation(program, TranslatedShader::kPositionFixup), 0, 0, 1, 0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
    for (const auto& input : vs.inputs) {
      const auto location = static_cast<GLuint>(input.location);
      if (input.usage == kUsagePosition) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
      } else {
        glVertexAttrib4fv(location, c.attribute.data());
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, 4, 4);
    glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glReadPixels(2, 1, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    glUseProgram(0);
    glDeleteProgram(program);
    return glGetError() == GL_NO_ERROR || (log = "GL error", false);
  }

  GLuint m_fbo = 0, m_target = 0, m_texture = 0, m_vao = 0, m_vbo = 0, m_blocks[2] = {0, 0};
};

TEST_F(DrawnShaders, EveryModelsInstructionsGiveThePublishedResults) {
  for (const DrawCase& c : DrawCases()) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto vs = prism::d3d9::bytecode::TranslateTokens(c.vertex.tokens.data(), c.vertex.tokens.size(), error);
    ASSERT_TRUE(vs) << error;
    auto ps = prism::d3d9::bytecode::TranslateTokens(c.pixel.tokens.data(), c.pixel.tokens.size(), error);
    ASSERT_TRUE(ps) << error;
    Vec4 pixel{};
    std::string log;
    ASSERT_TRUE(Draw(*vs, *ps, c, pixel, log)) << log;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(pixel[i], c.expected[i], 1e-3f) << "component " << i << "\n" << vs->glsl << ps->glsl;
  }
}

// Streams at the edges of what the reader takes, which the driver must
// compile as they come out (found by fuzzing: r0 never written in ps_1_x, the
// last registers of a model as a matrix).
TEST_F(DrawnShaders, EdgeStreamsCompile) {
  const std::vector<uint32_t> streams[] = {
      Stream(ShaderStage::Pixel, 1, 1).Op(kTex, {Dst(kAddrOrTexture, 0)}).End(),
      Stream(ShaderStage::Vertex, 1, 1).Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 252)}).End(),
      Stream(ShaderStage::Vertex, 3, 0).Op(kMov, {Dst(kTexCrdOrOutput, 11), Src(kInput, 15)}).End(),
      Stream(ShaderStage::Pixel, 2, 0).Op(kTexKill, {Dst(kTemp, 11, 0x8)}).End(),
      // Inputs and outputs addressed by the loop counter.
      Stream(ShaderStage::Vertex, 3, 0)
          .Op(kDefI, {Dst(kConstInt, 0), 2, 0, 1, 0})
          .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
          .Dcl(DclUsage(kUsagePosition), Dst(kTexCrdOrOutput, 0))
          .Dcl(DclUsage(kUsageTexCoord), Dst(kTexCrdOrOutput, 1))
          .Dcl(DclUsage(kUsageTexCoord, 1), Dst(kTexCrdOrOutput, 2))
          .Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 0)})
          .Op(kMov, {Dst(kTexCrdOrOutput, 1) | kParameterRelative, Src(kLoopCounter, 0, kXXXX),
                     Src(kInput, 0) | kParameterRelative, Src(kLoopCounter, 0, kXXXX)})
          .Op(kEndLoop, {})
          .End(),
      Stream(ShaderStage::Pixel, 3, 0)
          .Op(kDefI, {Dst(kConstInt, 0), 2, 0, 1, 0})
          .Dcl(DclUsage(kUsageTexCoord), Dst(kInput, 0))
          .Dcl(DclUsage(kUsageTexCoord, 1), Dst(kInput, 1))
          .Op(kMov, {Dst(kTemp, 0), Src(kConst, 0)})
          .Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 0)})
          .Op(kAdd, {Dst(kTemp, 0), Src(kTemp, 0), Src(kInput, 0) | kParameterRelative,
                     Src(kLoopCounter, 0, kXXXX)})
          .Op(kEndLoop, {})
          .Op(kMov, {Dst(kColorOut, 0), Src(kTemp, 0)})
          .End(),
  };
  for (const auto& tokens : streams) {
    std::string error, log;
    auto shader = prism::d3d9::bytecode::TranslateTokens(tokens.data(), tokens.size(), error);
    ASSERT_TRUE(shader) << error;
    const GLuint compiled = prism::d3d9::CompileGLShader(
        shader->stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, shader->glsl, log);
    EXPECT_NE(compiled, 0u) << log << shader->glsl;
    glDeleteShader(compiled);
  }
}

TEST(ShaderReflection, InputsSamplersAndRegistersRead) {
  const auto cases = DrawCases();
  std::string error;
  // vs_1_1 with m4x4 over c10-c13 and dp3/dp4 of c14: position and texcoord0 inputs.
  const auto& matrix = cases[1].vertex.tokens;
  auto vs = prism::d3d9::bytecode::TranslateTokens(matrix.data(), matrix.size(), error);
  ASSERT_TRUE(vs) << error;
  ASSERT_EQ(vs->inputs.size(), 2u);
  EXPECT_EQ(vs->inputs[0].usage, kUsagePosition);
  EXPECT_EQ(vs->inputs[1].usage, kUsageTexCoord);
  EXPECT_EQ(vs->inputs[1].location, 1);
  for (unsigned n = 0; n < 20; ++n) EXPECT_EQ(vs->floatsRead.test(n), n >= 10 && n <= 14) << "c" << n;
  EXPECT_EQ(vs->registers.floatCount, 15u);  // the block ends at the highest register read
  ASSERT_EQ(vs->outputs.size(), 1u);
  EXPECT_EQ(vs->outputs[0].name, "prism_v_TEXCOORD0");

  // Relative addressing reads every register; a def'd one is not the program's.
  const auto& relative = cases[4].vertex.tokens;
  auto rel = prism::d3d9::bytecode::TranslateTokens(relative.data(), relative.size(), error);
  ASSERT_TRUE(rel) << error;
  EXPECT_TRUE(rel->floatsRead.all());
  EXPECT_EQ(rel->registers.floatCount, 256u);

  // vs_3_0: a vertex sampler and semantic outputs; the ps_2_0 table entry: a 2D sampler.
  for (const DrawCase& c : cases) {
    if (std::string(c.name).rfind("vs_3_0", 0) == 0) {
      auto v3 = prism::d3d9::bytecode::TranslateTokens(c.vertex.tokens.data(), c.vertex.tokens.size(), error);
      ASSERT_TRUE(v3);
      ASSERT_EQ(v3->samplers.size(), 1u);
      EXPECT_EQ(v3->samplers[0].kind, kSampler2D);
      EXPECT_EQ(v3->outputs.size(), 2u);  // TEXCOORD2 and COLOR0; the position is gl_Position
      auto p3 = prism::d3d9::bytecode::TranslateTokens(c.pixel.tokens.data(), c.pixel.tokens.size(), error);
      ASSERT_TRUE(p3);
      ASSERT_EQ(p3->inputs.size(), 2u);
      EXPECT_EQ(p3->inputs[0].name, "prism_v_TEXCOORD2");
      EXPECT_EQ(p3->registers.intOffset, 0u);  // no integer registers read: none in the block
    }
  }
}

TEST(ShaderCache, TheSameTokensTranslateOnce) {
  const auto cases = DrawCases();
  std::string error;
  std::vector<uint32_t> copy = cases[0].vertex.tokens;
  copy.push_back(0xDEADBEEF);  // past the end token: not part of the shader
  auto a = prism::d3d9::bytecode::TranslateTokens(cases[0].vertex.tokens.data(), cases[0].vertex.tokens.size(), error);
  size_t count = 0;
  auto b = prism::d3d9::bytecode::TranslateTokens(copy.data(), copy.size(), error, &count);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(count, cases[0].vertex.tokens.size());
  copy[3] ^= 1;  // another register: another shader
  auto d = prism::d3d9::bytecode::TranslateTokens(copy.data(), copy.size(), error);
  EXPECT_NE(d.get(), a.get());
}

}  // namespace
}  // namespace bytecode_tests
