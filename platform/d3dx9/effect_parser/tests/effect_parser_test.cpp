// The effect parser: parameters, samplers, techniques and passes read out of
// the source, and the HLSL left behind keeping every line where it was.
#include "effect_parser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace prism::d3dx9;

namespace {

const char* const kEffect = R"(// A DX9 effect.
float4x4 mWVP : WORLDVIEWPROJECTION;
float4 LightPos < string UIName = "Light"; float UIMax = 10.0; > = { 1, 2, -3, 0 };
float fShift = 0.25;
int Mode[3];
static const float kScale = 2;
texture DecaleTex < string ResourceName = "tex.png"; >;
sampler Samp = sampler_state
{
    Texture = <DecaleTex>;
    MinFilter = Linear; MagFilter = POINT; MipFilter = None;
    AddressU = Clamp; AddressV = wrap;
};
struct VS_OUT { float4 Pos : POSITION; float2 Tex : TEXCOORD0; };
VS_OUT VS(float4 Pos : POSITION, float2 Tex : TEXCOORD0, uniform float k)
{
    VS_OUT o; o.Pos = mul(Pos, mWVP) * k; o.Tex = Tex; return o;
}
float4 PS(float2 Tex : TEXCOORD0) : COLOR { return tex2D(Samp, Tex); }
technique TShader < string Note = "main"; >
{
    pass P0
    {
        VertexShader = compile vs_1_1 VS(kScale);
        PixelShader  = compile ps_2_0 PS();
        CullMode = None;
        ZEnable = true; ZWriteEnable = FALSE;
        AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        FillMode = Wireframe; Lighting = false; AlphaRef = 0x80;
        Texture[1] = <DecaleTex>;
    }
    pass { CullMode = CCW; }
}
)";

// The pointer refers into d.parameters, so it is good only while d lives and its list is
// unchanged. The comparison is exact, including case.
const ParameterDecl* Find(const EffectDescription& d, const char* name) {
  for (const ParameterDecl& p : d.parameters)
    if (p.name == name) return &p;
  return nullptr;
}

// Runs both stages, preprocessing and parsing, on a source expected to be valid. It uses EXPECT
// because the ASSERT macros return without a value and so cannot be used in a function that
// returns one. After a failure the caller still gets a description, perhaps an incomplete one.
EffectDescription ParseOk(const std::string& source) {
  PreprocessedSource pp;
  std::vector<Diagnostic> errors;
  // No include opener is passed, so sources given to this helper must not contain #include.
  EXPECT_TRUE(Preprocess(source, "fx.fx", {}, nullptr, pp, errors));
  EffectDescription d;
  // The check for an empty list keeps the failure message from reading errors[0] when there is
  // none.
  EXPECT_TRUE(ParseEffect(pp, d, errors)) << (errors.empty() ? "" : FormatDiagnostic(errors[0]));
  return d;
}

