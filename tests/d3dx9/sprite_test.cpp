// ID3DXSprite on a headless device: texel-exact placement, source
// rectangles, centres, transforms, colour and alpha blending, sorting by
// depth and texture, the device state saved and restored, texture
// references, bad call orders and device loss.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <functional>

#include "d3d9/d3d9_fixture.h"

namespace {

class SpriteTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 64, 64)), D3D_OK);
    ASSERT_EQ(D3DXCreateSprite(m_device, &m_sprite), D3D_OK);
  }
  void TearDown() override {
    if (m_sprite) {
      EXPECT_EQ(m_sprite->Release(), 0u);
    }
    DeviceTest::TearDown();
  }

  // A managed A8R8G8B8 texture whose texel (x, y) is texel(x, y).
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, std::function<D3DCOLOR(UINT, UINT)> texel) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
    texture->UnlockRect(0);
    return texture;
  }
  IDirect3DTexture9* Solid(D3DCOLOR colour) { return MakeTexture(4, 4, [=](UINT, UINT) { return colour; }); }

  // Clears to the colour, runs draw between BeginScene and EndScene, reads back.
  std::vector<uint32_t> Frame(std::function<void()> draw, D3DCOLOR clear = 0xFF000000) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    m_device->BeginScene();
    draw();
    m_device->EndScene();
    return ReadBack();
  }
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[y * 64 + x] & 0xFFFFFF; }

  ID3DXSprite* m_sprite = nullptr;
};

