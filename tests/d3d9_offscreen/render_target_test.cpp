// Drawing off screen: render-target textures sampled on the back buffer,
// render targets and depth-stencil surfaces of their own, the published
// rules of SetRenderTarget and SetDepthStencilSurface, and Reset with
// default-pool targets alive.
#include <gtest/gtest.h>
#include <prism_testing/device_hooks.h>

#include "offscreen_fixture.h"

namespace d3d9_offscreen_tests {
namespace {

using RenderTargetTest = OffscreenTest;

TEST_F(RenderTargetTest, ATextureDrawnIntoIsSampledOnTheBackBuffer) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* level = TargetTextureLevel(32, 32, D3DFMT_A8R8G8B8, &texture);
  ASSERT_NE(level, nullptr);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);

  // Into the texture: red, with a green square in its top-left quarter.
  ASSERT_EQ(m_device->SetRenderTarget(0, level), D3D_OK);
  D3DVIEWPORT9 viewport{};
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 32u) << "render target 0 sets the viewport to its size";
  EXPECT_EQ(viewport.Height, 32u);
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  DrawRect(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00);
  ASSERT_EQ(m_device->EndScene(), D3D_OK);

  // Onto the back buffer, stretched over all of it.
  ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kWidth);
  UseTextureOnly();
  ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
  Begin(0xFF0000FF);
  DrawTexturedRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f);
  const std::vector<uint32_t> pixels = End();
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  EXPECT_EQ(At(pixels, 5, 5), 0xFF00FF00u) << "top left";
  EXPECT_EQ(At(pixels, 40, 5), 0xFFFF0000u) << "top right";
  EXPECT_EQ(At(pixels, 5, 40), 0xFFFF0000u) << "bottom left";
  EXPECT_EQ(At(pixels, 60, 60), 0xFFFF0000u) << "bottom right";
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFF00FF00), 32 * 32);

  m_device->SetTexture(0, nullptr);
  back->Release();
  level->Release();
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(RenderTargetTest, ADepthOnlyPassThenNoDepthBuffer) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(m_device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                                nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(depth), D3D_OK);
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  Begin();
  // Depth only over the left half, then red everywhere behind it.
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  DrawRect(-0.5f, -0.5f, 31.5f, kHeight - 0.5f, 0xFFFFFFFF, 0.2f);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  DrawRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFFFF0000, 0.5f);
  std::vector<uint32_t> pixels = End();
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  EXPECT_EQ(At(pixels, 10, 10), 0xFF000000u) << "hidden by the depth-only pass";
  EXPECT_EQ(At(pixels, 50, 10), 0xFFFF0000u);
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFFFF0000), 32 * 64);

  // Without a depth buffer nothing is depth-tested, and depth cannot be cleared.
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  IDirect3DSurface9* none = depth;
  EXPECT_EQ(m_device->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  DrawRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF0000FF, 0.9f);
  pixels = End();
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFF0000FF), static_cast<int>(kWidth * kHeight));

  // Back to the surface: its depth is still there (0.2 left, 0.5 right).
  ASSERT_EQ(m_device->SetDepthStencilSurface(depth), D3D_OK);
  IDirect3DSurface9* got = nullptr;
  ASSERT_EQ(m_device->GetDepthStencilSurface(&got), D3D_OK);
  EXPECT_EQ(got, depth);
  got->Release();
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  DrawRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF00FF00, 0.4f);
  pixels = End();
  EXPECT_EQ(At(pixels, 10, 10), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 50, 10), 0xFF00FF00u);
  EXPECT_EQ(depth->Release(), 0u);
}