TEST(EffectParser, ReadsParametersWithTypesSemanticsAnnotationsAndValues) {
  EffectDescription d = ParseOk(kEffect);
  // An elements value of 0 means the parameter is not an array; Mode[3] gives 3. Objects such as
  // textures and samplers have neither rows nor columns.
  struct Expect {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns, elements;
  } expected[] = {
      {"mWVP", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0},   {"LightPos", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0},
      {"fShift", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0},      {"Mode", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 3},
      {"DecaleTex", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0}, {"Samp", D3DXPC_OBJECT, D3DXPT_SAMPLER, 0, 0, 0},
  };
  ASSERT_EQ(d.parameters.size(), std::size(expected)) << "static globals are not parameters";
  for (const Expect& e : expected) {
    const ParameterDecl* p = Find(d, e.name);
    // ASSERT rather than EXPECT, because the lines after it dereference the pointer.
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->cls, e.cls) << e.name;
    EXPECT_EQ(p->type, e.type) << e.name;
    EXPECT_EQ(p->rows, e.rows) << e.name;
    EXPECT_EQ(p->columns, e.columns) << e.name;
    EXPECT_EQ(p->elements, e.elements) << e.name;
  }
  // Find is dereferenced without a check here and below; the loop above has already shown that
  // each of these names exists.
  EXPECT_EQ(Find(d, "mWVP")->semantic, "WORLDVIEWPROJECTION");
  const ParameterDecl* light = Find(d, "LightPos");
  // The minus sign in the source belongs to the value, so the third number must come out as -3.
  EXPECT_EQ(light->initializer, (std::vector<float>{1, 2, -3, 0}));
  ASSERT_EQ(light->annotations.size(), 2u);
  EXPECT_EQ(light->annotations[0].name, "UIName");
  // A string annotation is kept in text, a numeric one in numbers.
  EXPECT_EQ(light->annotations[0].text, "Light");
  EXPECT_EQ(light->annotations[1].numbers, std::vector<float>{10.0f});
  EXPECT_EQ(Find(d, "fShift")->initializer, std::vector<float>{0.25f});

  const ParameterDecl* samp = Find(d, "Samp");
  // The texture is kept apart from the numeric states, so the list compared below has five entries
  // although the block makes six assignments. The order is that of the source.
  EXPECT_EQ(samp->samplerTexture, "DecaleTex");
  std::vector<std::pair<uint32_t, uint32_t>> states;
  for (const SamplerState& s : samp->samplerStates) states.push_back({s.state, s.value});
  // D3DSAMP_MINFILTER 6 = LINEAR 2, MAGFILTER 5 = POINT 1, MIPFILTER 7 = NONE 0,
  // ADDRESSU 1 = CLAMP 3, ADDRESSV 2 = WRAP 1.
  EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{6, 2}, {5, 1}, {7, 0}, {1, 3}, {2, 1}}));
}

TEST(EffectParser, ReadsTechniquesPassesAndStates) {
  EffectDescription d = ParseOk(kEffect);
  ASSERT_EQ(d.techniques.size(), 1u);
  const TechniqueDecl& t = d.techniques[0];
  EXPECT_EQ(t.name, "TShader");
  EXPECT_EQ(t.annotations.size(), 1u);
  ASSERT_EQ(t.passes.size(), 2u);
  EXPECT_EQ(t.passes[0].name, "P0");
  // A pass may be written without a name and then has an empty one.
  EXPECT_EQ(t.passes[1].name, "");
  const auto& s = t.passes[0].states;
  // Two shaders, nine render states and one texture. The fixed positions used below rely on states
  // staying in source order.
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[0].info->kind, StateKind::VertexShader);
  EXPECT_EQ(s[0].shader.profile, "vs_1_1");
  EXPECT_EQ(s[0].shader.entry, "VS");
  // Shader arguments stay as source text: the entry is the word kScale, not its value 2.
  EXPECT_EQ(s[0].shader.args, std::vector<std::string>{"kScale"});
  EXPECT_EQ(s[1].shader.entry, "PS");
  EXPECT_TRUE(s[1].shader.args.empty());
  // State number and expected value, in the order the pass assigns them. For example {19, 5} is
  // SrcBlend = SrcAlpha and {24, 0x80} is AlphaRef.
  struct RS {
    uint32_t state, value;
  } render[] = {{22, 1}, {7, 1}, {14, 0}, {27, 1}, {19, 5}, {20, 6}, {8, 2}, {137, 0}, {24, 0x80}};
  // The offset 2 steps over the two shader assignments, so the nine rows cover s[2] to s[10] and
  // the texture is left at s[11].
  for (size_t i = 0; i < std::size(render); ++i) {
    EXPECT_EQ(s[2 + i].info->kind, StateKind::Render) << i;
    EXPECT_EQ(s[2 + i].info->state, render[i].state) << i;
    EXPECT_EQ(s[2 + i].value, render[i].value) << s[2 + i].info->name;
  }
  EXPECT_EQ(s[11].info->kind, StateKind::Texture);
  EXPECT_EQ(s[11].index, 1u);
  EXPECT_EQ(s[11].parameter, "DecaleTex");
  EXPECT_EQ(t.passes[1].states[0].value, 3u);

  ASSERT_EQ(d.functions.size(), 2u);
  EXPECT_EQ(d.functions[0].name, "VS");
  ASSERT_EQ(d.functions[0].params.size(), 3u);
  EXPECT_EQ(d.functions[0].params[1].name, "Tex");
  EXPECT_TRUE(d.functions[0].params[2].uniform);
  // The stored return semantic includes its colon.
  EXPECT_EQ(d.functions[1].returnSemantic, ": COLOR");
}

