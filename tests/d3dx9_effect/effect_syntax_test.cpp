// Effects as real files write them, each a few lines created on the headless
// device: joined strings, several declarators, sampler blocks, flag
// expressions, the fixed-function and indexed pass states, and includes
// whose case differs on disk; where a snippet draws, its pixels are read.
#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "effect_test_device.h"

namespace {

using namespace effect_tests;

class EffectSyntax : public EffectDevice {
 protected:
  // Creates an effect from text; null (with the message recorded) on failure.
  ID3DXEffect* Create(const std::string& text) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(m_device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                                        nullptr, &effect, &errors);
    EXPECT_EQ(hr, D3D_OK) << text << "\n" << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    return effect;
  }
  // The error text of an effect that must be refused.
  std::string Refusal(const std::string& text) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(m_device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                               &effect, &errors),
              D3DXERR_INVALIDDATA)
        << text;
    std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    EXPECT_FALSE(message.empty()) << text;
    if (errors) errors->Release();
    if (effect) effect->Release();
    return message;
  }
  DWORD Centre() { return ReadBack()[(kSize / 2) * kSize + kSize / 2]; }
  // The first pass of the technique in force, inside a scene, and its end.
  void BeginFirstPass(ID3DXEffect* effect) {
    m_device->BeginScene();
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
  }
  void EndFirstPass(ID3DXEffect* effect) {
    effect->EndPass();
    effect->End();
    m_device->EndScene();
  }
  // Clears to black and draws the quad through every pass of the technique.
  UINT DrawEveryPass(ID3DXEffect* effect) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      DrawQuad();
      effect->EndPass();
    }
    effect->End();
    m_device->EndScene();
    return passes;
  }
  DWORD TopLeftQuarter() { return ReadBack()[24 * kSize + 24]; }
};

// A pixel shader of one colour and the vertex shader that places the quad.
const char* const kShaders = R"(
float4 Colour = {1, 1, 1, 1};
float4 VS(float4 p : POSITION) : POSITION { return p; }
float4 PS() : COLOR { return Colour; }
)";

TEST_F(EffectSyntax, StringsJoinAndOneTypeDeclaresSeveralAnnotations) {
  ID3DXEffect* effect = Create(std::string(kShaders) +
                               "texture N < int width = 32, height = 16, depth = 8; string Name = \"a\" \"b\"; >;\n"
                               "technique T < string Script = \"Pass=p0;\" \"Clear=Color;\"; > {\n"
                               "  pass p0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }");
  ASSERT_NE(effect, nullptr);
  LPCSTR script = nullptr;
  ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(effect->GetTechnique(0), "Script"), &script), D3D_OK);
  EXPECT_STREQ(script, "Pass=p0;Clear=Color;");
  D3DXHANDLE n = effect->GetParameterByName(nullptr, "N");
  D3DXPARAMETER_DESC desc;
  ASSERT_EQ(effect->GetParameterDesc(n, &desc), D3D_OK);
  EXPECT_EQ(desc.Annotations, 4u);
  const char* names[] = {"width", "height", "depth"};
  const INT values[] = {32, 16, 8};
  for (int i = 0; i < 3; ++i) {
    INT v = 0;
    EXPECT_EQ(effect->GetInt(effect->GetAnnotationByName(n, names[i]), &v), D3D_OK) << names[i];
    EXPECT_EQ(v, values[i]) << names[i];
  }
  LPCSTR name = nullptr;
  EXPECT_EQ(effect->GetString(effect->GetAnnotationByName(n, "Name"), &name), D3D_OK);
  EXPECT_STREQ(name, "ab");
  effect->Release();
}

