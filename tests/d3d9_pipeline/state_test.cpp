// Device state through the published API: published defaults, Set/Get
// validation, and state blocks recording, capturing and applying exactly
// their settings.
#include <d3d9.h>
#include <gtest/gtest.h>

#include "support/headless_device.h"

namespace {

// A headless device of its own: its window, a back buffer of the given size,
// with or without an automatic depth buffer.
class HeadlessDevice {
 public:
  // A constructor cannot use gtest's fatal assertions, so any failure just leaves m_device null
  // for the caller to check through Device().
  HeadlessDevice(UINT width, UINT height, bool autoDepthStencil) {
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    m_window = prism_test::CreateTestWindow(200, 200);
    if (!m_d3d || !m_window) return;
    D3DPRESENT_PARAMETERS pp = prism_test::WindowedParams(m_window, width, height, D3DFMT_X8R8G8B8, autoDepthStencil);
    if (FAILED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &pp, &m_device)))
      m_device = nullptr;
  }
  // Runs after the test body, so every state block must be released by then: each holds a
  // reference that would make this count nonzero.
  ~HeadlessDevice() {
    if (m_device) {
      EXPECT_EQ(m_device->Release(), 0u) << "a test leaked a reference on the device";
    }
    if (m_d3d) m_d3d->Release();
    if (m_window) DestroyWindow(m_window);
  }
  // The object owns its interfaces and window; a copy would release and destroy them a second
  // time.
  HeadlessDevice(const HeadlessDevice&) = delete;
  HeadlessDevice& operator=(const HeadlessDevice&) = delete;

  IDirect3DDevice9* Device() const { return m_device; }
  HWND Window() const { return m_window; }

 private:
  IDirect3D9* m_d3d = nullptr;
  HWND m_window = nullptr;
  IDirect3DDevice9* m_device = nullptr;
};

// References on the device besides the test's own: one per live state block.
ULONG ExtraReferences(IDirect3DDevice9* device) {
  // Release returns the count that remains, so the added reference cancels out. With one live
  // block the count goes 2, 3, 2, and taking off the test's own leaves 1.
  device->AddRef();
  return device->Release() - 1;
}

// Each test gets a fresh 640 x 480 device with an automatic depth buffer, so state set by one test
// cannot reach another. The small getters below check the call and return the value, so that
// expectations fit on one line.
class PipelineState : public ::testing::Test {
 protected:
  // The device is made by the member initialisers, before this runs; a null one stops here, before
  // the body can use it.
  void SetUp() override { ASSERT_NE(m_device, nullptr); }

  DWORD Render(D3DRENDERSTATETYPE state) {
    // The odd starting value exposes a getter that reports success without writing its result.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(m_device->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(m_device->GetTextureStageState(stage, type, &value), D3D_OK);
    return value;
  }
  DWORD Sampler(DWORD sampler, D3DSAMPLERSTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(m_device->GetSamplerState(sampler, type, &value), D3D_OK);
    return value;
  }
  // Runs issue between BeginStateBlock and EndStateBlock, so the calls it makes choose which
  // settings the block holds. The caller owns the block, and gets null if recording failed.
  IDirect3DStateBlock9* Record(void (*issue)(IDirect3DDevice9*)) {
    EXPECT_EQ(m_device->BeginStateBlock(), D3D_OK);
    issue(m_device);
    IDirect3DStateBlock9* block = nullptr;
    EXPECT_EQ(m_device->EndStateBlock(&block), D3D_OK);
    return block;
  }

  // m_owner must stay declared before m_device, since members are initialised in that order and
  // m_device is read from it. m_device is a borrowed pointer; only m_owner releases it.
  HeadlessDevice m_owner{640, 480, true};
  IDirect3DDevice9* m_device = m_owner.Device();
};

