// The HLSL compiler front: DX9 semantics, the global constant layout and
// compile errors with their lines.
#include "shader_compiler.h"

#include <gtest/gtest.h>

using namespace prism::d3dx9;

namespace {

// Runs small HLSL sources through CompileHlsl and ParseSemantic and checks the results. Most tests
// share this one source, whose globals mix matrices, vectors, a scalar, an array and a sampler,
// and look for fragments of the generated GLSL or for values in the reflection. The error and
// semantic tests walk tables of cases instead. No GL context is involved, so the GLSL is compared
// as text and never compiled by a driver.
const char* const kHlsl = R"(float4x4 mWVP;
float4 Tint;
float fShift;
row_major float4x4 mRow;
float4 Palette[3];
sampler2D Samp;
struct VS_OUT { float4 Pos : POSITION; float4 Col : COLOR0; float2 Tex : TEXCOORD1; };
VS_OUT VS(float3 Pos : POSITION, float4 Col : COLOR, float2 Tex : TEXCOORD1)
{
  VS_OUT o;
  o.Pos = mul(float4(Pos, 1), mWVP) + mul(float4(Pos, 1), mRow) * fShift;
  o.Col = Col * Tint + Palette[2];
  o.Tex = Tex;
  return o;
}
void VSOut(float4 Pos : POSITION, out float4 oPos : POSITION, out float2 oTex : TEXCOORD0)
{
  oPos = Pos; oTex = Pos.xy;
}
float4 PS(float4 Col : COLOR0, float2 Tex : TEXCOORD1) : COLOR
{
  return tex2D(Samp, Tex) * Col;
}
)";

// Returns a pointer into s.uniforms, valid while that CompiledShader lives unchanged, or null when
// the name was not reflected.
const UniformMember* Member(const CompiledShader& s, const char* name) {
  for (const UniformMember& m : s.uniforms)
    if (m.name == name) return &m;
  return nullptr;
}

// Also covers the pixel stage, because the two stages link only if both spell a varying the same
// way.
TEST(ShaderCompiler, VertexInputsAreBoundBySemantic) {
  CompiledShader vs;
  std::vector<ShaderMessage> messages;
  ASSERT_TRUE(CompileHlsl(kHlsl, "VS", ShaderStage::Vertex, vs, messages)) << messages[0].text;
  ASSERT_EQ(vs.inputs.size(), 3u);
  // usage numbers as D3DDECLUSAGE: POSITION 0, COLOR 10, TEXCOORD 5.
  int seen[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  for (const ShaderInput& in : vs.inputs) {
    // Maps the usage to a row of seen, so the checks do not depend on the order in which the
    // inputs are reflected. An unexpected usage gives -1 and stops the test.
    int slot = in.usage == 0 ? 0 : in.usage == 10 ? 1 : in.usage == 5 ? 2 : -1;
    ASSERT_GE(slot, 0) << in.semantic;
    seen[slot][0] = in.usageIndex;
    seen[slot][1] = in.location;
  }
  EXPECT_EQ(seen[0][0], 0);
  EXPECT_EQ(seen[1][0], 0);
  EXPECT_EQ(seen[2][0], 1);
  // Only distinct locations are required; the actual numbers are left to glslang.
  EXPECT_NE(seen[0][1], seen[1][1]);
  EXPECT_NE(seen[1][1], seen[2][1]);
  // Varyings carry their semantic's name; the position is the built-in.
  EXPECT_NE(vs.glsl.find("out vec4 prism_v_COLOR0"), std::string::npos) << vs.glsl;
  EXPECT_NE(vs.glsl.find("out vec2 prism_v_TEXCOORD1"), std::string::npos) << vs.glsl;
  EXPECT_NE(vs.glsl.find("gl_Position = "), std::string::npos) << vs.glsl;
  EXPECT_NE(vs.glsl.find(kPositionFixupUniform), std::string::npos);

  CompiledShader ps;
  ASSERT_TRUE(CompileHlsl(kHlsl, "PS", ShaderStage::Pixel, ps, messages)) << messages[0].text;
  EXPECT_NE(ps.glsl.find("in vec4 prism_v_COLOR0"), std::string::npos) << ps.glsl;
  EXPECT_NE(ps.glsl.find("in vec2 prism_v_TEXCOORD1"), std::string::npos) << ps.glsl;
  // PS returns plain COLOR, which has no digit and so counts as index 0, giving location 0 and the
  // name prism_Color0.
  EXPECT_NE(ps.glsl.find("layout(location = 0) out vec4 prism_Color0"), std::string::npos) << ps.glsl;
  EXPECT_EQ(ps.samplers, std::vector<std::string>{"Samp"});
  EXPECT_NE(ps.blockName, vs.blockName) << "each stage has its own block";
}

// VSOut returns void and writes its position through an out parameter, which must satisfy the
// check for a POSITION output just as a returned struct does.
TEST(ShaderCompiler, OutParameterPositionWorksToo) {
  CompiledShader vs;
  std::vector<ShaderMessage> messages;
  ASSERT_TRUE(CompileHlsl(kHlsl, "VSOut", ShaderStage::Vertex, vs, messages)) << messages[0].text;
  EXPECT_NE(vs.glsl.find("out vec2 prism_v_TEXCOORD0"), std::string::npos) << vs.glsl;
  EXPECT_NE(vs.glsl.find("gl_Position"), std::string::npos) << vs.glsl;
}

TEST(ShaderCompiler, ReflectsTheGlobalBlockLayout) {
  CompiledShader vs;
  std::vector<ShaderMessage> messages;
  ASSERT_TRUE(CompileHlsl(kHlsl, "VS", ShaderStage::Vertex, vs, messages)) << messages[0].text;
  const UniformMember* wvp = Member(vs, "mWVP");
  const UniformMember* row = Member(vs, "mRow");
  const UniformMember* tint = Member(vs, "Tint");
  const UniformMember* shift = Member(vs, "fShift");
  const UniformMember* pal = Member(vs, "Palette");
  // Stops here if a member is missing, since the lines below dereference the pointers.
  ASSERT_TRUE(wvp && row && tint && shift && pal);
  EXPECT_EQ(wvp->offset, 0u);
  EXPECT_EQ(wvp->columns, 4u);
  EXPECT_EQ(wvp->matrixStride, 16u);
  EXPECT_TRUE(wvp->rowMajor) << "default HLSL packing comes out row_major in GLSL";
  EXPECT_FALSE(row->rowMajor) << "an explicit row_major matrix flips";
  // mWVP takes four strides of 16 bytes, so Tint starts at 64, and its own 16 bytes put fShift at
  // 80.
  EXPECT_EQ(tint->offset, 64u);
  EXPECT_EQ(shift->offset, 80u);
  EXPECT_EQ(pal->elements, 3u);
  EXPECT_EQ(pal->arrayStride, 16u);
  // Palette holds 3 elements of 16 bytes, which makes 48. The block has to reach at least to its
  // end, while its exact offset is left open.
  EXPECT_GE(vs.blockSize, pal->offset + 48u);
}

TEST(ShaderCompiler, ErrorsCarryTheirLine) {
  struct Case {
    const char* source;
    const char* entry;
    ShaderStage stage;
    int line;
    int column;
  } cases[] = {
      {"float4 VS(float4 p : POSITION) : POSITION\n{\n  return p * undefinedThing;\n}", "VS", ShaderStage::Vertex, 3,
       14},
      {"float4 PS() : COLOR\n{\n  return 1\n}", "PS", ShaderStage::Pixel, 4, 0},
      {"float4 PS() : COLOR { return 1; }", "Missing", ShaderStage::Pixel, 0, 0},
  };
  for (const Case& c : cases) {
    CompiledShader out;
    std::vector<ShaderMessage> messages;
    EXPECT_FALSE(CompileHlsl(c.source, c.entry, c.stage, out, messages)) << c.source;
    ASSERT_FALSE(messages.empty()) << c.source;
    EXPECT_FALSE(messages[0].text.empty());
    if (c.line) {
      EXPECT_EQ(messages[0].line, c.line) << messages[0].text;
    }
    if (c.column) {
      EXPECT_EQ(messages[0].column, c.column) << messages[0].text;
    }
  }
}

TEST(ShaderCompiler, SemanticNames) {
  struct Case {
    const char* semantic;
    bool ok;
    int usage, index;
  } cases[] = {{"POSITION", true, 0, 0},   {"position0", true, 0, 0}, {"NORMAL", true, 3, 0},
               {"TEXCOORD7", true, 5, 7},  {"COLOR1", true, 10, 1},   {"BLENDWEIGHT", true, 1, 0},
               {"TEXCOORD8", false, 0, 0}, {"FOO", false, 0, 0}};
  for (const Case& c : cases) {
    // Starts at -1, which no valid result uses, so a value that was never written would fail the
    // comparisons.
    int usage = -1, index = -1;
    EXPECT_EQ(ParseSemantic(c.semantic, usage, index), c.ok) << c.semantic;
    // Usage and index are compared only for accepted names; the zeros in the rejected rows are
    // fillers.
    if (c.ok) {
      EXPECT_EQ(usage, c.usage) << c.semantic;
      EXPECT_EQ(index, c.index) << c.semantic;
    }
  }
}

}  // namespace