TEST_F(RenderTargetTest, PublishedRulesOfTargetsAndDepthBuffers) {
  IDirect3DSurface9* target = RenderTarget(32, 32);
  IDirect3DSurface9* bigTarget = RenderTarget(128, 128);
  IDirect3DSurface9* smallDepth = nullptr;
  ASSERT_EQ(m_device->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &smallDepth,
                                                nullptr),
            D3D_OK);
  IDirect3DTexture9* plainTexture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainTexture, nullptr), D3D_OK);
  IDirect3DSurface9* plainLevel = nullptr;
  ASSERT_EQ(plainTexture->GetSurfaceLevel(0, &plainLevel), D3D_OK);
  ASSERT_TRUE(target && bigTarget);

  EXPECT_EQ(m_device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL) << "render target 0 is never null";
  EXPECT_EQ(m_device->SetRenderTarget(4, target), D3DERR_INVALIDCALL) << "four targets at most";
  EXPECT_EQ(m_device->SetRenderTarget(0, plainLevel), D3DERR_INVALIDCALL) << "not a render target";
  EXPECT_EQ(m_device->SetRenderTarget(0, smallDepth), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetDepthStencilSurface(target), D3DERR_INVALIDCALL) << "not a depth-stencil surface";
  EXPECT_EQ(m_device->SetDepthStencilSurface(smallDepth), D3DERR_INVALIDCALL) << "smaller than the 64 x 64 target";
  IDirect3DSurface9* got = target;
  EXPECT_EQ(m_device->GetRenderTarget(1, &got), D3DERR_NOTFOUND);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(m_device->GetRenderTarget(4, &got), D3DERR_INVALIDCALL);

  // Setting render target 0 resets the viewport and the scissor rectangle to the target.
  const D3DVIEWPORT9 small = {2, 3, 10, 10, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&small), D3D_OK);
  const RECT scissor = {1, 1, 5, 5};
  ASSERT_EQ(m_device->SetScissorRect(&scissor), D3D_OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, target), D3D_OK);
  D3DVIEWPORT9 viewport{};
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Y, 0u);
  EXPECT_EQ(viewport.Width, 32u);
  EXPECT_EQ(viewport.Height, 32u);
  RECT rect{};
  m_device->GetScissorRect(&rect);
  EXPECT_EQ(rect.right, 32);
  EXPECT_EQ(rect.bottom, 32);
  const D3DVIEWPORT9 outside = {0, 0, 33, 32, 0.0f, 1.0f};
  EXPECT_EQ(m_device->SetViewport(&outside), D3DERR_INVALIDCALL) << "the viewport lies in render target 0";
  // The 32 x 32 target takes the 32 x 32 depth buffer; the 128 x 128 one
  // cannot draw or clear depth with it.
  ASSERT_EQ(m_device->SetDepthStencilSurface(smallDepth), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL) << "D16 has no stencil";
  ASSERT_EQ(m_device->SetRenderTarget(0, bigTarget), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  UseVertexColor();
  const ColorVertex tri[3] = {{0, 0, 0.5f, 1, 0}, {9, 0, 0.5f, 1, 0}, {0, 9, 0.5f, 1, 0}};
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorVertex)), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorVertex)), D3D_OK);

  // Creation rules.
  IDirect3DSurface9* bad = target;
  EXPECT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_DXT1, D3DMULTISAMPLE_NONE, 0, FALSE, &bad, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &bad, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateRenderTarget(0, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &bad, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 1, FALSE, &bad, nullptr),
            D3DERR_INVALIDCALL)
      << "quality 1 of no multisampling";
  EXPECT_EQ(m_device->CreateDepthStencilSurface(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &bad, nullptr),
            D3DERR_INVALIDCALL);
  DWORD levels = 0;
  if (m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, &levels) ==
      D3D_OK) {
    EXPECT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, TRUE, &bad, nullptr),
              D3DERR_INVALIDCALL)
        << "a multisampled target is never lockable";
  }

  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  smallDepth->GetDesc(&desc);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL));
  EXPECT_EQ(desc.Format, D3DFMT_D16);

  plainLevel->Release();
  EXPECT_EQ(plainTexture->Release(), 0u);
  EXPECT_EQ(smallDepth->Release(), 0u);
  EXPECT_EQ(bigTarget->Release(), 0u);
  EXPECT_EQ(target->Release(), 0u);
}

TEST_F(RenderTargetTest, CountsAndATargetReleasedWhileInUse) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* level = TargetTextureLevel(64, 64, D3DFMT_X8R8G8B8, &texture);
  ASSERT_NE(level, nullptr);
  // A texture level's references are its texture's.
  EXPECT_EQ(level->AddRef(), 3u);
  EXPECT_EQ(level->Release(), 2u);
  IDirect3DSurface9* target = RenderTarget(64, 64);
  ASSERT_EQ(m_device->SetRenderTarget(0, level), D3D_OK);
  ASSERT_EQ(m_device->SetRenderTarget(1, target), D3D_OK);
  IDirect3DSurface9* got = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(1, &got), D3D_OK);
  EXPECT_EQ(got, target);
  EXPECT_EQ(got->Release(), 1u) << "the device keeps no count of its own on a target in use";
  IDirect3DTexture9* container = nullptr;
  ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, texture);
  container->Release();

  // Released while in use: render target 0 falls back to the back buffer,
  // target 1 to none, and drawing goes on.
  level->Release();
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(target->Release(), 0u);
  ASSERT_EQ(m_device->GetRenderTarget(0, &got), D3D_OK);
  D3DSURFACE_DESC desc{};
  got->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << "the back buffer";
  got->Release();
  EXPECT_EQ(m_device->GetRenderTarget(1, &got), D3DERR_NOTFOUND);
  UseVertexColor();
  Begin(0xFF102030);
  DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
  const std::vector<uint32_t> pixels = End();
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFFFFFFFF), 64);
}

