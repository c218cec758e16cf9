// Instancing: 1,000 cubes from one DrawIndexedPrimitive, the cube's vertices
// in stream 0 (D3DSTREAMSOURCE_INDEXEDDATA | 1000) and each cube's place and
// colour in stream 1 (D3DSTREAMSOURCE_INSTANCEDATA | 1), drawn through an
// effect into a 320 x 200 render target; and the SetStreamSourceFreq rules.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>

#include "offscreen_fixture.h"

namespace d3d9_offscreen_tests {
namespace {

// Each instance: its cell centre in pixels and its colour. The cube spans
// 4 x 4 pixels around the centre (pixel centres on integers, as Direct3D 9 puts them).
const char kInstanced[] = R"(
float2 TargetSize;
struct VS_OUT { float4 pos : POSITION; float4 color : COLOR0; };
VS_OUT VS(float3 local : POSITION, float2 centre : TEXCOORD1, float4 color : COLOR0) {
  VS_OUT o;
  float2 pixel = centre + local.xy * 2;
  o.pos = float4(pixel.x / TargetSize.x * 2 - 1, 1 - pixel.y / TargetSize.y * 2, 0.5 + local.z * 0.25, 1);
  o.color = color;
  return o;
}
float4 PS(float4 color : COLOR0) : COLOR { return color; }
technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); CullMode = None; } }
)";

struct Instance {
  float x, y;
  D3DCOLOR color;
};

using InstancingTest = OffscreenTest;

TEST_F(InstancingTest, AThousandCubesFromOneDraw) {
  constexpr UINT kW = 320, kH = 200, kColumns = 40, kRows = 25, kCount = kColumns * kRows;
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffect(m_device, kInstanced, sizeof kInstanced - 1, nullptr, nullptr, 0, nullptr, &effect,
                             &errors),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  const float size[2] = {static_cast<float>(kW), static_cast<float>(kH)};
  effect->SetFloatArray("TargetSize", size, 2);

  // The cube: eight corners, twelve triangles.
  const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const uint16_t indices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
  IDirect3DVertexBuffer9* cube = nullptr;
  IDirect3DVertexBuffer9* instances = nullptr;
  IDirect3DIndexBuffer9* index = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof corners, 0, 0, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  ASSERT_EQ(m_device->CreateVertexBuffer(kCount * sizeof(Instance), 0, 0, D3DPOOL_MANAGED, &instances, nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &index, nullptr), D3D_OK);
  void* bytes = nullptr;
  ASSERT_EQ(cube->Lock(0, 0, &bytes, 0), D3D_OK);
  std::memcpy(bytes, corners, sizeof corners);
  cube->Unlock();
  ASSERT_EQ(index->Lock(0, 0, &bytes, 0), D3D_OK);
  std::memcpy(bytes, indices, sizeof indices);
  index->Unlock();
  ASSERT_EQ(instances->Lock(0, 0, &bytes, 0), D3D_OK);
  auto* cells = static_cast<Instance*>(bytes);
  for (UINT i = 0; i < kCount; ++i)
    cells[i] = {static_cast<float>((i % kColumns) * 8 + 4), static_cast<float>((i / kColumns) * 8 + 4),
                0xFF000000u | ((i + 1) * 0x010101u * 13 % 0xFFFFFFu) | 0x00800000u};
  instances->Unlock();

  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                        {1, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);

  IDirect3DSurface9* target = RenderTarget(kW, kH, D3DFMT_X8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(m_device->SetRenderTarget(0, target), D3D_OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  m_device->SetVertexDeclaration(declaration);
  m_device->SetStreamSource(0, cube, 0, 12);
  m_device->SetStreamSource(1, instances, 0, sizeof(Instance));
  m_device->SetIndices(index);
  ASSERT_EQ(m_device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | kCount), D3D_OK);
  ASSERT_EQ(m_device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u), D3D_OK);
  UINT setting = 0;
  ASSERT_EQ(m_device->GetStreamSourceFreq(0, &setting), D3D_OK);
  EXPECT_EQ(setting, D3DSTREAMSOURCE_INDEXEDDATA | kCount);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12), D3D_OK);
  effect->EndPass();
  effect->End();
  ASSERT_EQ(m_device->EndScene(), D3D_OK);

  const std::vector<uint32_t> pixels = Read32(target);
  ASSERT_EQ(pixels.size(), kW * kH);
  int wrong = 0, covered = 0;
  for (uint32_t pixel : pixels) covered += (pixel & 0xFFFFFF) != 0;
  for (UINT i = 0; i < kCount; ++i) {
    const UINT x = (i % kColumns) * 8 + 4, y = (i / kColumns) * 8 + 4;
    // Inside the 4 x 4 square its colour; the gap between cells empty.
    wrong += pixels[y * kW + x] != cells[i].color;
    wrong += pixels[(y - 2) * kW + (x - 2)] != cells[i].color;
    wrong += (pixels[(y + 3) * kW + (x + 3)] & 0xFFFFFF) != 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(covered, static_cast<int>(kCount * 16)) << "each cube covers its 4 x 4 pixels, no more";

  // Back to plain drawing: frequency 1.
  ASSERT_EQ(m_device->SetStreamSourceFreq(0, 1), D3D_OK);
  ASSERT_EQ(m_device->SetStreamSourceFreq(1, 1), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  m_device->SetRenderTarget(0, back);
  back->Release();
  m_device->SetVertexDeclaration(nullptr);
  m_device->SetStreamSource(0, nullptr, 0, 0);
  m_device->SetStreamSource(1, nullptr, 0, 0);
  m_device->SetIndices(nullptr);
  declaration->Release();
  target->Release();
  index->Release();
  instances->Release();
  cube->Release();
  effect->Release();
}

TEST_F(InstancingTest, TheRulesOfStreamFrequencies) {
  struct Case {
    UINT stream, setting;
    HRESULT expected;
  };
  const Case cases[] = {
      {0, 1, D3D_OK},
      {0, D3DSTREAMSOURCE_INDEXEDDATA | 5u, D3D_OK},
      {1, D3DSTREAMSOURCE_INSTANCEDATA | 2u, D3D_OK},
      {0, 0, D3DERR_INVALIDCALL},
      {0, 3, D3DERR_INVALIDCALL},  // a divider without a kind
      {0, D3DSTREAMSOURCE_INSTANCEDATA | 1u, D3DERR_INVALIDCALL},  // stream 0 holds the geometry
      {1, D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA | 1u, D3DERR_INVALIDCALL},
      {1, D3DSTREAMSOURCE_INDEXEDDATA, D3DERR_INVALIDCALL},  // no count
      {16, 1, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_device->SetStreamSourceFreq(c.stream, c.setting), c.expected) << c.stream << " " << c.setting;
  EXPECT_EQ(m_device->GetStreamSourceFreq(0, nullptr), D3DERR_INVALIDCALL);
  m_device->SetStreamSourceFreq(0, 1);
  m_device->SetStreamSourceFreq(1, 1);
}

}  // namespace
}  // namespace d3d9_offscreen_tests