// One-component vectors reach mul() as the scalars they stand for (glslang's
// argument conversion dereferenced null on them: found by fuzzing); a
// one-column matrix, whose rows are such vectors, is refused where it is
// declared in a file that calls mul().
TEST(ShaderCompiler, OneComponentVectorsAreScalars) {
  const char* const kMatrix = "float4x4 M;\n";
  const struct {
    std::string body;
    bool compiles;
  } cases[] = {
      {"float4 VS(float1 p : POSITION) : POSITION { return mul(p, M)[0]; }", true},
      {"float4 VS(float4 p : POSITION) : POSITION { half1 k = 2; return p * k + mul(k, M)[1]; }", true},
      {"float4 VS(float4 p : POSITION) : POSITION { vector<float, 1> v = p.x; return mul(v, M)[0]; }", true},
      {"float4 VS(float4 p : POSITION) : POSITION { return mul(float1(p.x), M)[0] + mul(M, (float1)p.y)[0]; }", true},
      {"float4 VS(float4 p : POSITION) : POSITION { return mul(float1(p.x), M); }", false},
      {"float4x1 N;\nfloat4 VS(float4 p : POSITION) : POSITION { return mul(N[0], M)[0]; }", false},
      {"matrix<float, 4, 1> N;\nfloat4 VS(float4 p : POSITION) : POSITION { return mul(N[0], M)[0]; }", false},
  };
  for (const auto& c : cases) {
    CompiledShader out;
    std::vector<ShaderMessage> messages;
    EXPECT_EQ(CompileHlsl(kMatrix + c.body, "VS", ShaderStage::Vertex, out, messages), c.compiles)
        << c.body << "\n" << (messages.empty() ? "" : messages[0].text);
    if (c.compiles) continue;
    ASSERT_FALSE(messages.empty()) << c.body;
    if (c.body.find("N;") != std::string::npos) {
      EXPECT_EQ(messages[0].line, 2) << messages[0].text;
      EXPECT_EQ(messages[0].column, 1) << messages[0].text;
      EXPECT_NE(messages[0].text.find("one-column matrix type"), std::string::npos) << messages[0].text;
    }
  }
}