// sampler2D S { ... } without "= sampler_state" samples its texture.
TEST_F(EffectSyntax, SamplerBlockWithoutSamplerState) {
  ID3DXEffect* effect = Create(R"(
texture Tx;
sampler2D S { Texture = <Tx>; MinFilter = Point; MagFilter = POINT; AddressU = Clamp; };
struct V { float4 p : POSITION; float2 t : TEXCOORD0; };
V VS(float4 p : POSITION, float2 t : TEXCOORD0) { V o; o.p = p; o.t = t; return o; }
float4 PS(float2 t : TEXCOORD0) : COLOR { return tex2D(S, t); }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  effect->SetTexture("Tx", texture);
  DrawQuadThrough(effect);
  EXPECT_TRUE(Near(TopLeftQuarter(), 0xFF0000)) << std::hex << TopLeftQuarter();
  texture->Release();
  effect->Release();
}

// Flag values joined with '|', in any letter case, take effect: the pixel
// shader writes white, the pass lets only red and green through.
TEST_F(EffectSyntax, FlagExpressionsTakeEffect) {
  for (const char* flags : {"RED | GREEN", "red|Green", "Red | GREEN | 0"}) {
    ID3DXEffect* effect = Create(std::string(kShaders) + "technique T { pass P { ColorWriteEnable = " + flags +
                                 "; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }");
    ASSERT_NE(effect, nullptr);
    DrawQuadThrough(effect);
    EXPECT_TRUE(Near(Centre(), 0xFFFF20)) << flags << ": " << std::hex << Centre();
    DWORD mask = 0;
    m_device->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
    EXPECT_EQ(mask, 0xFu) << "End restores the mask";
    effect->Release();
  }
}

// The fixed-function and indexed states of a pass reach the device in the
// pass and are restored by End, and Sampler[n] = (S) binds the sampler's
// texture and states on unit n for the fixed-function pipeline.
TEST_F(EffectSyntax, FixedFunctionAndIndexedStates) {
  ID3DXEffect* effect = Create(R"(
float4x4 W = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0.25,0,0,1};
float4 LightColour = {1, 0.5, 0, 1};
texture Tx;
sampler S = sampler_state { Texture = <Tx>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
technique T { pass P {
  WorldTransform[0] = <W>;
  ViewTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1};
  FVF = XYZ | NORMAL | TEX1;
  Ambient = {0.8, 0.8, 0.8, 1};
  Lighting = FALSE;
  LightType[2] = Spot; LightDiffuse[2] = <LightColour>; LightRange[2] = 10; LightEnable[2] = True;
  MaterialPower = 12; MaterialDiffuse = float4(0, 1, 0, 1);
  Sampler[0] = (S);
  ColorOp[0] = SelectArg1; ColorArg1[0] = Texture | Complement;
  TexCoordIndex[0] = 0; TextureTransformFlags[0] = Disable;
  PointSize_Min = 1.5; pointsizemin = 2.0;
} }
)");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  effect->SetTexture("Tx", texture);
  m_device->SetRenderState(D3DRS_AMBIENT, 0x11223344);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  m_device->SetTransform(D3DTS_WORLD, &identity);

  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  BeginFirstPass(effect);
  DWORD value = 0;
  m_device->GetRenderState(D3DRS_AMBIENT, &value);
  EXPECT_EQ(value, 0xFFCCCCCCu);
  m_device->GetFVF(&value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  m_device->GetRenderState(D3DRS_POINTSIZE_MIN, &value);
  float pointSize;
  std::memcpy(&pointSize, &value, 4);
  EXPECT_EQ(pointSize, 2.0f);
  D3DMATRIX world;
  m_device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._41, 0.25f);
  D3DLIGHT9 light = {};
  ASSERT_EQ(m_device->GetLight(2, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(light.Diffuse.g, 0.5f);
  EXPECT_EQ(light.Range, 10.0f);
  BOOL enabled = FALSE;
  m_device->GetLightEnable(2, &enabled);
  EXPECT_TRUE(enabled);
  D3DMATERIAL9 material = {};
  m_device->GetMaterial(&material);
  EXPECT_EQ(material.Power, 12.0f);
  EXPECT_EQ(material.Diffuse.g, 1.0f);
  m_device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
  m_device->GetTextureStageState(0, D3DTSS_COLORARG1, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
  DrawQuad();  // shifted right by W, coloured by the complement of the texture
  effect->EndPass();
  effect->End();
  m_device->EndScene();
  // The top-left quarter of the quad (red in the texture) shows cyan.
  const std::vector<DWORD> pixels = ReadBack();
  EXPECT_TRUE(Near(pixels[24 * kSize + 32], 0x00FFFF)) << std::hex << pixels[24 * kSize + 32];

  m_device->GetRenderState(D3DRS_AMBIENT, &value);
  EXPECT_EQ(value, 0x11223344u) << "End restores what the pass changed";
  m_device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._41, 0.0f);
  // The light was never set before Begin: it is not set after End.
  EXPECT_EQ(m_device->GetLightEnable(2, &enabled), D3DERR_INVALIDCALL);
  IDirect3DBaseTexture9* bound = nullptr;
  m_device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  if (bound) bound->Release();
  texture->Release();
  effect->Release();
}

// A pass state may be set to an expression of parameters, literals,
// intrinsics and the file's one-return functions. It is evaluated when the
// pass begins and again at CommitChanges, from the parameters' values then;
// a float3x3 texture transform fills the upper left of the 4 x 4.
TEST_F(EffectSyntax, StatesSetToExpressionsFollowTheParametersAtCommitChanges) {
  // Clears, draws the quad in the pass begun, and reads the centre.
  auto drawCentre = [&] {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    DrawQuad();
    return Centre();
  };
  {
    SCOPED_TRACE("a texture transform from a function");
    ID3DXEffect* effect = Create(R"(
float2 gOffset = {0.25, 0.25};
float gScale = 0;
texture Tx;
sampler S = sampler_state { Texture = <Tx>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
float3x3 makeTransform(float s, float2 o) { return float3x3(s, 0, 0, 0, s, 0, o.x, o.y, 1); }
float3x3 getTextureTransform() { return makeTransform(gScale, gOffset); }
technique T { pass P {
  Lighting = FALSE; Sampler[0] = (S); ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
  TextureTransformFlags[0] = Count2; TextureTransform[0] = getTextureTransform();
} }
)");
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = MakeTexture();
    effect->SetTexture("Tx", texture);
    BeginFirstPass(effect);
    D3DMATRIX m;
    m_device->GetTransform(D3DTS_TEXTURE0, &m);
    EXPECT_EQ(m._31, 0.25f);
    EXPECT_EQ(m._44, 1.0f);
    EXPECT_TRUE(Near(drawCentre(), 0xFF0000)) << "every coordinate at the red texel";
    const float right[2] = {0.75f, 0.25f};
    effect->SetFloatArray("gOffset", right, 2);
    EXPECT_TRUE(Near(drawCentre(), 0xFF0000)) << "not yet committed";
    effect->CommitChanges();
    EXPECT_TRUE(Near(drawCentre(), 0x00FF00)) << std::hex << Centre();
    effect->SetFloat("gScale", 0.5f);
    effect->CommitChanges();
    m_device->GetTransform(D3DTS_TEXTURE0, &m);
    EXPECT_EQ(m._11, 0.5f);
    EndFirstPass(effect);
    texture->Release();
    effect->Release();
  }
  {
    SCOPED_TRACE("an alpha reference from a parameter");
    // The fixed-function stage gives alpha 0x99 (153).
    ID3DXEffect* effect = Create(R"(
float g_fAlpha = 0.5;
technique T { pass P {
  Lighting = FALSE; TextureFactor = 0x99FFFFFF;
  ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor; AlphaOp[0] = SelectArg1; AlphaArg1[0] = TFactor;
  AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = g_fAlpha * 255;
} }
)");
    ASSERT_NE(effect, nullptr);
    BeginFirstPass(effect);
    DWORD ref = 0;
    m_device->GetRenderState(D3DRS_ALPHAREF, &ref);
    EXPECT_EQ(ref, 127u);
    EXPECT_TRUE(Near(drawCentre(), 0xFFFFFF)) << "153 passes 127";
    effect->SetFloat("g_fAlpha", 0.8f);
    effect->CommitChanges();
    m_device->GetRenderState(D3DRS_ALPHAREF, &ref);
    EXPECT_EQ(ref, 204u);
    EXPECT_TRUE(Near(drawCentre(), kClear)) << "153 fails 204";
    EndFirstPass(effect);
    effect->Release();
  }
  // Render states from expressions of each kind, before and after a change.
  const struct {
    const char* state;
    D3DRENDERSTATETYPE type;
    const char* parameter;
    float then;
    DWORD before, after;
  } states[] = {
      {"ZEnable = g_b;", D3DRS_ZENABLE, "g_b", 1, 0, 1},
      {"CullMode = g_b ? CW : CCW;", D3DRS_CULLMODE, "g_b", 1, D3DCULL_CCW, D3DCULL_CW},
      {"StencilRef = max(g_f, 3) + g_i;", D3DRS_STENCILREF, "g_f", 10, 5, 12},
      {"StencilMask = (g_i == 2 && !g_b) ? 0xF0 : 0x0F;", D3DRS_STENCILMASK, "g_i", 1, 0xF0, 0x0F},
  };
  for (const auto& c : states) {
    SCOPED_TRACE(c.state);
    ID3DXEffect* effect = Create(std::string("bool g_b = false; float g_f = 1; int g_i = 2;\n") +
                                 "technique T { pass P { " + c.state + " } }");
    ASSERT_NE(effect, nullptr);
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    DWORD value = 0;
    m_device->GetRenderState(c.type, &value);
    EXPECT_EQ(value, c.before);
    effect->SetFloat(c.parameter, c.then);
    effect->CommitChanges();
    m_device->GetRenderState(c.type, &value);
    EXPECT_EQ(value, c.after);
    effect->EndPass();
    effect->End();
    effect->Release();
  }
  // What cannot be had is refused when the effect is created.
  for (const char* bad : {"AlphaRef = g_nowhere * 2;", "AlphaRef = nothing(1);", "AlphaRef = twice(1, 2);",
                          "AlphaRef = local(1);", "AlphaRef = again(1);"}) {
    SCOPED_TRACE(bad);
    const std::string message = Refusal(std::string("float twice(float x) { return 2 * x; }\n"
                                                    "float local(float x) { float y = x; return y; }\n"
                                                    "float again(float x) { return again(x) + 1; }\n"
                                                    "technique T { pass P { ") + bad + " } }");
    EXPECT_EQ(message.rfind("memory(4,", 0), 0u) << message;
  }
}

// States an effect pass may assign that the parser must know, by name in
// any case, with indices and values as files write them.
TEST_F(EffectSyntax, TheStateLanguageIsKnown) {
  const char* states[] = {
      "TextureTransform[1] = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1};",
      "ProjectionTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1};",
      "LightPosition[0] = {0, 1, 0}; LightDirection[0] = {0, -1, 0}; LightAttenuation0[0] = 1;",
      "LightFalloff[1] = 1; LightTheta[1] = 0.5; LightPhi[1] = 1; LightSpecular[1] = {1,1,1,1};",
      "MaterialAmbient = {1,1,1,1}; MaterialEmissive = {0,0,0,0}; MaterialSpecular = {1,1,1,1};",
      "VertexShaderConstant[4] = {1, 2, 3, 4}; PixelShaderConstantF[0] = {0.5, 0.5, 0.5, 1};",
      "VertexShaderConstantB[0] = {true, false}; PixelShaderConstantI[1] = {1, 2, 3, 4};",
      "ClipPlane[0] = {0, 1, 0, 0}; ClipPlaneEnable = 0;",
      "Wrap0 = U | V; SrcBlendAlpha = One; CCW_StencilFunc = Always; BlendFactor = 0xFFFFFFFF;",
      "TexCoordIndex[1] = 1 | CameraSpaceReflectionVector; TextureTransformFlags[1] = Count3 | Projected;",
      "AddressU[3] = Mirror; MipMapLodBias[0] = -0.5; BorderColor[0] = {1, 0, 0, 1}; SRGBTexture[0] = false;",
      "VertexBlend = Disable; PointSpriteEnable = true; PointScale_A = 1; FogColor = {0.5, 0.5, 0.5, 1};",
      "Texture[7] = NULL; TextureFactor = 0x80808080; Constant[0] = {1, 1, 1, 1};",
      "VertexShader = NULL; PixelShader = NULL;",
  };
  for (const char* s : states) {
    ID3DXEffect* effect = Create(std::string("technique T { pass P { ") + s + " } }");
    if (!effect) continue;
    DrawQuadThrough(effect);
    effect->Release();
  }
}

// State indices and values are read whole and checked against the state:
// each loose one is refused at its line, the strict forms still load.
TEST_F(EffectSyntax, StatesAreReadStrictlyAndRefusedAtTheirLine) {
  const struct {
    const char* state;
    const char* message;  // null: created
  } cases[] = {
      {"LightEnable[7abc] = true;", "state index must be a literal integer"},
      {"ClipPlane[1e9] = {0, 1, 0, 0};", "state index must be a literal integer"},
      {"ColorOp[08] = Modulate;", "state index must be a literal integer"},
      {"StencilRef = 4294967297;", "invalid value '4294967297' for state 'StencilRef': not a 32-bit integer"},
      {"StencilRef = 7abc;", "invalid value '7abc'"},
      {"FogStart = 1.5q;", "invalid value '1.5q'"},
      {"Sampler[0] = (mWVP);", "state 'Sampler' takes a sampler, and 'mWVP' is not one"},
      {"Texture[1] = <fShift>;", "state 'Texture' takes a texture, and 'fShift' is not one"},
      {"ZEnable = <DecaleTex>;", "state 'ZEnable' takes a number, vector or matrix, and 'DecaleTex' is not one"},
      {"CullMode = CW | CCW;", "state 'CullMode' takes one value"},
      {"VertexShader = compile vs_9_9 VS();", "invalid target 'vs_9_9' for a vertex shader"},
      {"PixelShader = compile vs_2_0 VS();", "invalid target 'vs_2_0' for a pixel shader"},
      {"LightEnable[07] = true; StencilRef = 0xFFFFFFFF; StencilMask = 255u; FogStart = 1.5f;", nullptr},
      {"ColorWriteEnable = Red | Green; ColorArg1[0] = Texture | Complement; Sampler[0] = (S); Texture[1] = <DecaleTex>;",
       nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("float4x4 mWVP; float fShift; texture DecaleTex; sampler S;\n") +
                             "float4 VS(float4 p : POSITION) : POSITION { return p; }\ntechnique T { pass P {\n" +
                             c.state + "\n} }\n";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(m_device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                                        nullptr, &effect, &errors);
    const std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors) errors->Release();
    if (effect) effect->Release();
    if (!c.message) {
      EXPECT_EQ(hr, D3D_OK) << c.state << "\n" << message;
      continue;
    }
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.state;
    EXPECT_EQ(message.rfind("memory(4,", 0), 0u) << c.state << "\n" << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.state << "\n" << message;
  }
}

// An include whose name differs in case from the file on disk (written on a
// case-insensitive file system) is found.
TEST_F(EffectSyntax, IncludeNamesMatchIgnoringCase) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "prism_effect_include_case";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Include");
  std::ofstream(folder / "Include" / "Common.fxh") << "float4 Colour = {0, 1, 0, 1};\n";
  std::ofstream(folder / "main.fx") << "#include \"include\\common.fxh\"\n"
                                       "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                                       "float4 PS() : COLOR { return Colour; }\n"
                                       "technique T { pass P { VertexShader = compile vs_2_0 VS();"
                                       " PixelShader = compile ps_2_0 PS(); } }\n";
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCreateEffectFromFileA(m_device, (folder / "main.fx").c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                      &errors),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (errors) errors->Release();
  if (effect) {
    DrawQuadThrough(effect);
    EXPECT_TRUE(Near(Centre(), 0x00FF00)) << std::hex << Centre();
    effect->Release();
  }
  std::filesystem::remove_all(folder);
}

// Techniques the device cannot run are created and said to be invalid;
// FindNextValidTechnique skips them.
TEST_F(EffectSyntax, ValidationNamesTheTechniquesTheDeviceRuns) {
  ID3DXEffect* effect = Create(std::string(kShaders) + R"(
texture Tx;
sampler S = sampler_state { Texture = <Tx>; };
float4 VSTex(float4 p : POSITION) : POSITION { return p + tex2Dlod(S, float4(0, 0, 0, 0)); }
technique Mixed { pass P { VertexShader = compile vs_2_0 VS(); } }
technique VertexTexture { pass P { VertexShader = compile vs_3_0 VSTex(); PixelShader = compile ps_3_0 PS(); } }
technique Full { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
technique Fixed { pass P { Lighting = false; } }
)");
  ASSERT_NE(effect, nullptr);
  const HRESULT expected[] = {D3D_OK, E_FAIL, D3D_OK, D3D_OK};
  for (UINT t = 0; t < 4; ++t) EXPECT_EQ(effect->ValidateTechnique(effect->GetTechnique(t)), expected[t]) << t;
  D3DXHANDLE next = nullptr;
  EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechnique(0), &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechnique(2));
  EXPECT_EQ(effect->FindNextValidTechnique(next, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechnique(3));
  EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(effect->ValidateTechnique(nullptr), D3DERR_INVALIDCALL);
  effect->Release();
}

// The whole file is type-checked: an error where no pass compiles, or in a
// declaration no shader uses, is reported at its line.
TEST_F(EffectSyntax, ErrorsAnywhereInTheFileAreReported) {
  const struct {
    const char* source;
    int line;
  } cases[] = {
      {"float4 Unused() : COLOR {\n  return Undeclared;\n}\ntechnique T { pass P { Lighting = false; } }", 2},
      {"float3 Unused(float a) {\n  float2 x = a;\n  return float4x4(1);\n}\ntechnique T { pass P { } }", 3},
      {"float4 VS(float4 p : POSITION) : POSITION { return p; }\nfloat4 PS() : COLOR { return 1; }\n"
       "static const float Unused = Nowhere;\n"
       "technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }",
       3},
  };
  for (const auto& c : cases) {
    const std::string message = Refusal(c.source);
    EXPECT_EQ(message.rfind("memory(" + std::to_string(c.line) + ",", 0), 0u) << message;
  }
}

// Structs whose members agree in number, order, type and name convert into
// each other, whatever their semantics, in a return, an assignment, an
// initialisation, an out parameter and a call's argument; each entry point
// keeps its own struct's semantics. Structs that differ are refused.
TEST_F(EffectSyntax, StructsOfTheSameShapeConvert) {
  const char* const kStructs = R"(
struct VSIn  { float4 Position : POSITION0; float4 TexCoord : TEXCOORD0; };
struct VSOut { float4 Position : POSITION0; float4 TexCoord : TEXCOORD0; };
struct Moved { float4 Position : POSITION; float4 TexCoord : TEXCOORD5; };
float4 Half(VSOut o) { return o.TexCoord * 0.5; }
)";
  const char* const kPixel = "float4 PS(VSOut i) : COLOR { return float4(i.TexCoord.xy, 0, 1); }\n";
  const struct {
    const char* what;
    const char* code;
    DWORD centre;
  } accepted[] = {
      {"returned", "VSOut VS(VSIn input) { return input; }\n", 0x808000},
      {"assigned", "VSOut VS(VSIn input) { VSOut o; o = input; return o; }\n", 0x808000},
      {"initialised", "VSOut VS(VSIn input) { VSOut o = input; return o; }\n", 0x808000},
      {"an out parameter", "void VS(VSIn input, out VSOut o) { o = input; }\n", 0x808000},
      {"an argument", "VSOut VS(VSIn input) { VSOut o = input; o.TexCoord = Half(input); return o; }\n", 0x404000},
      // The vertex stage writes TEXCOORD5 through Moved; the pixel stage reads
      // it as VSOut's TEXCOORD0 only if the semantics were lost.
      {"semantics of its own", "Moved VS(VSIn input) { return input; }\n", 0x000000},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.what);
    ID3DXEffect* effect = Create(std::string(kStructs) + c.code + kPixel +
                                 "technique T { pass P { VertexShader = compile vs_3_0 VS(); "
                                 "PixelShader = compile ps_3_0 PS(); } }");
    ASSERT_NE(effect, nullptr);
    DrawQuadThrough(effect);
    EXPECT_TRUE(Near(Centre(), c.centre)) << std::hex << Centre();
    effect->Release();
  }
  const struct {
    const char* what;
    const char* structs;
  } refused[] = {
      {"a member of another type", "struct A { float4 p : POSITION; float4 t : TEXCOORD0; };\n"
                                   "struct B { float4 p : POSITION; float3 t : TEXCOORD0; };\n"},
      {"members in another order", "struct A { float4 p : POSITION; float2 t : TEXCOORD0; };\n"
                                   "struct B { float2 t : TEXCOORD0; float4 p : POSITION; };\n"},
      {"a member more", "struct A { float4 p : POSITION; float4 t : TEXCOORD0; };\n"
                        "struct B { float4 p : POSITION; float4 t : TEXCOORD0; float4 c : COLOR0; };\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string message = Refusal(std::string(c.structs) +
                                        "B VS(A input) { return input; }\n"
                                        "technique T { pass P { VertexShader = compile vs_3_0 VS(); } }");
    EXPECT_EQ(message.rfind("memory(3,", 0), 0u) << "the return is at fault: " << message;
  }
}

// Stages meet in one 4-component register per semantic: a pixel input
// narrower than the vertex output of its semantic reads the leading
// components; VPOS is the pixel's integer position from the top left and
// VFACE is positive on front (clockwise) faces.
TEST_F(EffectSyntax, OneRegisterPerSemanticAndThePixelInputs) {
  const struct {
    const char* what;
    const char* ps;
    int x, y;
    DWORD colour;
  } cases[] = {
      {"wide to narrow", "float4 PS(float3 l : TEXCOORD3) : COLOR { return float4(l, 1); }", 32, 32, 0x336699},
      {"scalar of a vector", "float4 PS(float l : TEXCOORD3) : COLOR { return float4(l, 0, 0, 1); }", 32, 32,
       0x330000},
      {"VPOS as float2", "float4 PS(float2 v : VPOS) : COLOR { return float4(v.x / 255, v.y / 255, 0, 1); }", 20, 40,
       0x142800},
      {"VPOS as float4", "float4 PS(float4 v : VPOS) : COLOR { return float4(v.x / 255, v.y / 255, 0, 1); }", 40, 20,
       0x281400},
      {"VFACE", "float4 PS(float f : VFACE) : COLOR { return f > 0 ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1); }",
       32, 32, 0x00FF00},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string("struct O { float4 p : POSITION; float4 l : TEXCOORD3; };\n"
                    "O VS(float4 p : POSITION) { O o; o.p = p * float4(4, 4, 1, 1); o.l = float4(0.2, 0.4, 0.6, 0.8); "
                    "return o; }\n") +
        c.ps + "\ntechnique T { pass P { CullMode = None; VertexShader = compile vs_3_0 VS(); "
               "PixelShader = compile ps_3_0 PS(); } }\n";
    ID3DXEffect* effect = Create(text);
    if (!effect) {
      ADD_FAILURE() << c.what;
      continue;
    }
    DrawQuadThrough(effect);
    const DWORD got = ReadBack()[c.y * kSize + c.x];
    EXPECT_TRUE(Near(got, c.colour)) << c.what << ": " << std::hex << got;
    effect->Release();
  }
}

// A fixture in the style of the shader tools' exports (see the file's head),
// with an #include tree named in another case than on disk: created, its
// first valid technique found, and its techniques drawn.
TEST_F(EffectSyntax, ToolExportStyleFixtureIsCreatedAndDrawn) {
  ID3DXEffect* effect = Load("sas_style.fx");
  ASSERT_NE(effect, nullptr);
  D3DXHANDLE technique = nullptr;
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &technique), D3D_OK);
  EXPECT_EQ(technique, effect->GetTechniqueByName("Main"));
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("VertexTexture")), E_FAIL);
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("VertexOnly")), D3D_OK);
  LPCSTR script = nullptr;
  effect->GetString(effect->GetAnnotationByName(effect->GetParameterBySemantic(nullptr, "STANDARDSGLOBAL"), "Script"),
                    &script);
  EXPECT_STREQ(script, "Technique=Technique?Fallback:Main;");

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  effect->SetMatrix("WorldViewProj", &identity);
  float bones[4][12] = {};
  for (auto& bone : bones) bone[0] = bone[4] = bone[8] = 1.0f;  // 4 x 3 identities
  EXPECT_EQ(effect->SetFloatArray("Bones", &bones[0][0], 48), D3D_OK);
  IDirect3DTexture9* texture = MakeTexture();
  effect->SetTexture("BaseTex", texture);

  const struct {
    const char* technique;
    DWORD topLeft;  // the quad's red texel, as each technique shades it
  } cases[] = {
      // The base pass: red x tint (1, 0.5, 0.25); the glow adds tint / 2.
      {"Main", 0xFF4020},
      {"FixedFunction", 0xFF0000},
      // The pixel shader over the fixed-function vertex stage: white / 2.
      {"Fallback", 0x808080},
      // The vertex shader over the texture stages: red x its tint.
      {"VertexOnly", 0xFF0000},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(effect->SetTechnique(c.technique), D3D_OK);
    DrawEveryPass(effect);
    EXPECT_TRUE(Near(TopLeftQuarter(), c.topLeft)) << c.technique << ": " << std::hex << TopLeftQuarter();
  }
  texture->Release();
  effect->Release();
}