TEST(EffectParser, LeavesPlainHlslOnTheSameLines) {
  EffectDescription d = ParseOk(kEffect);
  const std::string& h = d.hlsl;
  // Equal newline counts show that removed effect syntax leaves its line breaks behind, so a line
  // number in the HLSL is also a line number in the preprocessed text.
  EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), std::count(kEffect, kEffect + strlen(kEffect), '\n'));
  // The search is by exact case and over the whole text, so each of these words must be gone
  // everywhere, not just from its declaration.
  for (const char* gone : {"technique", "sampler_state", "texture", "UIName", "pass", "compile", "WORLDVIEWPROJECTION"})
    EXPECT_EQ(h.find(gone), std::string::npos) << gone;
  // The sampler block shrinks to a plain sampler2D declaration, and a kept parameter loses its
  // semantic.
  for (const char* kept : {"float4x4 mWVP;", "sampler2D Samp;", "static const float kScale = 2;",
                           "return tex2D(Samp, Tex);"})
    EXPECT_NE(h.find(kept), std::string::npos) << kept;
  // Parameters no code names stay out of the shaders (and their GL programs).
  for (const char* unused : {"LightPos", "fShift", "Mode"}) EXPECT_EQ(h.find(unused), std::string::npos) << unused;
  // The pixel shader stays on its own line (19).
  size_t line = 1 + std::count(h.begin(), h.begin() + h.find("float4 PS("), '\n');
  EXPECT_EQ(line, 19u);
}

TEST(EffectParser, RejectsBadEffectSyntaxAtItsLine) {
  struct Case {
    const char* source;
    int line;
    const char* fragment;
  } cases[] = {
      {"float a;\ntechnique T { pass P { Bogus = 1; } }", 2, "unknown state 'Bogus'"},
      {"technique T {\n pass P {\n CullMode = Sideways; } }", 3, "invalid value 'Sideways'"},
      {"float f;\ntechnique T { pass P {\n AlphaRef = f * ; } }", 3, "invalid value ';' for state 'AlphaRef'"},
      {"float f;\ntechnique T { pass P {\n AlphaRef = (f + g) * 2; } }", 3, "invalid value 'g'"},
      {"sampler S = sampler_state {\n Wobble = 2; };", 2, "unknown sampler state"},
      {"float a\nfloat b;", 2, "expected ';'"},
      {"technique T { pass P { VertexShader = asm { nop }; } }", 1, "assembly"},
      {"float x;\nfloat x;", 2, "redefinition"},
      {"technique T { pass P { CullMode = None; }", 1, "end of file"},
      {"float a[0];", 1, "array size"},
      {"sampler S = sampler_state { AddressU[0", 1, "end of file"},
      {"technique T { pass P { VertexShader = compile vs_2_0 VS(1, ; } }", 1, "end of file"},
      // A missing ')' is reported where the statement ends, not at the function's end.
      {"float4 PS() : COLOR {\n  float3 n = normalize(float3(1, 0, 0);\n  return 1;\n}", 2, "unexpected token ';'"},
      {"float4 PS() : COLOR {\n  if (true {\n  return 1; }\n}", 2, "unexpected token '{'"},
      {"float4 PS() : COLOR {\n  float a[2;\n  return 1;\n}", 2, "unexpected token ';'"},
      // Found by fuzzing: the HLSL compiler crashed on a parameter changed inside a call.
      {"float f;\nfloat4 PS() : COLOR {\n  return saturate(f++);\n}", 3, "const object 'f'"},
      {"float4x4 m;\nfloat4 VS(float4 p : POSITION) : POSITION {\n  return mul(p, (m)--);\n}", 3, "const object 'm'"},
      {"float4 v;\nfloat4 PS() : COLOR {\n  return normalize(v.xyz++);\n}", 3, "const object 'v'"},
  };
  for (const Case& c : cases) {
    PreprocessedSource pp;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(Preprocess(c.source, "bad.fx", {}, nullptr, pp, errors));
    EffectDescription d;
    EXPECT_FALSE(ParseEffect(pp, d, errors)) << c.source;
    ASSERT_FALSE(errors.empty()) << c.source;
    EXPECT_EQ(errors[0].line, c.line) << c.source;
    EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos) << c.source << " → " << errors[0].message;
  }
}

}  // namespace