TEST_F(PipelineState, PublishedDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // These are read before the test sets anything, so they show what device creation itself put in
  // place. Float states are compared by their bits, as render states are passed as DWORDs.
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

  // Stage 0 modulates and stage 1 is disabled, so by default the texture cascade ends after one
  // stage.
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), DWORD{D3DTOP_SELECTARG1});
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), DWORD{D3DTA_TEXTURE});
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG2), DWORD{D3DTA_CURRENT});
  // Each stage defaults to the coordinate set of its own number; stage 3 is asked because stage 0
  // could not tell that from a plain zero.
  EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), 3u);
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), DWORD{D3DTADDRESS_WRAP});
  EXPECT_EQ(Sampler(15, D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), DWORD{D3DTEXF_NONE});
  // Vertex texture samplers are numbered apart from the pixel samplers 0 to 15, so this checks
  // that the separate range is accepted too.
  EXPECT_EQ(Sampler(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_POINT});

  D3DVIEWPORT9 viewport = {};
  ASSERT_EQ(m_device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Width, 640u);
  EXPECT_EQ(viewport.Height, 480u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  D3DMATRIX world = {};
  ASSERT_EQ(m_device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._12, 0.0f);
  EXPECT_EQ(world._44, 1.0f);

  // The default of ZENABLE depends on the automatic depth buffer, so a second device without one
  // is needed. z starts at 1, which is D3DZB_TRUE, so a getter that writes nothing fails the
  // check.
  HeadlessDevice noDepth(8, 8, false);
  ASSERT_NE(noDepth.Device(), nullptr);
  DWORD z = 1;
  noDepth.Device()->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, DWORD{D3DZB_FALSE});
}

TEST_F(PipelineState, BadArgumentsAreInvalidCalls) {
  DWORD value;
  D3DMATRIX matrix = {};
  EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(4000), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
  // Sampler 16 and stage 8 are each the first index past the valid range, 0 to 15 and 0 to 7, so
  // an off-by-one bound would show.
  EXPECT_EQ(m_device->SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(99), &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(99), &matrix), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetViewport(nullptr), D3DERR_INVALIDCALL);
  // Only the width is zero; the height of 10 and the depth range are valid, so the empty width
  // alone must cause the refusal.
  const D3DVIEWPORT9 empty = {0, 0, 0, 10, 0.0f, 1.0f};
  EXPECT_EQ(m_device->SetViewport(&empty), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetLight(8, nullptr), D3DERR_INVALIDCALL);
  D3DLIGHT9 light = {};
  EXPECT_EQ(m_device->GetLight(0, &light), D3DERR_INVALIDCALL);  // never set
  EXPECT_EQ(m_device->SetClipPlane(6, nullptr), D3DERR_INVALIDCALL);
  // The left edge, 10, lies past the right edge, 5, while top and bottom are in order, so one
  // inverted axis is enough to be refused.
  const RECT inverted = {10, 10, 5, 20};
  EXPECT_EQ(m_device->SetScissorRect(&inverted), D3DERR_INVALIDCALL);
  // A pointer that is no shader of this device is refused unread.
  auto* shader = reinterpret_cast<IDirect3DVertexShader9*>(&matrix);
  EXPECT_EQ(m_device->SetVertexShader(shader), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetVertexShader(nullptr), D3D_OK);
  EXPECT_EQ(m_device->SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(&matrix)), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndStateBlock(nullptr), D3DERR_INVALIDCALL);
  // Drawing with no vertices to draw fails instead of reading nothing.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  // The stride of 20 and the count of one triangle are plausible, leaving the null vertex pointer
  // as the reason to fail.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20), D3DERR_INVALIDCALL);
}

