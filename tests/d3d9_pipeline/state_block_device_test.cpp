// State blocks made through a real device: they hold the device, answer
// GetDevice, keep Reset from running while they live, and restore state the
// next draw really uses.
#include "draw_test_device.h"

namespace d3d9_pipeline_tests {
namespace {

using DeviceStateBlocks = DrawTest;

TEST_F(DeviceStateBlocks, BlocksHoldTheDeviceAndBlockReset) {
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&block), D3D_OK);
  ASSERT_NE(block, nullptr);

  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(block->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, m_device);
  // The test's reference, the block's and the one GetDevice just gave.
  EXPECT_EQ(owner->Release(), 2u);

  const D3DPRESENT_PARAMETERS pp = Params();
  D3DPRESENT_PARAMETERS again = pp;
  EXPECT_EQ(m_device->Reset(&again), D3DERR_INVALIDCALL);
  EXPECT_EQ(block->Release(), 0u);
  again = pp;
  EXPECT_EQ(m_device->Reset(&again), D3D_OK);
  // Reset brings back the published defaults.
  DWORD cull = 0;
  m_device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD{D3DCULL_CCW});
}

TEST_F(DeviceStateBlocks, AppliedBlockChangesWhatTheNextDrawDoes) {
  UseVertexColor();
  // A block that turns blending on to additive; the caller's state is opaque.
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  IDirect3DStateBlock9* additive = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&additive), D3D_OK);
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  IDirect3DStateBlock9* saved = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&saved), D3D_OK);

  Begin(0xFF000040);
  DrawRect(0, 0, 8, 8, 0xFF400000);  // recording did not turn blending on
  ASSERT_EQ(saved->Capture(), D3D_OK);
  ASSERT_EQ(additive->Apply(), D3D_OK);
  DrawRect(8, 0, 16, 8, 0xFF400000);
  ASSERT_EQ(saved->Apply(), D3D_OK);
  DrawRect(16, 0, 24, 8, 0xFF400000);
  const auto pixels = End();
  EXPECT_EQ(At(pixels, 4, 4), 0xFF400000u);
  EXPECT_EQ(At(pixels, 12, 4), 0xFF400040u);
  EXPECT_EQ(At(pixels, 20, 4), 0xFF400000u);
  additive->Release();
  saved->Release();
}

}  // namespace
}  // namespace d3d9_pipeline_tests
