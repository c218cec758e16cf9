// Streams the reader must refuse, and the ones it must take whole.
#include "shader_reader.h"

#include <gtest/gtest.h>

#include "shader_cases.h"
#include "token_builder.h"

namespace bytecode_tests {
namespace {

using prism::d3d9::bytecode::ParsedShader;
using prism::d3d9::bytecode::ReadShader;

bool Reads(const std::vector<uint32_t>& tokens, std::string* error = nullptr) {
  ParsedShader shader;
  std::string message;
  const bool ok = ReadShader(tokens.data(), tokens.size(), shader, message);
  if (error) *error = message;
  return ok;
}

TEST(ShaderReader, EveryTableShaderReadsAndNoProperPrefixDoes) {
  for (const DrawCase& c : DrawCases()) {
    for (const auto* stream : {&c.vertex.tokens, &c.pixel.tokens}) {
      SCOPED_TRACE(c.name);
      std::string error;
      ASSERT_TRUE(Reads(*stream, &error)) << error;
      // Each prefix is a buffer cut short: refused, and (under the address
      // sanitizer) never read past, since each is a copy of its own length.
      for (size_t n = 0; n < stream->size(); ++n) {
        std::vector<uint32_t> prefix(stream->begin(), stream->begin() + static_cast<long>(n));
        EXPECT_FALSE(Reads(prefix)) << n << " tokens";
      }
    }
  }
}

TEST(ShaderReader, MalformedStreamsAreRefusedWithTheReason) {
  const uint32_t kOPos = Dst(kRastOut, 0);
  struct Case {
    const char* name;
    std::vector<uint32_t> tokens;
    const char* reason;
  };
  const Case cases[] = {
      {"a pixel version with a vertex prefix's bits wrong", {0xFFFD0200u, kEndToken}, "not a shader version"},
      {"vs_4_0", {kVertexVersionPrefix | 0x0400, kEndToken}, "unsupported shader version"},
      {"ps_1_5", {kPixelVersionPrefix | 0x0105, kEndToken}, "unsupported shader version"},
      {"vs_2_255 (software)", {kVertexVersionPrefix | 0x02FF, kEndToken}, "unsupported shader version"},
      {"a comment longer than the stream", {kVertexVersionPrefix | 0x0200, kComment | (5u << 16), 1, kEndToken},
       "comment runs past"},
      {"an instruction length that lies",
       Stream(ShaderStage::Vertex, 2, 0).Op(kMov, {kOPos}).End(), "length does not match"},
      {"c256 in a vertex shader",
       Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {kOPos, Src(kConst, 256)}).End(), "out of range"},
      {"c32 in ps_2_0", Stream(ShaderStage::Pixel, 2, 0).Op(kMov, {Dst(kColorOut, 0), Src(kConst, 32)}).End(),
       "out of range"},
      {"r2 in ps_1_1", Stream(ShaderStage::Pixel, 1, 1).Op(kMov, {Dst(kTemp, 0), Src(kTemp, 2)}).End(),
       "out of range"},
      {"an unknown opcode", Stream(ShaderStage::Vertex, 2, 0).Op(0x70, {}).End(), "unknown opcode"},
      {"loop in vs_1_1",
       Stream(ShaderStage::Vertex, 1, 1).Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 0)}).End(),
       "not available"},
      {"texldl in ps_2_0",
       Stream(ShaderStage::Pixel, 2, 0).Op(kTexLdl, {Dst(kTemp, 0), Src(kTemp, 0), Src(kSampler, 0)}).End(),
       "not available"},
      {"writing a constant", Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {Dst(kConst, 0), Src(kTemp, 0)}).End(),
       "cannot be written"},
      {"reading an output", Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {Dst(kTemp, 0), Src(kRastOut, 0)}).End(),
       "output register read"},
      {"a missing end token", {kVertexVersionPrefix | 0x0101, 0}, "no end token"},
      {"endloop without loop", Stream(ShaderStage::Vertex, 2, 0).Op(kEndLoop, {}).End(), "unbalanced"},
      {"loop without endloop",
       Stream(ShaderStage::Vertex, 2, 0).Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 0)}).End(), "unbalanced"},
      {"break outside a loop", Stream(ShaderStage::Vertex, 2, 1).Op(kBreak, {}).End(), "break outside"},
      {"co-issue in ps_2_0",
       Stream(ShaderStage::Pixel, 2, 0).Op(kMov, {Dst(kTemp, 0), Src(kTemp, 0)}, kInstructionCoIssue).End(),
       "co-issue"},
      {"a result shift in a vertex shader",
       Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {Dst(kTemp, 0, 0xF, 0, 1), Src(kTemp, 0)}).End(), "shift"},
      {"an empty write mask",
       Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {Dst(kTemp, 0, 0), Src(kTemp, 0)}).End(), "empty write mask"},
      {"a source where an instruction belongs", {kVertexVersionPrefix | 0x0101, Src(kTemp, 0), kEndToken},
       "parameter token"},
      {"a sampler of an unknown type",
       Stream(ShaderStage::Pixel, 2, 0).Dcl(0x80000000u | (7u << 27), Dst(kSampler, 0)).End(), "sampler type"},
      {"three instructions co-issued",
       Stream(ShaderStage::Pixel, 1, 1)
           .Op(kMov, {Dst(kTemp, 0, 0x7), Src(kTemp, 1)})
           .Op(kMov, {Dst(kTemp, 0, 0x8), Src(kTemp, 1)}, kInstructionCoIssue)
           .Op(kMov, {Dst(kTemp, 1), Src(kTemp, 0)}, kInstructionCoIssue)
           .End(),
       "co-issue without"},
      {"a register declared twice",
       Stream(ShaderStage::Vertex, 2, 0)
           .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
           .Dcl(DclUsage(kUsageNormal), Dst(kInput, 0))
           .End(),
       "declared twice"},
      {"one semantic on two outputs",
       Stream(ShaderStage::Vertex, 3, 0)
           .Dcl(DclUsage(kUsageFog), Dst(kTexCrdOrOutput, 1))
           .Dcl(DclUsage(kUsageFog), Dst(kTexCrdOrOutput, 2))
           .End(),
       "semantic declared twice"},
      {"a second else", Stream(ShaderStage::Vertex, 2, 0).Op(kIf, {Src(kConstBool, 0)}).Op(kElse, {}).Op(kElse, {}).Op(kEndIf, {}).End(),
       "second else"},
      {"m4x4 rows past the last input",
       Stream(ShaderStage::Vertex, 1, 1).Op(kM4x4, {Dst(kTemp, 0), Src(kInput, 0), Src(kInput, 14)}).End(),
       "matrix rows out of range"},
      {"texkill of a constant", Stream(ShaderStage::Pixel, 2, 0).Op(kTexKill, {Dst(kConst, 3)}).End(), "texkill"},
      {"tex into a temporary in ps_1_1", Stream(ShaderStage::Pixel, 1, 1).Op(kTex, {Dst(kTemp, 0)}).End(),
       "wrong register kind"},
      {"relative addressing of a temporary",
       Stream(ShaderStage::Vertex, 2, 0)
           .Op(kMov, {Dst(kTemp, 0), Src(kTemp, 1) | kParameterRelative, Src(kAddrOrTexture, 0)})
           .End(),
       "relative addressing not allowed"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Reads(c.tokens, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ShaderReader, CommentsAreKeptAndSkipped) {
  const auto tokens = Stream(ShaderStage::Vertex, 2, 0)
                          .Comment({0x42415443, 7})
                          .Op(kMov, {Dst(kRastOut, 0), Src(kConst, 0)})
                          .End();
  ParsedShader shader;
  std::string error;
  ASSERT_TRUE(ReadShader(tokens.data(), tokens.size(), shader, error)) << error;
  ASSERT_EQ(shader.comments.size(), 1u);
  EXPECT_EQ(shader.comments[0].offset, 2u);
  EXPECT_EQ(shader.comments[0].length, 2u);
  EXPECT_EQ(shader.instructions.size(), 1u);
  EXPECT_EQ(shader.tokenCount, tokens.size());
}

}  // namespace
}  // namespace bytecode_tests