TEST_F(SpriteTest, TexelsLandOnPixelsExactly) {
  IDirect3DTexture9* texture = MakeTexture(4, 4, [](UINT x, UINT y) { return 0xFF000000 | (x * 60) << 16 | (y * 60) << 8; });
  const D3DXVECTOR3 position(10, 20, 0);
  const auto frame = Frame([&] {
    ASSERT_EQ(m_sprite->Begin(0), D3D_OK);
    ASSERT_EQ(m_sprite->Draw(texture, nullptr, nullptr, &position, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(m_sprite->End(), D3D_OK);
  });
  for (int y = 18; y < 26; ++y) {
    for (int x = 8; x < 16; ++x) {
      const bool inside = x >= 10 && x < 14 && y >= 20 && y < 24;
      const uint32_t expected = inside ? ((x - 10) * 60) << 16 | ((y - 20) * 60) << 8 : 0;
      EXPECT_EQ(At(frame, x, y), expected) << "pixel " << x << "," << y;
    }
  }
  texture->Release();
}

TEST_F(SpriteTest, SourceRectangleCentreColourAndRotation) {
  // Left half red, right half green: the source rectangle picks the green half.
  IDirect3DTexture9* texture = MakeTexture(8, 4, [](UINT x, UINT) { return x < 4 ? 0xFFFF0000 : 0xFF00FF00; });
  const RECT green = {4, 0, 8, 4};
  const D3DXVECTOR3 centre(2, 2, 0), position(32, 32, 0);
  // A 4 x 4 sprite centred on (32, 32), stretched 4 times along x and then
  // turned a quarter: 4 wide and 16 tall on screen.
  D3DXMATRIX scale, turn, about, back;
  D3DXMatrixTranslation(&about, -32, -32, 0);
  D3DXMatrixScaling(&scale, 4, 1, 1);
  D3DXMatrixRotationZ(&turn, 3.14159265f / 2);
  D3DXMatrixTranslation(&back, 32, 32, 0);
  const D3DXMATRIX transform = about * scale * turn * back;
  const auto frame = Frame([&] {
    ASSERT_EQ(m_sprite->Begin(0), D3D_OK);
    ASSERT_EQ(m_sprite->SetTransform(&transform), D3D_OK);
    ASSERT_EQ(m_sprite->Draw(texture, &green, &centre, &position, 0xFF808080), D3D_OK);
    ASSERT_EQ(m_sprite->End(), D3D_OK);
  });
  D3DXMATRIX kept;
  ASSERT_EQ(m_sprite->GetTransform(&kept), D3D_OK);
  EXPECT_EQ(kept, transform);
  // Away from the red half, which the linear filter blends in near row 24.
  EXPECT_NEAR((int)(At(frame, 31, 30) >> 8 & 0xFF), 0x80, 1);  // green modulated by grey
  EXPECT_EQ(At(frame, 31, 30) & 0xFF00FF, 0u);
  EXPECT_NE(At(frame, 31, 38), 0u);
  EXPECT_EQ(At(frame, 31, 22), 0u);  // 16 tall: rows 24 to 39
  EXPECT_EQ(At(frame, 31, 41), 0u);
  EXPECT_EQ(At(frame, 27, 32), 0u);  // 4 wide: columns 30 to 33
  EXPECT_EQ(At(frame, 35, 32), 0u);
  texture->Release();
}

TEST_F(SpriteTest, AlphaBlendsOnlyWhenAsked) {
  IDirect3DTexture9* texture = Solid(0xFFFFFFFF);
  const D3DXVECTOR3 position(0, 0, 0);
  for (DWORD flags : {0u, (DWORD)D3DXSPRITE_ALPHABLEND}) {
    SCOPED_TRACE(flags);
    const auto frame = Frame(
        [&] {
          m_sprite->Begin(flags);
          m_sprite->Draw(texture, nullptr, nullptr, &position, 0x80FF0000);  // half-transparent red
          m_sprite->End();
        },
        0xFF0000FF);
    const uint32_t pixel = At(frame, 1, 1);
    if (flags) {
      EXPECT_NEAR((int)(pixel >> 16), 0x80, 2);
      EXPECT_NEAR((int)(pixel & 0xFF), 0x7F, 2);
    } else {
      EXPECT_EQ(pixel, 0xFF0000u);
    }
  }
  texture->Release();
}

TEST_F(SpriteTest, SortsByDepthAndByTexture) {
  IDirect3DTexture9* red = Solid(0xFFFF0000);
  IDirect3DTexture9* green = Solid(0xFF00FF00);
  const D3DXVECTOR3 near(8, 8, 0.2f), far(8, 8, 0.8f);
  const struct {
    DWORD flags;
    uint32_t expected;  // red drawn first near, green second far, at one spot
  } cases[] = {{0, 0x00FF00}, {D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, 0xFF0000}, {D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, 0x00FF00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto frame = Frame([&] {
      m_sprite->Begin(c.flags);
      m_sprite->Draw(red, nullptr, nullptr, &near, 0xFFFFFFFF);
      m_sprite->Draw(green, nullptr, nullptr, &far, 0xFFFFFFFF);
      m_sprite->End();
    });
    EXPECT_EQ(At(frame, 9, 9), c.expected);
  }
  // Red, green, red at one spot: sorted by texture, the two reds are drawn
  // together, so the last drawn is the red or the green, never both orders.
  IDirect3DTexture9* last = std::less<IDirect3DTexture9*>()(red, green) ? green : red;
  const auto frame = Frame([&] {
    m_sprite->Begin(D3DXSPRITE_SORT_TEXTURE);
    m_sprite->Draw(red, nullptr, nullptr, &near, 0xFFFFFFFF);
    m_sprite->Draw(green, nullptr, nullptr, &near, 0xFFFFFFFF);
    m_sprite->Draw(red, nullptr, nullptr, &near, 0xFFFFFFFF);
    m_sprite->End();
  });
  EXPECT_EQ(At(frame, 9, 9), last == red ? 0xFF0000u : 0x00FF00u);
  red->Release();
  green->Release();
}

TEST_F(SpriteTest, FlushDrawsWhatIsQueuedAtOnce) {
  IDirect3DTexture9* red = Solid(0xFFFF0000);
  const D3DXVECTOR3 position(0, 0, 0);
  const auto frame = Frame([&] {
    m_sprite->Begin(0);
    m_sprite->Draw(red, nullptr, nullptr, &position, 0xFFFFFFFF);
    ASSERT_EQ(m_sprite->Flush(), D3D_OK);
    // Cleared after the flush: a sprite still queued would come out on top.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    m_sprite->End();
  });
  EXPECT_EQ(At(frame, 1, 1), 0x0000FFu);
  red->Release();
}

TEST_F(SpriteTest, TheDeviceStateComesBackUnlessToldNotTo) {
  IDirect3DTexture9* texture = Solid(0xFFFFFFFF);
  for (DWORD flags : {0u, (DWORD)D3DXSPRITE_DONOTSAVESTATE, (DWORD)D3DXSPRITE_DONOTMODIFY_RENDERSTATE}) {
    SCOPED_TRACE(flags);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetFVF(D3DFVF_XYZ);
    m_device->SetTexture(0, nullptr);
    m_device->BeginScene();
    m_sprite->Begin(flags | D3DXSPRITE_ALPHABLEND);
    DWORD cull = 0;
    m_device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, (DWORD)(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE ? D3DCULL_CW : D3DCULL_NONE));
    m_sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    m_sprite->End();
    m_device->EndScene();
    DWORD lighting = 0, fvf = 0;
    m_device->GetRenderState(D3DRS_CULLMODE, &cull);
    m_device->GetRenderState(D3DRS_LIGHTING, &lighting);
    m_device->GetFVF(&fvf);
    IDirect3DBaseTexture9* bound = nullptr;
    m_device->GetTexture(0, &bound);
    if (flags & D3DXSPRITE_DONOTSAVESTATE) {
      EXPECT_EQ(cull, (DWORD)D3DCULL_NONE);
      EXPECT_EQ(lighting, (DWORD)FALSE);
      EXPECT_EQ(bound, texture);
    } else {
      EXPECT_EQ(cull, (DWORD)D3DCULL_CW);
      EXPECT_EQ(lighting, (DWORD)TRUE);
      EXPECT_EQ(fvf, (DWORD)D3DFVF_XYZ);
      EXPECT_EQ(bound, nullptr);
    }
    if (bound) bound->Release();
    m_device->SetTexture(0, nullptr);
  }
  texture->Release();
}

TEST_F(SpriteTest, QueuedTexturesAreHeldUntilDrawn) {
  IDirect3DTexture9* texture = Solid(0xFFFFFFFF);
  m_device->BeginScene();
  m_sprite->Begin(0);
  m_sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  m_sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(texture->AddRef(), 4u);  // ours, two queued, this one
  texture->Release();
  m_sprite->Flush();
  EXPECT_EQ(texture->AddRef(), 2u);
  texture->Release();
  m_sprite->End();
  m_sprite->Begin(D3DXSPRITE_DO_NOT_ADDREF_TEXTURE | D3DXSPRITE_DONOTSAVESTATE);
  m_sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(texture->AddRef(), 2u);
  texture->Release();
  m_sprite->End();
  m_device->EndScene();
  m_device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(SpriteTest, CallsOutOfOrderAreRefused) {
  IDirect3DTexture9* texture = Solid(0xFFFFFFFF);
  EXPECT_EQ(m_sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->Flush(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->Begin(0), D3D_OK);
  EXPECT_EQ(m_sprite->Begin(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->End(), D3D_OK);
  EXPECT_EQ(m_sprite->SetTransform(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_sprite->GetTransform(nullptr), D3DERR_INVALIDCALL);
  ID3DXSprite* other = reinterpret_cast<ID3DXSprite*>(1);
  EXPECT_EQ(D3DXCreateSprite(nullptr, &other), D3DERR_INVALIDCALL);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(D3DXCreateSprite(m_device, nullptr), D3DERR_INVALIDCALL);
  IDirect3DDevice9* device = nullptr;
  EXPECT_EQ(m_sprite->GetDevice(&device), D3D_OK);
  EXPECT_EQ(device, m_device);
  device->Release();
  texture->Release();
}

TEST_F(SpriteTest, ReleasedForAResetAndDrawingAfterIt) {
  IDirect3DTexture9* texture = Solid(0xFFFF0000);
  const D3DXVECTOR3 position(0, 0, 0);
  Frame([&] {
    m_sprite->Begin(0);
    m_sprite->Draw(texture, nullptr, nullptr, &position, 0xFFFFFFFF);
    m_sprite->End();
  });
  EXPECT_EQ(m_device->Reset(&m_pp), D3DERR_INVALIDCALL);  // its buffer and state block are in the way
  EXPECT_EQ(m_sprite->OnLostDevice(), D3D_OK);
  ASSERT_EQ(m_device->Reset(&m_pp), D3D_OK);
  EXPECT_EQ(m_sprite->OnResetDevice(), D3D_OK);
  const auto frame = Frame([&] {
    m_sprite->Begin(0);
    m_sprite->Draw(texture, nullptr, nullptr, &position, 0xFFFFFFFF);
    m_sprite->End();
  });
  EXPECT_EQ(At(frame, 1, 1), 0xFF0000u);
  texture->Release();
}

TEST_F(SpriteTest, ObjectSpaceBillboardsFaceTheCamera) {
  // Camera at -10 on z looking at the origin, turned: the billboard still
  // shows its full square around the projected point.
  IDirect3DTexture9* texture = Solid(0xFFFFFFFF);
  D3DXMATRIX world, view, projection;
  D3DXMatrixRotationY(&world, 1.2f);
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixOrthoLH(&projection, 64, 64, 1, 20);
  m_device->SetTransform(D3DTS_WORLD, &world);
  m_device->SetTransform(D3DTS_VIEW, &view);
  m_device->SetTransform(D3DTS_PROJECTION, &projection);
  const D3DXVECTOR3 centre(2, 2, 0);
  const auto frame = Frame([&] {
    m_sprite->SetWorldViewLH(&world, &view);
    m_sprite->Begin(D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD);
    m_sprite->Draw(texture, nullptr, &centre, nullptr, 0xFFFFFFFF);
    m_sprite->End();
  });
  int covered = 0;
  for (uint32_t p : frame) covered += (p & 0xFFFFFF) != 0;
  EXPECT_EQ(covered, 16);  // 4 x 4 view units, one pixel each
  EXPECT_NE(At(frame, 31, 31), 0u);
  texture->Release();
}

}  // namespace