TEST_F(PipelineState, MultiplyTransformPostMultipliesTheCurrentMatrix) {
  D3DMATRIX scale = {}, translate = {};
  // The product is scale x translate: the last row of scale, (0, 0, 0, 1), picks out the
  // translation row, giving _41 = 5. The other order would scale it to 5 x 2 = 10. _11 is 2 either
  // way, so only _41 tells the order.
  scale._11 = 2.0f, scale._22 = 2.0f, scale._33 = 2.0f, scale._44 = 1.0f;
  translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
  translate._41 = 5.0f;
  m_device->SetTransform(D3DTS_WORLD, &scale);
  m_device->MultiplyTransform(D3DTS_WORLD, &translate);
  D3DMATRIX result = {};
  m_device->GetTransform(D3DTS_WORLD, &result);
  // scale then translate (row vectors): the translation stays 5, not 10.
  EXPECT_EQ(result._11, 2.0f);
  EXPECT_EQ(result._41, 5.0f);
}

// Touches render, texture stage and sampler state, so one block covers all three kinds. It has the
// signature Record takes, and the tests below rely on exactly these four settings.
void IssueTextState(IDirect3DDevice9* p) {
  p->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  p->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  p->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  p->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
}

TEST_F(PipelineState, RecordingKeepsTheDeviceStateAndRecordsOnlyWhatWasIssued) {
  // Set before recording and never recorded, so it must still read NONE after the block is
  // applied.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DStateBlock9* block = Record(IssueTextState);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ExtraReferences(m_device), 1u) << "the live block holds the device";
  // Recorded settings are not applied while recording.
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ONE});

  // Settings the block did not record survive its Apply.
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  // The recorded values for this operation and for MINFILTER equal the defaults, so both are moved
  // away first; otherwise the checks after Apply would pass even if it did nothing.
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  // MAGFILTER belongs to the same sampler as the recorded MINFILTER but was not recorded. It must
  // stay LINEAR, which shows that blocks work per setting and not per sampler.
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_EQ(block->Apply(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(Render(D3DRS_ZFUNC), DWORD{D3DCMP_ALWAYS});
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});

  // A result of 0 means the block is gone, so the next check can expect its hold on the device to
  // be gone as well.
  EXPECT_EQ(block->Release(), 0u);
  EXPECT_EQ(ExtraReferences(m_device), 0u) << "released blocks let the device go";
}

// The text drawer's pattern: one block saves the caller's values of the
// settings, another sets its own, and the first restores the caller's.
TEST_F(PipelineState, CaptureThenApplyRestoresTheCallersState) {
  // Both blocks start with the same settings and values. For prior only the list of settings
  // matters, since Capture replaces the values.
  IDirect3DStateBlock9* prior = Record(IssueTextState);
  IDirect3DStateBlock9* text = Record(IssueTextState);
  ASSERT_TRUE(prior && text);

  // All four values differ from the ones IssueTextState records, so a setting that is not restored
  // cannot go unnoticed.
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

  // Capture has to come before the other block's Apply; the other way round, prior would save the
  // text values and restore those.
  ASSERT_EQ(prior->Capture(), D3D_OK);
  ASSERT_EQ(text->Apply(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  // Drawing may change a recorded setting (bilinear text).
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  // The values come from the Capture, not from the moment of Apply, so MINFILTER returns to LINEAR
  // and not to the ANISOTROPIC set in between.
  ASSERT_EQ(prior->Apply(), D3D_OK);

  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_DESTCOLOR});
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE2X});
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_LINEAR});
  prior->Release();
  text->Release();
}