// Function bodies the checks must let through: a for loop's header keeps its
// semicolons, and locals or inputs named like a parameter may change.
TEST(EffectParser, AcceptsValidFunctionBodies) {
  // The second source is the counterpart of the rejected saturate(f++) above: here f is a local
  // and k an input, both hiding the parameter of that name, so changing them is legal.
  const char* sources[] = {
      "float4 PS() : COLOR {\n  float s = 0;\n  for (int i = 0; i < 4; i++) { s += (i * 2); }\n"
      "  for(int j=0;j<2;++j) s += j;\n  return s;\n}",
      "float f;\nfloat k;\nfloat4 PS(float k : TEXCOORD0) : COLOR {\n  float f = 0;\n  f++;\n  k--;\n"
      "  return saturate(f++);\n}",
  };
  for (const char* source : sources) {
    PreprocessedSource pp;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(Preprocess(source, "valid.fx", {}, nullptr, pp, errors));
    EffectDescription d;
    EXPECT_TRUE(ParseEffect(pp, d, errors)) << source << " → " << (errors.empty() ? "" : errors[0].message);
  }
}

// 1e39 is beyond the largest float, about 3.4e38, and converting such a value straight to an
// integer would be undefined; the test pins the result to 0. The second state shows that a float
// in range still converts, 2.0 to 2.
TEST(EffectParser, FloatTooLargeForAnIntegerStateReadsAsZero) {
  EffectDescription d = ParseOk("technique T { pass P { ZEnable = 1e39; CullMode = 2.0; } }");
  ASSERT_EQ(d.techniques.size(), 1u);
  const auto& s = d.techniques[0].passes[0].states;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].value, 0u);
  EXPECT_EQ(s[1].value, 2u);
}

// Parses `source`; unless `accepted`, it must be refused for its nesting on line 3.
void ExpectNestingRefusedOnLine3(const std::string& source, bool accepted) {
  SCOPED_TRACE(source.substr(0, 120));
  PreprocessedSource pp;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(Preprocess(source, "deep.fx", {}, nullptr, pp, errors));
  EffectDescription d;
  EXPECT_EQ(ParseEffect(pp, d, errors), accepted);
  if (accepted) return;
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, 3);
  EXPECT_NE(errors[0].message.find("nesting deeper than 256 levels"), std::string::npos) << errors[0].message;
}

// Nesting the HLSL compiler cannot take is refused at the token that goes too
// deep, on its line; nesting real code has passes.
TEST(EffectParser, NestingIsBoundedBeforeTheCompiler) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const struct {
    std::string body;
    bool accepted;
  } cases[] = {
      {"return " + repeat("(", 4000) + "1" + repeat(")", 4000) + ";", false},
      {repeat("{", 50000) + repeat("}", 50000) + " return 1;", false},
      {"float a = 0; " + repeat("if (a > 0) a = 1; else ", 20000) + "a = 2; return a;", false},
      {"float a = 0; " + repeat("if (a > 0) ", 20000) + "a = 2; return a;", false},
      {"return " + repeat("(", 200) + "1" + repeat(")", 200) + ";", true},
      {"float a = 0; " + repeat("if (a > 0) a = 1; else ", 200) + "a = 2; return a;", true},
      // Statements in a row, each with its own else, do not add up.
      {"float a = 0; " + repeat("if (a > 0) a = 1; else a = 3; for (;;) { a++; } while (a) a--; ", 2000) +
           "return a;",
       true},
  };
  for (const auto& c : cases)
    ExpectNestingRefusedOnLine3("float f;\nfloat4 PS() : COLOR {\n" + c.body + "\n}\n", c.accepted);
}

