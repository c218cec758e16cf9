// Assembly text to tokens: every drawn shader's text against its tokens
// assembled by hand, the preprocessor's macros and includes, and errors on
// the lines that hold them.
#include "shader_assembler.h"

#include <gtest/gtest.h>

#include "shader_cases.h"
#include "token_builder.h"

namespace {

using namespace bytecode_tests;

bool Assemble(const std::string& text, std::vector<uint32_t>& tokens, std::string& messages,
              const prism::d3dx9::IncludeOpener& open = nullptr,
              const std::vector<std::pair<std::string, std::string>>& macros = {}) {
  prism::d3dx9::PreprocessedSource pp;
  std::vector<prism::d3dx9::Diagnostic> errors;
  const auto opener = open ? open : [](const std::string&, const std::string&, std::string&, std::string&) { return false; };
  bool ok = prism::d3dx9::Preprocess(text, "shader.vsh", macros, opener, pp, errors) &&
            prism::d3dx9::AssembleShader(pp, tokens, errors);
  messages.clear();
  for (const auto& e : errors) messages += prism::d3dx9::FormatDiagnostic(e) + "\n";
  return ok;
}

TEST(ShaderAssembler, EveryDrawnShaderAssemblesToItsHandTokens) {
  for (const DrawCase& c : DrawCases()) {
    for (const ShaderText* shader : {&c.vertex, &c.pixel}) {
      SCOPED_TRACE(std::string(c.name) + "\n" + shader->assembly);
      std::vector<uint32_t> tokens;
      std::string messages;
      ASSERT_TRUE(Assemble(shader->assembly, tokens, messages)) << messages;
      ASSERT_EQ(tokens.size(), shader->tokens.size());
      for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(tokens[i], shader->tokens[i]) << "token " << i << std::hex << ": " << tokens[i] << " against "
                                                << shader->tokens[i];
    }
  }
}

TEST(ShaderAssembler, SpellingsOfTheSameShader) {
  // Upper case, dotted version, rgba masks, comments of both kinds, a
  // swizzle replicating its last component, c[n + a0.x].
  const std::string a =
      "VS.1.1 ; the version\n"
      "dcl_position v0\n"
      "mov oPos, v0 // position\n"
      "/* a block\n comment */ mov a0.x, c0.x\n"
      "MOV oD0.RGBA, c[4 + a0.x].xy\n";
  const std::string b =
      "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov a0.x, c0.xxxx\nmov oD0, c[a0.x + 4].xyyy\n";
  std::vector<uint32_t> ta, tb;
  std::string messages;
  ASSERT_TRUE(Assemble(a, ta, messages)) << messages;
  ASSERT_TRUE(Assemble(b, tb, messages)) << messages;
  EXPECT_EQ(ta, tb);
}

TEST(ShaderAssembler, MacrosAndIncludesGoThroughThePreprocessor) {
  const auto open = [](const std::string& name, const std::string&, std::string& contents, std::string& shown) {
    if (name != "transform.vsh") return false;
    contents = "m4x4 oPos, v0, WORLD_VIEW_PROJECTION\n";
    shown = name;
    return true;
  };
  std::vector<uint32_t> tokens, expected;
  std::string messages;
  ASSERT_TRUE(Assemble("vs_2_0\n#define WORLD_VIEW_PROJECTION c8\ndcl_position v0\n#include \"transform.vsh\"\n"
                       "mov oD0, COLOUR\n",
                       tokens, messages, open, {{"COLOUR", "c12"}}))
      << messages;
  expected = Stream(ShaderStage::Vertex, 2, 0)
                 .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                 .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 8)})
                 .Op(kMov, {Dst(kAttrOut, 0), Src(kConst, 12)})
                 .End();
  EXPECT_EQ(tokens, expected);
}

TEST(ShaderAssembler, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"vs_1_1\nmov oPos, v0\nfrobnicate r0, r1\n", "shader.vsh(3,1): error: unknown instruction 'frobnicate'"},
      {"vs_1_1\n\nmov r0\n", "shader.vsh(3,1): error: 'mov' takes 2 operands, 1 given"},
      {"vs_1_1\nmov r0, c256\n", "shader.vsh(2,1): error: register number out of range"},
      {"ps_2_0\ntexld r0, t0, c0\n", "shader.vsh(2,1): error: operand of the wrong register kind"},
      {"vs_2_0\nloop aL, i0\nmov r0, c0\n", "shader.vsh(2,1): error: unbalanced flow control"},
      {"vs_1_1\nmov r0.yx, c0\n", "shader.vsh(2,1): error: write mask components out of order '.yx'"},
      {"vs_1_1\nmov r0, q7\n", "shader.vsh(2,1): error: unknown source 'q7'"},
      {"vs_1_1\nmov_x2 r0, c0\n", "shader.vsh(2,1): error: result shift outside ps_1_x"},
      {"mov r0, c0\n", "shader.vsh(1,1): error: expected a shader version"},
      {"ps_1_1\nloop aL, i0\n", "shader.vsh(2,1): error: instruction 'loop' is not available in this shader model"},
      {"vs_2_0\ndcl_sparkle v0\n", "shader.vsh(2,1): error: unknown declaration usage 'sparkle'"},
      {"vs_2_0\ndef c0, 1, two, 3, 4\n", "shader.vsh(2,1): error: bad number 'two'"},
      {"", "shader.vsh(1,1): error: no shader version"},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> tokens;
    std::string messages;
    EXPECT_FALSE(Assemble(c.text, tokens, messages)) << c.text;
    EXPECT_NE(messages.find(c.expected), std::string::npos) << c.text << "gave: " << messages;
  }
}

}  // namespace
