// Copies between surfaces: StretchRect scaling with both filters, between
// sub-rectangles and resolving a multisampled target; ColorFill of a
// sub-rectangle; UpdateSurface with rectangles and points; GetRenderTargetData
// into a level of a system-memory texture; floating-point targets holding
// values outside [0, 1], and the channels a floating-point format lacks.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <prism_testing/device_hooks.h>

#include <cstring>

#include "offscreen_fixture.h"

namespace d3d9_offscreen_tests {
namespace {

using SurfaceCopyTest = OffscreenTest;

uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }

TEST_F(SurfaceCopyTest, StretchRectScalesWithEitherFilter) {
  // Two pixels, black and white, stretched over eight.
  IDirect3DSurface9* source = RenderTarget(2, 1);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(m_device->ColorFill(source, nullptr, 0xFF000000), D3D_OK);
  const RECT right = {1, 0, 2, 1};
  ASSERT_EQ(m_device->ColorFill(source, &right, 0xFFFFFFFF), D3D_OK);
  for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    IDirect3DSurface9* dest = RenderTarget(8, 1);
    ASSERT_EQ(m_device->StretchRect(source, nullptr, dest, nullptr, filter), D3D_OK) << filter;
    const std::vector<uint32_t> pixels = Read32(dest);
    ASSERT_EQ(pixels.size(), 8u);
    EXPECT_EQ(pixels[0], 0xFF000000u) << filter;
    EXPECT_EQ(pixels[7], 0xFFFFFFFFu) << filter;
    if (filter == D3DTEXF_LINEAR) {
      // Between the two texel centres the values climb.
      EXPECT_GT(Green(pixels[3]), 0x20u);
      EXPECT_LT(Green(pixels[3]), 0xA0u);
      EXPECT_GT(Green(pixels[4]), Green(pixels[3]));
      EXPECT_LT(Green(pixels[4]), 0xFFu);
    } else {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[x], x < 4 ? 0xFF000000u : 0xFFFFFFFFu) << filter << " " << x;
    }
    dest->Release();
  }
  source->Release();
}

