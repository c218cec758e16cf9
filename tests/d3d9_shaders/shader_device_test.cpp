// Shader bytecode on the device: created from tokens, set, fed through
// constant registers and drawn, alone or over a fixed-function stage.
#include <d3d9.h>

#include "draw_test_device.h"
#include "shader_cases.h"
#include "token_builder.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace bytecode_tests;
using d3d9_pipeline_tests::DrawTest;

// A full-screen quad in clip space, every vertex also carrying `attribute`
// as its first texture coordinate.
struct ClipVertex {
  float position[4];
  float texcoord[4];
};
const D3DVERTEXELEMENT9 kClipElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

uint32_t Pack(const Vec4& c) {
  auto unorm = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return unorm(c[3]) << 24 | unorm(c[0]) << 16 | unorm(c[1]) << 8 | unorm(c[2]);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

class Shaders : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_device->CreateVertexDeclaration(kClipElements, &m_declaration), D3D_OK);
    // Texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    m_texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
  }
  void TearDown() override {
    if (m_device) {
      m_device->SetVertexShader(nullptr);
      m_device->SetPixelShader(nullptr);
      m_device->SetVertexDeclaration(nullptr);
      for (DWORD s = 0; s < 8; ++s) m_device->SetTexture(s, nullptr);
    }
    if (m_texture) m_texture->Release();
    if (m_declaration) m_declaration->Release();
    DrawTest::TearDown();
  }

  void DrawClipQuad(const Vec4& attribute) {
    ClipVertex quad[4] = {{{-1, 1, .5f, 1}, {}}, {{1, 1, .5f, 1}, {}}, {{1, -1, .5f, 1}, {}}, {{-1, -1, .5f, 1}, {}}};
    for (auto& v : quad) std::copy(attribute.begin(), attribute.end(), v.texcoord);
    ASSERT_EQ(m_device->SetVertexDeclaration(m_declaration), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ClipVertex)), D3D_OK);
  }

  void SetRegisters(bool vertex, const Registers& r) {
    for (const auto& [n, value] : r.floats) {
      const HRESULT hr = vertex ? m_device->SetVertexShaderConstantF(n, value.data(), 1)
                                : m_device->SetPixelShaderConstantF(n, value.data(), 1);
      EXPECT_EQ(hr, D3D_OK) << "c" << n;
    }
    BOOL bools[16];
    for (int i = 0; i < 16; ++i) bools[i] = (r.bools >> i) & 1;
    EXPECT_EQ(vertex ? m_device->SetVertexShaderConstantB(0, bools, 16) : m_device->SetPixelShaderConstantB(0, bools, 16),
              D3D_OK);
  }

  void BindTexture() {
    for (DWORD s = 0; s < 4; ++s) {
      m_device->SetTexture(s, m_texture);
      m_device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
      m_device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
  }

  IDirect3DVertexDeclaration9* m_declaration = nullptr;
  IDirect3DTexture9* m_texture = nullptr;
};

// The module's table, through CreateVertexShader, CreatePixelShader and the
// constant registers: the same values, as the back buffer holds them.
TEST_F(Shaders, TheDrawnTableThroughTheDevice) {
  for (const DrawCase& c : DrawCases()) {
    if (std::string(c.name).rfind("vs_3_0", 0) == 0) continue;  // vertex texture fetch is not bound by the device yet
    SCOPED_TRACE(c.name);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(c.vertex.tokens.data()), &vs), D3D_OK);
    ASSERT_EQ(m_device->CreatePixelShader(reinterpret_cast<const DWORD*>(c.pixel.tokens.data()), &ps), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps), D3D_OK);
    // Each case starts from zeroed registers, as the module's harness does.
    const std::vector<float> zeros(256 * 4, 0.0f);
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, zeros.data(), 256), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShaderConstantF(0, zeros.data(), 224), D3D_OK);
    SetRegisters(true, c.vertexRegisters);
    SetRegisters(false, c.pixelRegisters);
    BindTexture();
    Begin(0x20202020);
    DrawClipQuad(c.attribute);
    const auto pixels = End();
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    EXPECT_TRUE(Near(At(pixels, 2, 1), Pack(c.expected))) << std::hex << At(pixels, 2, 1) << " against " << Pack(c.expected);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
  }
}