// Nesting is bounded wherever in the file it stands, and operators the
// compiler recurses on count as levels: chains of prefix operators, casts,
// assignments and ?: without a bracket go as deep as brackets do.
TEST(EffectParser, ExpressionDepthIsBoundedEverywhere) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  auto nested = [&](int n) { return repeat("(", n) + "1" + repeat(")", n); };
  const struct {
    std::string line;  // line 3 of the file
    bool accepted;
  } cases[] = {
      {"technique T { pass P { PixelShader = compile ps_2_0 PS(" + nested(4000) + "); } }", false},
      {"float g = " + nested(4000) + ";", false},
      {"typedef float T" + repeat("[", 4000) + "1" + repeat("]", 4000) + ";", false},
      {"struct S { float a" + repeat("[", 4000) + "1" + repeat("]", 4000) + "; };", false},
      {"float h = 1; float U() { return " + repeat("!", 45000) + "h; }", false},
      {"float h = 1; float U() { return " + repeat("-", 45000) + "h; }", false},
      {"float h = 1; float U() { return " + repeat("- ", 45000) + "h; }", false},
      {"float h = 1; float U() { return " + repeat("(float)", 45000) + "h; }", false},
      {"float h = 1; float U() { return " + repeat("(float)-", 45000) + "h; }", false},
      {"struct S { float a; }; S U() { S s; return " + repeat("(S)+", 45000) + "s; }", false},
      {"float h = 1; float U() { return " + repeat("(h) - ", 5000) + "h; }", true},
      {"float h = 1; float U() { return " + repeat("h ? h : ", 45000) + "h; }", false},
      {"float h = 1; float U() { float a; return " + repeat("a = ", 45000) + "h; }", false},
      {"float h = 1; float U() { return " + repeat("!", 200) + "h; }", true},
      {"float h = 1; float U() { return " + repeat("-h + ", 5000) + "h; }", true},
      {"float h = 1; float U() { return " + repeat("(float)h * ", 5000) + "h; }", true},
      {"float h = 1; float U() { float a, b; a = b = h; return h ? a : h ? b : -h; }", true},
      {"float h = 1; float U() { float a = 0; for (int i = 0; i < 3; i++) a += -h; return a; }", true},
  };
  for (const auto& c : cases)
    ExpectNestingRefusedOnLine3("float f;\nfloat4 PS(float k = 0) : COLOR { return k; }\n" + c.line + "\n", c.accepted);
}

// Static globals reach the compiler only when code names them, directly or
// through another static that is kept.
TEST(EffectParser, KeepsOnlyStaticsAndParametersThatCodeNames) {
  // PS names c, used and p2, and c in turn names b. Everything else should stay out of the HLSL.
  EffectDescription d = ParseOk(
      "static const float a = 1, b = 2;\nstatic const float c = b * 2;\nstatic const float unused = 3;\n"
      "float4 used; float4 p1, p2;\nfloat4 PS() : COLOR { return c + used + p2; }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }");
  // A static declaration is kept whole: only b is needed, yet a stays because both share one
  // statement.
  EXPECT_NE(d.hlsl.find("static const float a = 1, b = 2;"), std::string::npos) << d.hlsl;
  EXPECT_NE(d.hlsl.find("static const float c = b * 2;"), std::string::npos) << d.hlsl;
  EXPECT_EQ(d.hlsl.find("unused"), std::string::npos) << d.hlsl;
  EXPECT_NE(d.hlsl.find("float4 used;"), std::string::npos) << d.hlsl;
  // Parameters are handled one by one, unlike statics: p1 and p2 share a declaration, but only p2
  // is written out.
  EXPECT_NE(d.hlsl.find("float4 p2;"), std::string::npos) << d.hlsl;
  EXPECT_EQ(d.hlsl.find("p1"), std::string::npos) << d.hlsl;
  // These are used, p1 and p2; statics are not counted. Leaving p1 out of the HLSL does not remove
  // it from the parameter list.
  EXPECT_EQ(d.parameters.size(), 3u);  // every parameter is still offered
}