TEST_F(SurfaceCopyTest, StretchRectBetweenSubRectanglesOfTargetsAndTextures) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* level = TargetTextureLevel(8, 8, D3DFMT_A8R8G8B8, &texture);
  IDirect3DSurface9* target = RenderTarget(8, 8);
  ASSERT_TRUE(level && target);
  ASSERT_EQ(m_device->ColorFill(level, nullptr, 0xFF0000FF), D3D_OK);
  const RECT inner = {1, 2, 3, 4};
  ASSERT_EQ(m_device->ColorFill(level, &inner, 0xFFFF8000), D3D_OK);
  ASSERT_EQ(m_device->ColorFill(target, nullptr, 0xFF000000), D3D_OK);
  // The 2 x 2 orange block doubled into (4, 4)-(8, 8).
  const RECT to = {4, 4, 8, 8};
  ASSERT_EQ(m_device->StretchRect(level, &inner, target, &to, D3DTEXF_POINT), D3D_OK);
  const std::vector<uint32_t> pixels = Read32(target);
  ASSERT_EQ(pixels.size(), 64u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixels[y * 8 + x], x >= 4 && y >= 4 ? 0xFFFF8000u : 0xFF000000u) << x << "," << y;

  // Refused: rectangles outside, the same surface, a non-target destination,
  // a filter StretchRect does not offer.
  const RECT outside = {4, 4, 9, 8};
  EXPECT_EQ(m_device->StretchRect(level, &outside, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->StretchRect(level, nullptr, target, &outside, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->StretchRect(target, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->StretchRect(level, nullptr, target, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);
  IDirect3DSurface9* memory = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
  EXPECT_EQ(m_device->StretchRect(target, nullptr, memory, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->StretchRect(memory, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL)
      << "system memory is UpdateSurface's";
  memory->Release();
  // From a default-pool offscreen plain surface, unscaled.
  IDirect3DSurface9* plain = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
  ASSERT_EQ(m_device->ColorFill(plain, nullptr, 0xFF123456), D3D_OK);
  const RECT corner = {0, 0, 2, 2};
  ASSERT_EQ(m_device->StretchRect(plain, &corner, target, &corner, D3DTEXF_NONE), D3D_OK);
  EXPECT_EQ(Read32(target)[9], 0xFF123456u);
  const RECT wide = {0, 0, 4, 2};
  EXPECT_EQ(m_device->StretchRect(plain, &corner, target, &wide, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  plain->Release();

  level->Release();
  texture->Release();
  target->Release();
}

TEST_F(SurfaceCopyTest, StretchRectResolvesAMultisampledTarget) {
  DWORD levels = 0;
  if (m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, &levels) !=
      D3D_OK)
    GTEST_SKIP() << "the driver offers no 4-sample targets";
  IDirect3DSurface9* multisampled = RenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
  IDirect3DSurface9* resolved = RenderTarget(kWidth, kHeight);
  ASSERT_TRUE(multisampled && resolved);
  EXPECT_EQ(m_device->GetRenderTargetData(multisampled, resolved), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->SetRenderTarget(0, multisampled), D3D_OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK) << "the automatic one is single-sampled";
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  // A triangle with a slanted edge: the edge's pixels are partly covered.
  const ColorVertex tri[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF}, {64, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 37, 0.5f, 1, 0xFFFFFFFF}};
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(m_device->EndScene(), D3D_OK);
  const RECT half = {0, 0, 32, 32};
  EXPECT_EQ(m_device->StretchRect(multisampled, &half, resolved, nullptr, D3DTEXF_LINEAR), D3DERR_INVALIDCALL)
      << "resolves are unscaled";
  ASSERT_EQ(m_device->StretchRect(multisampled, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
  const std::vector<uint32_t> pixels = Read32(resolved);
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  EXPECT_EQ(pixels[4 * kWidth + 4], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[63 * kWidth + 63], 0xFF000000u);
  int partial = 0;
  for (uint32_t pixel : pixels) partial += pixel != 0xFFFFFFFFu && pixel != 0xFF000000u;
  EXPECT_GT(partial, 20) << "the edge is smoothed by the samples";
  ASSERT_EQ(m_device->SetRenderTarget(0, resolved), D3D_OK);
  multisampled->Release();
  resolved->Release();
}

TEST_F(SurfaceCopyTest, StretchRectCopiesDepthStencilSurfacesWhole) {
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  for (IDirect3DSurface9** surface : {&from, &to})
    ASSERT_EQ(m_device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                  surface, nullptr),
              D3D_OK);
  // Depth 0.3 in the source, 1 in the destination; then the copy.
  ASSERT_EQ(m_device->SetDepthStencilSurface(from), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.3f, 0), D3D_OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(to), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  const RECT part = {0, 0, 8, 8};
  EXPECT_EQ(m_device->StretchRect(from, &part, to, &part, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "whole surfaces only";
  IDirect3DSurface9* colour = RenderTarget(kWidth, kHeight);
  EXPECT_EQ(m_device->StretchRect(from, nullptr, colour, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  colour->Release();
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "not in a scene";
  ASSERT_EQ(m_device->EndScene(), D3D_OK);
  ASSERT_EQ(m_device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_NONE), D3D_OK);

  // Drawn against the copied depth: nearer than 0.3 shows, farther does not.
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  DrawRect(-0.5f, -0.5f, 31.5f, kHeight - 0.5f, 0xFFFF0000, 0.2f);
  DrawRect(31.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF00FF00, 0.4f);
  const std::vector<uint32_t> pixels = End();
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFFFF0000), 32 * 64);
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFF00FF00), 0);
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
  from->Release();
  to->Release();
}

TEST_F(SurfaceCopyTest, ColorFillOfSubRectanglesOnTargetsAndPlainSurfaces) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // The viewport and scissor rectangle play no part.
  const D3DVIEWPORT9 corner = {0, 0, 4, 4, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&corner), D3D_OK);
  const RECT rect = {10, 20, 30, 25};
  ASSERT_EQ(m_device->ColorFill(back, &rect, 0xFFABCDEF), D3D_OK);
  std::vector<uint32_t> pixels = Read32(back);
  EXPECT_EQ(d3d9_pipeline_tests::CountPixels(pixels, 0xFFABCDEF), 20 * 5);
  EXPECT_EQ(At(pixels, 10, 20), 0xFFABCDEFu);
  EXPECT_EQ(At(pixels, 29, 24), 0xFFABCDEFu);
  EXPECT_EQ(At(pixels, 30, 24), 0xFF000000u);
  back->Release();

  IDirect3DSurface9* plain = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(5, 3, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
  const RECT middle = {1, 1, 4, 2};
  ASSERT_EQ(m_device->ColorFill(plain, &middle, 0xFFFF0000), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(plain->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto* row1 = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(row1[0], 0u);
  EXPECT_EQ(row1[1], 0xF800u);
  EXPECT_EQ(row1[3], 0xF800u);
  EXPECT_EQ(row1[4], 0u);
  plain->UnlockRect();
  const RECT outside = {4, 0, 6, 1};
  EXPECT_EQ(m_device->ColorFill(plain, &outside, 0), D3DERR_INVALIDCALL);
  plain->Release();

  // Not in system memory, nor on textures that are not render targets.
  IDirect3DSurface9* memory = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
  EXPECT_EQ(m_device->ColorFill(memory, nullptr, 0), D3DERR_INVALIDCALL);
  memory->Release();
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  EXPECT_EQ(m_device->ColorFill(level, nullptr, 0), D3DERR_INVALIDCALL);
  level->Release();
  texture->Release();
}

TEST_F(SurfaceCopyTest, UpdateSurfaceWithRectanglesAndPoints) {
  // A 4 x 4 system-memory surface numbered by pixel.
  IDirect3DSurface9* source = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          0xFF000000u | static_cast<uint32_t>(y * 4 + x + 1);
  source->UnlockRect();
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* level = TargetTextureLevel(8, 8, D3DFMT_A8R8G8B8, &texture);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(m_device->ColorFill(level, nullptr, 0xFF000000), D3D_OK);

  // The whole surface at its own place, then its middle at (5, 6).
  ASSERT_EQ(m_device->UpdateSurface(source, nullptr, level, nullptr), D3D_OK);
  const RECT middle = {1, 1, 3, 3};
  const POINT at = {5, 6};
  ASSERT_EQ(m_device->UpdateSurface(source, &middle, level, &at), D3D_OK);
  const std::vector<uint32_t> pixels = Read32(level);
  ASSERT_EQ(pixels.size(), 64u);
  EXPECT_EQ(pixels[0], 0xFF000001u);
  EXPECT_EQ(pixels[3 * 8 + 3], 0xFF000010u);
  EXPECT_EQ(pixels[3 * 8 + 4], 0xFF000000u);
  EXPECT_EQ(pixels[6 * 8 + 5], 0xFF000006u);
  EXPECT_EQ(pixels[7 * 8 + 6], 0xFF00000Bu);
  EXPECT_EQ(pixels[5 * 8 + 5], 0xFF000000u);

  // Refused: past the destination, from a default-pool surface, across formats.
  const POINT late = {6, 6};
  EXPECT_EQ(m_device->UpdateSurface(source, &middle, level, &late), D3D_OK) << "(6,6)-(8,8) fits";
  const POINT past = {7, 6};
  EXPECT_EQ(m_device->UpdateSurface(source, &middle, level, &past), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->UpdateSurface(level, nullptr, level, nullptr), D3DERR_INVALIDCALL);
  IDirect3DSurface9* other = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &other, nullptr), D3D_OK);
  EXPECT_EQ(m_device->UpdateSurface(other, nullptr, level, nullptr), D3DERR_INVALIDCALL);
  other->Release();

  // GetRenderTargetData into a level of a system-memory texture.
  IDirect3DTexture9* memoryTexture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memoryTexture, nullptr), D3D_OK);
  IDirect3DSurface9* memoryLevel = nullptr;
  ASSERT_EQ(memoryTexture->GetSurfaceLevel(0, &memoryLevel), D3D_OK);
  ASSERT_EQ(m_device->GetRenderTargetData(level, memoryLevel), D3D_OK);
  ASSERT_EQ(memoryTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // (6, 7) took source (1, 2) from the copy at (6, 6).
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 7 * locked.Pitch)[6],
            0xFF00000Au);
  memoryTexture->UnlockRect(0);
  IDirect3DSurface9* smaller = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &smaller, nullptr), D3D_OK);
  EXPECT_EQ(m_device->GetRenderTargetData(level, smaller), D3DERR_INVALIDCALL) << "sizes differ";
  EXPECT_EQ(m_device->GetRenderTargetData(source, smaller), D3DERR_INVALIDCALL) << "not a render target";
  smaller->Release();
  memoryLevel->Release();
  memoryTexture->Release();

  level->Release();
  texture->Release();
  source->Release();
}