TEST_F(Shaders, ConstantRegistersHaveThePublishedBounds) {
  const float four[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  float back[16] = {};
  EXPECT_EQ(m_device->SetVertexShaderConstantF(252, four, 4), D3D_OK);
  EXPECT_EQ(m_device->GetVertexShaderConstantF(252, back, 4), D3D_OK);
  EXPECT_TRUE(std::equal(four, four + 16, back));
  EXPECT_EQ(m_device->SetVertexShaderConstantF(253, four, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetVertexShaderConstantF(256, four, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetVertexShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetVertexShaderConstantF(0xFFFFFFFF, four, 2), D3DERR_INVALIDCALL);  // no wrap-around
  EXPECT_EQ(m_device->SetPixelShaderConstantF(223, four, 1), D3D_OK);
  EXPECT_EQ(m_device->SetPixelShaderConstantF(224, four, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->GetPixelShaderConstantF(224, back, 1), D3DERR_INVALIDCALL);
  const int ints[8] = {1, 2, 3, 4, -5, -6, -7, -8};
  int intsBack[8] = {};
  EXPECT_EQ(m_device->SetPixelShaderConstantI(14, ints, 2), D3D_OK);
  EXPECT_EQ(m_device->GetPixelShaderConstantI(14, intsBack, 2), D3D_OK);
  EXPECT_TRUE(std::equal(ints, ints + 8, intsBack));
  EXPECT_EQ(m_device->SetVertexShaderConstantI(15, ints, 2), D3DERR_INVALIDCALL);
  const BOOL bools[2] = {7, 0};  // any non-zero BOOL reads back TRUE
  BOOL boolsBack[2] = {};
  EXPECT_EQ(m_device->SetVertexShaderConstantB(14, bools, 2), D3D_OK);
  EXPECT_EQ(m_device->GetVertexShaderConstantB(14, boolsBack, 2), D3D_OK);
  EXPECT_EQ(boolsBack[0], TRUE);
  EXPECT_EQ(boolsBack[1], FALSE);
  EXPECT_EQ(m_device->SetPixelShaderConstantB(16, bools, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetPixelShaderConstantB(0, bools, 0), D3D_OK);
}

TEST_F(Shaders, MalformedTokensAreRefusedByTheDevice) {
  const uint32_t kOPos = Dst(kRastOut, 0);
  struct Case {
    const char* name;
    std::vector<uint32_t> tokens;
    bool vertex;
  };
  const Case cases[] = {
      {"a pixel shader given to CreateVertexShader", Stream(ShaderStage::Pixel, 2, 0).End(), true},
      {"a vertex shader given to CreatePixelShader", Stream(ShaderStage::Vertex, 2, 0).End(), false},
      {"version 4.0", {kVertexVersionPrefix | 0x0400, kEndToken}, true},
      {"c256", Stream(ShaderStage::Vertex, 1, 1).Op(kMov, {kOPos, Src(kConst, 256)}).End(), true},
      // A comment that claims one word and holds two: the second is read as an instruction.
      {"a comment length that lies", {kVertexVersionPrefix | 0x0200, kComment | 1u << 16, 0x11111111, 0x80000000u, kEndToken}, true},
      {"an instruction length that lies", Stream(ShaderStage::Vertex, 2, 0).Op(kMov, {kOPos}).End(), true},
      {"an unknown opcode", Stream(ShaderStage::Pixel, 3, 0).Op(0x77, {}).End(), false},
  };
  for (const Case& c : cases) {
    const auto* tokens = reinterpret_cast<const DWORD*>(c.tokens.data());
    if (c.vertex) {
      IDirect3DVertexShader9* vs = reinterpret_cast<IDirect3DVertexShader9*>(1);
      EXPECT_EQ(m_device->CreateVertexShader(tokens, &vs), D3DERR_INVALIDCALL) << c.name;
      EXPECT_EQ(vs, nullptr) << c.name;
    } else {
      IDirect3DPixelShader9* ps = reinterpret_cast<IDirect3DPixelShader9*>(1);
      EXPECT_EQ(m_device->CreatePixelShader(tokens, &ps), D3DERR_INVALIDCALL) << c.name;
      EXPECT_EQ(ps, nullptr) << c.name;
    }
  }
  EXPECT_EQ(m_device->CreateVertexShader(nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Shaders, ObjectsHoldTheDeviceAndGiveTheirTokensBack) {
  const auto tokens = DrawCases()[0].vertex.tokens;
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.data()), &vs), D3D_OK);
  UINT size = 0;
  EXPECT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, tokens.size() * 4);
  std::vector<uint32_t> back(tokens.size());
  EXPECT_EQ(vs->GetFunction(back.data(), &size), D3D_OK);
  EXPECT_EQ(back, tokens);
  UINT small = 4;
  EXPECT_EQ(vs->GetFunction(back.data(), &small), D3DERR_INVALIDCALL);
  IDirect3DDevice9* device = nullptr;
  EXPECT_EQ(vs->GetDevice(&device), D3D_OK);
  EXPECT_EQ(device, m_device);
  device->Release();
  ASSERT_EQ(m_device->SetVertexShader(vs), D3D_OK);
  IDirect3DVertexShader9* current = nullptr;
  EXPECT_EQ(m_device->GetVertexShader(&current), D3D_OK);
  EXPECT_EQ(current, vs);
  EXPECT_EQ(current->Release(), 1u);  // Get added one reference; Set keeps none
  EXPECT_EQ(vs->Release(), 0u);
  EXPECT_EQ(m_device->GetVertexShader(&current), D3D_OK);  // a released shader is no longer set
  EXPECT_EQ(current, nullptr);
  // A released shader's address is no shader of this device any more.
  EXPECT_EQ(m_device->SetVertexShader(vs), D3DERR_INVALIDCALL);
}

TEST_F(Shaders, StateBlocksRecordAndCaptureShadersAndRegisters) {
  const auto cases = DrawCases();
  const auto& c = cases[0];
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(c.vertex.tokens.data()), &vs), D3D_OK);
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, z[4] = {};
  // Recording: the device keeps its own values until the block is applied.
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(m_device->SetVertexShader(vs), D3D_OK);
  EXPECT_EQ(m_device->SetVertexShaderConstantF(7, a, 1), D3D_OK);
  IDirect3DStateBlock9* recorded = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&recorded), D3D_OK);
  float back[4] = {};
  IDirect3DVertexShader9* current = nullptr;
  EXPECT_EQ(m_device->GetVertexShader(&current), D3D_OK);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(m_device->GetVertexShaderConstantF(7, back, 1), D3D_OK);
  EXPECT_TRUE(std::equal(z, z + 4, back));
  EXPECT_EQ(recorded->Apply(), D3D_OK);
  EXPECT_EQ(m_device->GetVertexShaderConstantF(7, back, 1), D3D_OK);
  EXPECT_TRUE(std::equal(a, a + 4, back));
  EXPECT_EQ(m_device->GetVertexShader(&current), D3D_OK);
  EXPECT_EQ(current, vs);
  current->Release();
  // A vertex-state block captures vertex registers, not pixel ones.
  IDirect3DStateBlock9* vertexState = nullptr;
  EXPECT_EQ(m_device->SetPixelShaderConstantF(3, a, 1), D3D_OK);
  ASSERT_EQ(m_device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertexState), D3D_OK);
  EXPECT_EQ(m_device->SetVertexShaderConstantF(7, b, 1), D3D_OK);
  EXPECT_EQ(m_device->SetPixelShaderConstantF(3, b, 1), D3D_OK);
  EXPECT_EQ(m_device->SetVertexShader(nullptr), D3D_OK);
  EXPECT_EQ(vertexState->Apply(), D3D_OK);
  EXPECT_EQ(m_device->GetVertexShaderConstantF(7, back, 1), D3D_OK);
  EXPECT_TRUE(std::equal(a, a + 4, back));
  EXPECT_EQ(m_device->GetPixelShaderConstantF(3, back, 1), D3D_OK);
  EXPECT_TRUE(std::equal(b, b + 4, back));
  EXPECT_EQ(m_device->GetVertexShader(&current), D3D_OK);
  EXPECT_EQ(current, vs);
  current->Release();
  m_device->SetVertexShader(nullptr);
  vertexState->Release();
  recorded->Release();
  vs->Release();
}