TEST_F(RenderTargetTest, OneFramebufferPerCombinationDroppedWithItsMembers) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
  IDirect3DSurface9* a = RenderTarget(64, 64);
  IDirect3DSurface9* b = RenderTarget(64, 64);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 0u) << "the back buffer's own needs none";
  // Back and forth between the two targets, cleared each time: one each.
  for (int i = 0; i < 3; ++i) {
    for (IDirect3DSurface9* target : {a, b}) {
      ASSERT_EQ(m_device->SetRenderTarget(0, target), D3D_OK);
      ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(i), 1.0f, 0), D3D_OK);
    }
  }
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 2u);
  // With both at once, a third; without the depth buffer, a fourth.
  ASSERT_EQ(m_device->SetRenderTarget(1, a), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 3u);
  ASSERT_EQ(m_device->SetRenderTarget(1, nullptr), D3D_OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 4u);
  // Releasing a drops every framebuffer it is in.
  ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 2u) << "b alone, and b without the depth buffer";
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(prism::test::CachedFramebuffers(m_device), 0u);
  back->Release();
}

TEST_F(RenderTargetTest, ResetWaitsForEveryDefaultPoolTargetAndTheHeldDepthBuffer) {
  D3DPRESENT_PARAMETERS pp = Params();
  struct Case {
    const char* what;
    IUnknown* (*make)(IDirect3DDevice9*);
  };
  const Case cases[] = {
      {"a render target",
       [](IDirect3DDevice9* d) -> IUnknown* {
         IDirect3DSurface9* s = nullptr;
         d->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr);
         return s;
       }},
      {"a depth-stencil surface",
       [](IDirect3DDevice9* d) -> IUnknown* {
         IDirect3DSurface9* s = nullptr;
         d->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr);
         return s;
       }},
      {"a render-target texture",
       [](IDirect3DDevice9* d) -> IUnknown* {
         IDirect3DTexture9* t = nullptr;
         d->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
         return t;
       }},
      {"the automatic depth-stencil surface",
       [](IDirect3DDevice9* d) -> IUnknown* {
         IDirect3DSurface9* s = nullptr;
         d->GetDepthStencilSurface(&s);
         return s;
       }},
  };
  for (const Case& c : cases) {
    IUnknown* alive = c.make(m_device);
    ASSERT_NE(alive, nullptr) << c.what;
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL) << c.what;
    alive->Release();
    EXPECT_EQ(m_device->Reset(&pp), D3D_OK) << c.what;
  }
  // After Reset: the back buffer and the automatic depth buffer are in use again.
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
  D3DSURFACE_DESC desc{};
  depth->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  EXPECT_EQ(desc.Width, kWidth);
  depth->Release();
}

TEST_F(RenderTargetTest, ALockableTargetIsReadAndWrittenThroughLockRect) {
  IDirect3DSurface9* target = RenderTarget(4, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(m_device->ColorFill(target, nullptr, 0xFF445566), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(target->LockRect(&locked, nullptr, 0), D3D_OK);
  auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(row1[3], 0xFF445566u);
  row1[2] = 0x80102030u;
  ASSERT_EQ(target->UnlockRect(), D3D_OK);
  const std::vector<uint32_t> pixels = Read32(target);
  ASSERT_EQ(pixels.size(), 8u);
  EXPECT_EQ(pixels[6], 0x80102030u);
  EXPECT_EQ(pixels[5], 0xFF445566u);
  EXPECT_EQ(target->Release(), 0u);

  IDirect3DSurface9* unlockable = RenderTarget(4, 2);
  EXPECT_EQ(unlockable->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  unlockable->Release();
}

}  // namespace
}  // namespace d3d9_offscreen_tests