TEST_F(SurfaceCopyTest, UpdateSurfaceCopiesCompressedBlocks) {
  // An 8 x 8 DXT1 level (2 x 2 blocks, block n filled with byte n + 1); its
  // top-right block copied to the bottom-left one of a default-pool texture.
  IDirect3DTexture9* memory = nullptr;
  IDirect3DTexture9* dest = nullptr;
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT, &dest, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(memory->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int block = 0; block < 4; ++block)
    std::memset(static_cast<uint8_t*>(locked.pBits) + (block / 2) * locked.Pitch + (block % 2) * 8, block + 1, 8);
  memory->UnlockRect(0);
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  memory->GetSurfaceLevel(0, &from);
  dest->GetSurfaceLevel(0, &to);
  ASSERT_EQ(m_device->UpdateSurface(from, nullptr, to, nullptr), D3D_OK);
  const RECT topRight = {4, 0, 8, 4};
  const POINT bottomLeft = {0, 4};
  ASSERT_EQ(m_device->UpdateSurface(from, &topRight, to, &bottomLeft), D3D_OK);
  const RECT cutsBlocks = {2, 0, 6, 4};
  EXPECT_EQ(m_device->UpdateSurface(from, &cutsBlocks, to, &bottomLeft), D3DERR_INVALIDCALL);

  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  uint8_t blocks[32] = {};
  glBindTexture(GL_TEXTURE_2D, prism::test::GLTextureName(dest));
  glGetCompressedTexImage(GL_TEXTURE_2D, 0, blocks);
  glBindTexture(GL_TEXTURE_2D, 0);
  const uint8_t expected[4] = {1, 2, 2, 4};  // block 2 (bottom left) now holds block 1's bytes
  for (int block = 0; block < 4; ++block) EXPECT_EQ(blocks[block * 8], expected[block]) << block;
  from->Release();
  to->Release();
  memory->Release();
  dest->Release();
}

