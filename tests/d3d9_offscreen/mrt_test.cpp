// Multiple render targets: one draw of an effect whose pixel shader writes
// COLOR0-COLOR3 fills four targets of different formats, each under its own
// D3DRS_COLORWRITEENABLEn mask; the caps say so.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>

#include "offscreen_fixture.h"

namespace d3d9_offscreen_tests {
namespace {

const char kFourColours[] = R"(
struct PS_OUT {
  float4 c0 : COLOR0;
  float4 c1 : COLOR1;
  float4 c2 : COLOR2;
  float4 c3 : COLOR3;
};
float4 VS(float3 pos : POSITION) : POSITION { return float4(pos, 1); }
PS_OUT PS() {
  PS_OUT o;
  o.c0 = float4(1, 0, 0, 1);
  o.c1 = float4(0, 1, 0, 1);
  o.c2 = float4(0, 0, 1, 1);
  o.c3 = float4(2.5, -1, 0.25, 1);
  return o;
}
technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
)";

using MultipleTargetTest = OffscreenTest;

TEST_F(MultipleTargetTest, OneDrawWritesFourTargets) {
  D3DCAPS9 caps{};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  ASSERT_EQ(caps.NumSimultaneousRTs, 4u);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_INDEPENDENTWRITEMASKS);

  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffect(m_device, kFourColours, sizeof kFourColours - 1, nullptr, nullptr, 0, nullptr, &effect,
                             &errors),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  IDirect3DSurface9* targets[4] = {RenderTarget(16, 16, D3DFMT_A8R8G8B8), RenderTarget(16, 16, D3DFMT_X8R8G8B8),
                                   RenderTarget(16, 16, D3DFMT_A8R8G8B8),
                                   RenderTarget(16, 16, D3DFMT_A16B16G16R16F)};
  for (DWORD i = 0; i < 4; ++i) {
    ASSERT_NE(targets[i], nullptr);
    ASSERT_EQ(m_device->SetRenderTarget(i, targets[i]), D3D_OK);
  }
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  // A clear reaches every target.
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0), D3D_OK);
  // Target 2 takes only its red channel, which the shader leaves at 0.
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE2, D3DCOLORWRITEENABLE_RED);
  m_device->SetFVF(D3DFVF_XYZ);
  const float quad[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
  effect->EndPass();
  effect->End();
  ASSERT_EQ(m_device->EndScene(), D3D_OK);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE2, 0xF);

  EXPECT_EQ(Read32(targets[0])[5 * 16 + 5], 0xFFFF0000u);
  EXPECT_EQ(Read32(targets[1])[5 * 16 + 5] & 0x00FFFFFFu, 0x0000FF00u);
  EXPECT_EQ(Read32(targets[2])[5 * 16 + 5], 0xFF008080u) << "only red written (0), the rest kept from the clear";
  const std::vector<float> floats = ReadFloats(targets[3]);
  ASSERT_EQ(floats.size(), 16u * 16u * 4u);
  EXPECT_FLOAT_EQ(floats[(5 * 16 + 5) * 4 + 0], 2.5f);
  EXPECT_FLOAT_EQ(floats[(5 * 16 + 5) * 4 + 1], -1.0f);
  EXPECT_FLOAT_EQ(floats[(5 * 16 + 5) * 4 + 2], 0.25f);

  // Targets 1-3 of another size cannot be drawn with.
  IDirect3DSurface9* other = RenderTarget(8, 8);
  ASSERT_EQ(m_device->SetRenderTarget(3, other), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  for (DWORD i = 1; i < 4; ++i) ASSERT_EQ(m_device->SetRenderTarget(i, nullptr), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  other->Release();
  for (IDirect3DSurface9* target : targets) target->Release();
  effect->Release();
}

}  // namespace
}  // namespace d3d9_offscreen_tests
