// Device state without GL: published defaults, Set/Get validation, and state
// blocks recording, capturing and applying exactly their settings.
#include "d3d9/pipeline.h"

#include <gtest/gtest.h>

namespace prism::d3d9 {
namespace {

class PipelineState : public ::testing::Test {
 protected:
  void SetUp() override { pipeline.ResetState(640, 480, true); }

  DWORD Render(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(pipeline.GetRenderState(state, &value), D3D_OK);
    return value;
  }
  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(pipeline.GetTextureStageState(stage, type, &value), D3D_OK);
    return value;
  }
  DWORD Sampler(DWORD sampler, D3DSAMPLERSTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(pipeline.GetSamplerState(sampler, type, &value), D3D_OK);
    return value;
  }
  IDirect3DStateBlock9* Record(void (*issue)(Pipeline&)) {
    EXPECT_EQ(pipeline.BeginStateBlock(), D3D_OK);
    issue(pipeline);
    IDirect3DStateBlock9* block = nullptr;
    EXPECT_EQ(pipeline.EndStateBlock(&block), D3D_OK);
    return block;
  }

  Pipeline pipeline;
};

TEST_F(PipelineState, PublishedDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // with an automatic depth buffer
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_POINTSIZE, 0x3F800000},  // 1.0f
      {D3DRS_FOGEND, 0x3F800000},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.state), c.value) << "render state " << c.state;

  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), DWORD{D3DTOP_SELECTARG1});
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), DWORD{D3DTA_TEXTURE});
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG2), DWORD{D3DTA_CURRENT});
  EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), 3u);
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), DWORD{D3DTADDRESS_WRAP});
  EXPECT_EQ(Sampler(15, D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), DWORD{D3DTEXF_NONE});
  EXPECT_EQ(Sampler(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_POINT});

  D3DVIEWPORT9 viewport = {};
  ASSERT_EQ(pipeline.GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Width, 640u);
  EXPECT_EQ(viewport.Height, 480u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  D3DMATRIX world = {};
  ASSERT_EQ(pipeline.GetTransform(D3DTS_WORLD, &world), D3D_OK);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._12, 0.0f);
  EXPECT_EQ(world._44, 1.0f);

  Pipeline noDepth;
  noDepth.ResetState(8, 8, false);
  DWORD z = 1;
  noDepth.GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, DWORD{D3DZB_FALSE});
}

TEST_F(PipelineState, BadArgumentsAreInvalidCalls) {
  DWORD value;
  D3DMATRIX matrix = {};
  EXPECT_EQ(pipeline.SetRenderState(static_cast<D3DRENDERSTATETYPE>(4000), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(99), &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(99), &matrix), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetViewport(nullptr), D3DERR_INVALIDCALL);
  const D3DVIEWPORT9 empty = {0, 0, 0, 10, 0.0f, 1.0f};
  EXPECT_EQ(pipeline.SetViewport(&empty), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetTexture(16, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetLight(8, nullptr), D3DERR_INVALIDCALL);
  D3DLIGHT9 light = {};
  EXPECT_EQ(pipeline.GetLight(0, &light), D3DERR_INVALIDCALL);  // never set
  EXPECT_EQ(pipeline.SetClipPlane(6, nullptr), D3DERR_INVALIDCALL);
  const RECT inverted = {10, 10, 5, 20};
  EXPECT_EQ(pipeline.SetScissorRect(&inverted), D3DERR_INVALIDCALL);
  // Only null shaders exist in this layer; a non-null one is refused unread.
  auto* shader = reinterpret_cast<IDirect3DVertexShader9*>(&matrix);
  EXPECT_EQ(pipeline.SetVertexShader(shader), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.SetVertexShader(nullptr), D3D_OK);
  EXPECT_EQ(pipeline.SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(&matrix)), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.EndStateBlock(nullptr), D3DERR_INVALIDCALL);
  // Drawing before InitGL fails instead of touching GL.
  EXPECT_EQ(pipeline.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20), D3DERR_INVALIDCALL);
}

TEST_F(PipelineState, MultiplyTransformPostMultipliesTheCurrentMatrix) {
  D3DMATRIX scale = {}, translate = {};
  scale._11 = 2.0f, scale._22 = 2.0f, scale._33 = 2.0f, scale._44 = 1.0f;
  translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
  translate._41 = 5.0f;
  pipeline.SetTransform(D3DTS_WORLD, &scale);
  pipeline.MultiplyTransform(D3DTS_WORLD, &translate);
  D3DMATRIX result = {};
  pipeline.GetTransform(D3DTS_WORLD, &result);
  // scale then translate (row vectors): the translation stays 5, not 10.
  EXPECT_EQ(result._11, 2.0f);
  EXPECT_EQ(result._41, 5.0f);
}

void IssueTextState(Pipeline& p) {
  p.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  p.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  p.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  p.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
}