TEST_F(SurfaceCopyTest, FloatTargetsHoldValuesOutsideZeroToOne) {
  struct Case {
    D3DFORMAT format;
    int channels;
  };
  for (const Case c : {Case{D3DFMT_A16B16G16R16F, 4}, Case{D3DFMT_A32B32G32R32F, 4}, Case{D3DFMT_R32F, 1},
                       Case{D3DFMT_G16R16F, 2}}) {
    ASSERT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                       c.format),
              D3D_OK)
        << c.format;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* level = TargetTextureLevel(8, 8, c.format, &texture);
    ASSERT_NE(level, nullptr) << c.format;
    ASSERT_EQ(m_device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // Three additive white quads make 3.0; a fourth, subtracted, makes... 2.0 left.
    UseVertexColor();
    m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    for (int i = 0; i < 3; ++i) DrawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    DrawRect(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const std::vector<float> values = ReadFloats(level);
    ASSERT_EQ(values.size(), static_cast<size_t>(64 * c.channels)) << c.format;
    EXPECT_FLOAT_EQ(values[0], 2.0f) << c.format;
    EXPECT_FLOAT_EQ(values[7 * c.channels], 3.0f) << c.format;
    ASSERT_EQ(m_device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    level->Release();
    texture->Release();
  }
}

TEST_F(SurfaceCopyTest, MissingChannelsOfFloatFormatsReadAsOne) {
  // R32F with 0.5 and G16R16F with (0.25, 0.75) sampled onto the back buffer.
  struct Case {
    D3DFORMAT format;
    D3DCOLOR fill;
    uint32_t expected;
  };
  for (const Case c : {Case{D3DFMT_R32F, 0xFF808080, 0xFF80FFFF}, Case{D3DFMT_G16R16F, 0xFF40C000, 0xFF40C0FF},
                       Case{D3DFMT_R16F, 0x00FF0000, 0xFFFFFFFF}}) {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* level = TargetTextureLevel(4, 4, c.format, &texture);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(m_device->ColorFill(level, nullptr, c.fill), D3D_OK);
    UseTextureOnly();
    m_device->SetTexture(0, texture);
    Begin();
    DrawTexturedRect(-0.5f, -0.5f, 7.5f, 7.5f);
    const std::vector<uint32_t> pixels = End();
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    EXPECT_EQ(At(pixels, 2, 2), c.expected) << c.format;
    m_device->SetTexture(0, nullptr);
    level->Release();
    texture->Release();
  }
}

}  // namespace
}  // namespace d3d9_offscreen_tests
