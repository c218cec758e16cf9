// Swap chains: the implicit one as an object, and an additional swap chain on
// a second window whose presented frame is its own, kept headless and read
// back through its GetFrontBufferData; Reset and device loss.
#include <gtest/gtest.h>
#include <prism_testing/device_hooks.h>

#include "offscreen_fixture.h"
#include "support/headless_device.h"

namespace d3d9_offscreen_tests {
namespace {

using SwapChainTest = OffscreenTest;

TEST_F(SwapChainTest, TheImplicitSwapChainIsTheDevicesOwn) {
  EXPECT_EQ(m_device->GetNumberOfSwapChains(), 1u);
  IDirect3DSwapChain9* chain = nullptr;
  EXPECT_EQ(m_device->GetSwapChain(1, &chain), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->GetSwapChain(0, &chain), D3D_OK);
  D3DPRESENT_PARAMETERS pp{};
  ASSERT_EQ(chain->GetPresentParameters(&pp), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, kWidth);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_A8R8G8B8);
  IDirect3DSurface9* fromChain = nullptr;
  IDirect3DSurface9* fromDevice = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &fromChain), D3D_OK);
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &fromDevice), D3D_OK);
  EXPECT_EQ(fromChain, fromDevice);
  fromChain->Release();
  fromDevice->Release();
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(chain->GetDisplayMode(&mode), D3D_OK);
  EXPECT_GT(mode.Width, 0u);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(chain->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, m_device);
  owner->Release();
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, chain, m_window, 3, 3), 0xFF336699u);
  chain->Release();
}

TEST_F(SwapChainTest, AnAdditionalSwapChainPresentsItsOwnFrameToItsWindow) {
  HWND second = prism_test::CreateTestWindow(120, 100);
  ASSERT_NE(second, nullptr);
  D3DPRESENT_PARAMETERS pp = {};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = 40;
  pp.BackBufferHeight = 30;
  pp.hDeviceWindow = second;
  IDirect3DSwapChain9* chain = nullptr;
  ASSERT_EQ(m_device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
  EXPECT_EQ(pp.BackBufferCount, 1u) << "the completed parameters are handed back";
  EXPECT_EQ(m_device->GetNumberOfSwapChains(), 1u) << "additional chains are not counted";
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  IDirect3DSwapChain9* container = nullptr;
  ASSERT_EQ(back->GetContainer(IID_IDirect3DSwapChain9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, chain);
  container->Release();

  // The device's own frame, then the second window's, drawn into its back buffer.
  IDirect3DSurface9* ownBack = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &ownBack), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
  D3DVIEWPORT9 viewport{};
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 40u);
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  DrawRect(-0.5f, -0.5f, 19.5f, 29.5f, 0xFF00FF00);
  ASSERT_EQ(m_device->EndScene(), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, ownBack), D3D_OK);
  ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, chain, second, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, chain, second, 35, 25), 0xFFFF0000u);
  IDirect3DSwapChain9* own = nullptr;
  ASSERT_EQ(m_device->GetSwapChain(0, &own), D3D_OK);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, own, m_window, 5, 5), 0xFF0000FFu) << "the device's window keeps its frame";
  own->Release();

  // A second frame on the chain: the back buffer it draws into now is the other one.
  ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, chain, second, 5, 5), 0xFFFFFF00u);
  ASSERT_EQ(m_device->SetRenderTarget(0, ownBack), D3D_OK);
  ownBack->Release();

  // Lost with the device; Reset waits for the chain.
  ASSERT_TRUE(prism::test::ForceDeviceLoss(m_device));
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
  ASSERT_TRUE(prism::test::EndDeviceLoss(m_device));
  D3DPRESENT_PARAMETERS devicePP = Params();
  EXPECT_EQ(m_device->Reset(&devicePP), D3DERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(chain->Release(), 0u);
  EXPECT_EQ(m_device->Reset(&devicePP), D3D_OK);

  // Refused: fullscreen, multisampled, no parameters.
  pp.Windowed = FALSE;
  EXPECT_EQ(m_device->CreateAdditionalSwapChain(&pp, &chain), D3DERR_INVALIDCALL);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(m_device->CreateAdditionalSwapChain(nullptr, &chain), D3DERR_INVALIDCALL);
  DestroyWindow(second);
}

}  // namespace
}  // namespace d3d9_offscreen_tests