// A pass that sets only a pixel shader keeps the vertex shader an earlier
// pass of the technique set, as the device keeps it; one that sets no
// shader keeps both.
TEST_F(EffectSyntax, PassesKeepTheShadersInForce) {
  ID3DXEffect* effect = Create(R"(
float4 VS(float4 p : POSITION) : POSITION { return p; }
float4 PS() : COLOR { return float4(0.25, 0, 0, 1); }
float4 PS2() : COLOR { return float4(0, 0.5, 0, 1); }
technique U { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }
              pass P1 { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; PixelShader = compile ps_2_0 PS2(); }
              pass P2 { BlendOp = Add; } }
)");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechnique(0)), D3D_OK);
  EXPECT_EQ(DrawEveryPass(effect), 3u);
  // 0.25 red, then 0.5 green added twice (P2 keeps PS2 and the blend).
  EXPECT_TRUE(Near(Centre(), 0x40FF00)) << std::hex << Centre();
  effect->Release();
}

// A pixel shader alone runs over the device's fixed-function vertex stage:
// the pass's transforms place the quad, the vertex colour and coordinates
// reach the shader in its COLOR0 and TEXCOORD0 registers.
TEST_F(EffectSyntax, PixelShaderOverTheFixedFunctionVertexStage) {
  ID3DXEffect* effect = Create(R"(
float4x4 W = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0.25,0,0,1};
float4 Tint = {0.5, 1, 1, 1};
texture Tx;
sampler2D S { Texture = <Tx>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
float4 PS(float4 c : COLOR0, float2 t : TEXCOORD0) : COLOR { return tex2D(S, t) * c * Tint; }
technique T { pass P { Lighting = false; WorldTransform[0] = <W>; PixelShader = compile ps_2_0 PS(); } }
)");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechnique(0)), D3D_OK);
  IDirect3DTexture9* texture = MakeTexture();
  effect->SetTexture("Tx", texture);
  DrawEveryPass(effect);
  const std::vector<DWORD> pixels = ReadBack();
  // Shifted right by 8 pixels: the quad spans x 24..56, y 16..48.
  EXPECT_TRUE(Near(pixels[24 * kSize + 32], 0x800000)) << std::hex << pixels[24 * kSize + 32];
  EXPECT_TRUE(Near(pixels[24 * kSize + 50], 0x00FF00)) << std::hex << pixels[24 * kSize + 50];
  EXPECT_TRUE(Near(pixels[24 * kSize + 20], 0x000000)) << std::hex << pixels[24 * kSize + 20];
  texture->Release();
  effect->Release();
}

}  // namespace