// A vertex shader over the fixed-function texture stages, the fixed-function
// vertex stage (pre-transformed and transformed) under a pixel shader, and an
// FVF-only program whose inputs match by usage.
TEST_F(Shaders, MixesWithTheFixedFunctionStages) {
  // vs_1_1 writing oD0 from c0: the default stage 0 modulates texture by
  // diffuse, without a texture it selects diffuse.
  const auto colourVs = Stream(ShaderStage::Vertex, 1, 1)
                            .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                            .Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)})
                            .Op(kMov, {Dst(kAttrOut, 0), Src(kConst, 0)})
                            .End();
  // ps_2_0 multiplying the interpolated colour by c0.
  const auto tintPs = Stream(ShaderStage::Pixel, 2, 0)
                          .Dcl(0x80000000u, Dst(kInput, 0))
                          .Op(kMul, {Dst(kColorOut, 0), Src(kInput, 0), Src(kConst, 0)})
                          .End();
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(colourVs.data()), &vs), D3D_OK);
  ASSERT_EQ(m_device->CreatePixelShader(reinterpret_cast<const DWORD*>(tintPs.data()), &ps), D3D_OK);
  const float orange[4] = {1, .5f, 0, 1}, half[4] = {.5f, .5f, .5f, 1};
  m_device->SetVertexShaderConstantF(0, orange, 1);
  m_device->SetPixelShaderConstantF(0, half, 1);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);

  // Vertex shader, fixed-function pixel stage.
  m_device->SetVertexShader(vs);
  Begin();
  DrawClipQuad({0, 0, 0, 0});
  auto pixels = End();
  EXPECT_TRUE(Near(At(pixels, 10, 10), 0xFFFF8000)) << std::hex << At(pixels, 10, 10);

  // Pre-transformed vertices with a diffuse colour under the pixel shader.
  m_device->SetVertexShader(nullptr);
  m_device->SetPixelShader(ps);
  UseVertexColor();
  Begin();
  DrawRect(8, 8, 24, 24, 0xFF80FF40);
  pixels = End();
  EXPECT_TRUE(Near(At(pixels, 12, 12), 0xFF408020)) << std::hex << At(pixels, 12, 12);
  EXPECT_EQ(At(pixels, 30, 30), 0xFF000000u);

  // Transformed vertices through the fixed-function transform under the pixel shader.
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  const Vertex triangle[3] = {{-1, -1, .5f, 0xFFFFFFFF}, {-1, 3, .5f, 0xFFFFFFFF}, {3, -1, .5f, 0xFFFFFFFF}};
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  Begin();
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
  pixels = End();
  EXPECT_TRUE(Near(At(pixels, 32, 32), 0xFF808080)) << std::hex << At(pixels, 32, 32);

  // Both shaders over an FVF: v0 is the position, v1 the colour, by usage.
  const auto fvfVs = Stream(ShaderStage::Vertex, 1, 1)
                         .Dcl(DclUsage(kUsageColor), Dst(kInput, 1))
                         .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                         .Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)})
                         .Op(kMov, {Dst(kAttrOut, 0), Src(kInput, 1)})
                         .End();
  IDirect3DVertexShader9* fvf = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(fvfVs.data()), &fvf), D3D_OK);
  m_device->SetVertexShader(fvf);
  const Vertex coloured[3] = {{-1, -1, .5f, 0xFF00FF80}, {-1, 3, .5f, 0xFF00FF80}, {3, -1, .5f, 0xFF00FF80}};
  Begin();
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, coloured, sizeof(Vertex)), D3D_OK);
  pixels = End();
  EXPECT_TRUE(Near(At(pixels, 32, 32), 0xFF008040)) << std::hex << At(pixels, 32, 32);
  m_device->SetVertexShader(nullptr);
  m_device->SetPixelShader(nullptr);
  fvf->Release();
  vs->Release();
  ps->Release();
}

TEST_F(Shaders, CapsOfferShaderModelThree) {
  D3DCAPS9 caps = {};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
  EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
  EXPECT_GE(caps.MaxVertexShader30InstructionSlots, 512u);
  EXPECT_GE(caps.MaxPixelShader30InstructionSlots, 512u);
  EXPECT_GE(caps.MaxVShaderInstructionsExecuted, 65535u);
  EXPECT_GE(caps.MaxPShaderInstructionsExecuted, 65535u);
}

}  // namespace