TEST_F(PipelineState, RecordingKeepsTheDeviceStateAndRecordsOnlyWhatWasIssued) {
  pipeline.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DStateBlock9* block = Record(IssueTextState);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(pipeline.HasLiveStateBlocks());
  // Recorded settings are not applied while recording.
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ONE});

  // Settings the block did not record survive its Apply.
  pipeline.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  pipeline.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  pipeline.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  pipeline.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_EQ(block->Apply(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(Render(D3DRS_ZFUNC), DWORD{D3DCMP_ALWAYS});
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});

  EXPECT_EQ(block->Release(), 0u);
  EXPECT_FALSE(pipeline.HasLiveStateBlocks());
}

// The text drawer's pattern: one block saves the caller's values of the
// settings, another sets its own, and the first restores the caller's.
TEST_F(PipelineState, CaptureThenApplyRestoresTheCallersState) {
  IDirect3DStateBlock9* prior = Record(IssueTextState);
  IDirect3DStateBlock9* text = Record(IssueTextState);
  ASSERT_TRUE(prior && text);

  pipeline.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  pipeline.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  pipeline.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  pipeline.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

  ASSERT_EQ(prior->Capture(), D3D_OK);
  ASSERT_EQ(text->Apply(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  // Drawing may change a recorded setting (bilinear text).
  pipeline.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  ASSERT_EQ(prior->Apply(), D3D_OK);

  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_DESTCOLOR});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE2X});
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_LINEAR});
  prior->Release();
  text->Release();
}

TEST_F(PipelineState, RecordingRulesAndCreatedBlocks) {
  ASSERT_EQ(pipeline.BeginStateBlock(), D3D_OK);
  EXPECT_EQ(pipeline.BeginStateBlock(), D3DERR_INVALIDCALL);
  IDirect3DStateBlock9* created = reinterpret_cast<IDirect3DStateBlock9*>(1);
  EXPECT_EQ(pipeline.CreateStateBlock(D3DSBT_ALL, &created), D3DERR_INVALIDCALL);
  EXPECT_EQ(created, nullptr);
  IDirect3DStateBlock9* empty = nullptr;
  ASSERT_EQ(pipeline.EndStateBlock(&empty), D3D_OK);
  IDirect3DStateBlock9* none = reinterpret_cast<IDirect3DStateBlock9*>(1);
  EXPECT_EQ(pipeline.EndStateBlock(&none), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(pipeline.CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(7), &created), D3DERR_INVALIDCALL);

  // CreateStateBlock captures the current values of its set at once.
  pipeline.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);      // a vertex state
  pipeline.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);   // a pixel state
  IDirect3DStateBlock9 *all = nullptr, *pixel = nullptr, *vertex = nullptr;
  ASSERT_EQ(pipeline.CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  ASSERT_EQ(pipeline.CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(pipeline.CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
  pipeline.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  pipeline.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);

  pixel->Apply();
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ZERO});
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});
  vertex->Apply();
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_CW});

  pipeline.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  pipeline.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  D3DVIEWPORT9 small = {1, 2, 3, 4, 0.0f, 1.0f};
  pipeline.SetViewport(&small);
  all->Apply();
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_CW});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ZERO});
  D3DVIEWPORT9 viewport = {};
  pipeline.GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 640u);

  for (IDirect3DStateBlock9* block : {empty, all, pixel, vertex}) block->Release();
  EXPECT_FALSE(pipeline.HasLiveStateBlocks());
}

TEST_F(PipelineState, DestroyedObjectsAreUnboundFromTheDeviceAndFromBlocks) {
  auto* texture = reinterpret_cast<IDirect3DBaseTexture9*>(0x1000);
  auto* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(0x2000);
  ASSERT_EQ(pipeline.BeginStateBlock(), D3D_OK);
  pipeline.SetTexture(2, texture);
  IDirect3DStateBlock9* block = nullptr;
  pipeline.EndStateBlock(&block);
  pipeline.SetStreamSource(0, buffer, 0, 20);

  pipeline.ForgetObject(reinterpret_cast<IUnknown*>(texture));
  pipeline.ForgetObject(reinterpret_cast<IUnknown*>(buffer));
  block->Apply();
  IDirect3DBaseTexture9* bound = texture;
  ASSERT_EQ(pipeline.GetTexture(2, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  IDirect3DVertexBuffer9* stream = buffer;
  UINT offset = 1, stride = 1;
  ASSERT_EQ(pipeline.GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  block->Release();
}

TEST_F(PipelineState, ResetRestoresDefaults) {
  pipeline.SetRenderState(D3DRS_LIGHTING, FALSE);
  pipeline.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  pipeline.ResetState(320, 200, false);
  EXPECT_EQ(Render(D3DRS_LIGHTING), DWORD{TRUE});
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
  RECT scissor = {};
  pipeline.GetScissorRect(&scissor);
  EXPECT_EQ(scissor.right, 320);
  EXPECT_EQ(scissor.bottom, 200);
}

}  // namespace
}  // namespace prism::d3d9