TEST_F(PipelineState, RecordingRulesAndCreatedBlocks) {
  // Recordings do not nest. The refused second call leaves the first recording open, as the
  // successful EndStateBlock further down shows.
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(m_device->BeginStateBlock(), D3DERR_INVALIDCALL);
  // The pointer starts as a non-null dummy, so reading null afterwards proves that the failing
  // call cleared it. The same is done for none below.
  IDirect3DStateBlock9* created = reinterpret_cast<IDirect3DStateBlock9*>(1);
  EXPECT_EQ(m_device->CreateStateBlock(D3DSBT_ALL, &created), D3DERR_INVALIDCALL);
  EXPECT_EQ(created, nullptr);
  // Nothing is issued during this recording, yet ending it still yields a real block that has to
  // be released like any other.
  IDirect3DStateBlock9* empty = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&empty), D3D_OK);
  IDirect3DStateBlock9* none = reinterpret_cast<IDirect3DStateBlock9*>(1);
  EXPECT_EQ(m_device->EndStateBlock(&none), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
  // With the recording closed, only the type can be at fault here: 7 is not one of the D3DSBT
  // values.
  EXPECT_EQ(m_device->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(7), &created), D3DERR_INVALIDCALL);

  // CreateStateBlock captures the current values of its set at once.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);      // a vertex state
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);   // a pixel state
  IDirect3DStateBlock9 *all = nullptr, *pixel = nullptr, *vertex = nullptr;
  ASSERT_EQ(m_device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  ASSERT_EQ(m_device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(m_device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
  // Both settings are moved off the captured values, CW and ZERO, so that each Apply has something
  // visible to restore.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);

  // The pixel block goes first and must bring back SRCBLEND alone; CULLMODE stays NONE until the
  // vertex block is applied.
  pixel->Apply();
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ZERO});
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});
  vertex->Apply();
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_CW});

  // The two applies above restored both values, so they are changed again; without this the checks
  // on the full block would prove nothing.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  // The viewport is not a render state. The full block captured it at 640 wide, so applying it
  // must undo this 3 x 4 one.
  D3DVIEWPORT9 small = {1, 2, 3, 4, 0.0f, 1.0f};
  m_device->SetViewport(&small);
  all->Apply();
  EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD{D3DCULL_CW});
  EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD{D3DBLEND_ZERO});
  D3DVIEWPORT9 viewport = {};
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 640u);

  // The empty block was never applied but holds the device like the others, so all four must go
  // before the count can reach 0.
  for (IDirect3DStateBlock9* block : {empty, all, pixel, vertex}) block->Release();
  EXPECT_EQ(ExtraReferences(m_device), 0u) << "released blocks let the device go";
}

// Covers two paths: the texture is known only to a recorded block, while the buffer is bound
// straight to the device.
TEST_F(PipelineState, DestroyedObjectsAreUnboundFromTheDeviceAndFromBlocks) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(60, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  // Issued while recording, so this goes into the block and does not bind the texture on the
  // device.
  m_device->SetTexture(2, texture);
  IDirect3DStateBlock9* block = nullptr;
  m_device->EndStateBlock(&block);
  m_device->SetStreamSource(0, buffer, 0, 20);

  // The bindings hold no reference: the last Release destroys the objects.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(buffer->Release(), 0u);
  // The texture is already destroyed here. Apply must bind null at stage 2, not the stale pointer
  // it recorded.
  block->Apply();
  // Dummy non-null pointers, here and for the stream, make sure that a null result was written by
  // the getter.
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(0x1000);
  ASSERT_EQ(m_device->GetTexture(2, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(0x2000);
  UINT offset = 1, stride = 1;
  ASSERT_EQ(m_device->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  block->Release();
}

TEST_F(PipelineState, ResetRestoresDefaults) {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  // The new size and the missing depth buffer differ from the fixture's device, so values left
  // from the old setup can be told from new ones. Reset is refused while a state block lives, so
  // this test makes none.
  D3DPRESENT_PARAMETERS pp = prism_test::WindowedParams(m_owner.Window(), 320, 200, D3DFMT_X8R8G8B8, false);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  EXPECT_EQ(Render(D3DRS_LIGHTING), DWORD{TRUE});
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
  RECT scissor = {};
  m_device->GetScissorRect(&scissor);
  // The scissor rectangle follows the new back buffer, 320 x 200; the old 640 x 480 must not
  // survive.
  EXPECT_EQ(scissor.right, 320);
  EXPECT_EQ(scissor.bottom, 200);
}

}  // namespace
