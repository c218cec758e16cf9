// Helpers of the off-screen drawing tests.
#include "offscreen_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace d3d9_offscreen_tests {

IDirect3DSurface9* OffscreenTest::TargetTextureLevel(UINT width, UINT height, D3DFORMAT format,
                                                     IDirect3DTexture9** texture) {
  *texture = nullptr;
  EXPECT_EQ(m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture,
                                    nullptr),
            D3D_OK);
  if (!*texture) return nullptr;
  IDirect3DSurface9* level = nullptr;
  EXPECT_EQ((*texture)->GetSurfaceLevel(0, &level), D3D_OK);
  return level;
}

IDirect3DSurface9* OffscreenTest::RenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                               BOOL lockable) {
  IDirect3DSurface9* surface = nullptr;
  EXPECT_EQ(m_device->CreateRenderTarget(width, height, format, samples, 0, lockable, &surface, nullptr), D3D_OK);
  return surface;
}

namespace {

// The surface's pixels copied into a system-memory surface of its size and format.
std::vector<uint8_t> ReadBytes(IDirect3DDevice9* device, IDirect3DSurface9* target, UINT bytesPerPixel) {
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr),
            D3D_OK);
  if (!copy) return {};
  std::vector<uint8_t> bytes;
  D3DLOCKED_RECT locked{};
  if (device->GetRenderTargetData(target, copy) == D3D_OK && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    const size_t row = static_cast<size_t>(desc.Width) * bytesPerPixel;
    bytes.resize(row * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&bytes[y * row], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, row);
    copy->UnlockRect();
  } else {
    ADD_FAILURE() << "GetRenderTargetData or LockRect failed";
  }
  copy->Release();
  return bytes;
}

}  // namespace

std::vector<uint32_t> OffscreenTest::Read32(IDirect3DSurface9* target) {
  const std::vector<uint8_t> bytes = ReadBytes(m_device, target, 4);
  std::vector<uint32_t> pixels(bytes.size() / 4);
  if (!bytes.empty()) std::memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}

std::vector<float> OffscreenTest::ReadFloats(IDirect3DSurface9* target) {
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  const bool half = desc.Format == D3DFMT_R16F || desc.Format == D3DFMT_G16R16F || desc.Format == D3DFMT_A16B16G16R16F;
  const UINT channels = desc.Format == D3DFMT_R16F || desc.Format == D3DFMT_R32F         ? 1
                        : desc.Format == D3DFMT_G16R16F || desc.Format == D3DFMT_G32R32F ? 2
                                                                                         : 4;
  const std::vector<uint8_t> bytes = ReadBytes(m_device, target, channels * (half ? 2 : 4));
  std::vector<float> values;
  for (size_t at = 0; at < bytes.size(); at += half ? 2 : 4) {
    if (!half) {
      float value = 0;
      std::memcpy(&value, &bytes[at], 4);
      values.push_back(value);
      continue;
    }
    uint16_t bits = 0;
    std::memcpy(&bits, &bytes[at], 2);
    // Normal halves only: what these tests store.
    const int exponent = (bits >> 10) & 0x1F;
    const float mantissa = 1.0f + (bits & 0x3FF) / 1024.0f;
    float value = exponent == 0 ? 0.0f : mantissa * std::ldexp(1.0f, exponent - 15);
    values.push_back((bits & 0x8000) ? -value : value);
  }
  return values;
}

void OffscreenTest::DrawTexturedRect(float x0, float y0, float x1, float y1) {
  const TexturedVertex quad[4] = {{x0, y0, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
                                  {x1, y0, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f},
                                  {x1, y1, 0.5f, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f},
                                  {x0, y1, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f}};
  m_device->SetFVF(d3d9_pipeline_tests::kTexturedFVF);
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)), D3D_OK);
}

void OffscreenTest::UseTextureOnly() {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

}  // namespace d3d9_offscreen_tests
