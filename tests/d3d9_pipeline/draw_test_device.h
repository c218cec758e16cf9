// A headless device for the draw tests: a small window, a back buffer with a
// depth/stencil buffer, pixels read back through GetRenderTargetData, and a
// few vertex and texture helpers.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace d3d9_pipeline_tests {

// The pre-transformed vertex with a colour (FVF 0x44) and with a texture
// coordinate set too (FVF 0x144).
struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kColorFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DrawTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 64;

  void SetUp() override;
  void TearDown() override;

  // The parameters the device was made with: kWidth x kHeight A8R8G8B8, D24S8.
  D3DPRESENT_PARAMETERS Params() const;
  // Clears to colour (and depth 1, stencil 0), then begins the scene.
  void Begin(D3DCOLOR clear = 0xFF000000);
  // Ends the scene and reads the back buffer: A8R8G8B8 values, row 0 = top.
  std::vector<uint32_t> End();
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const { return pixels[y * kWidth + x]; }

  // Unlit pre-transformed drawing with the diffuse colour only.
  void UseVertexColor();
  // An axis-aligned pre-transformed square from (x0, y0) to (x1, y1) at depth z.
  void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f);
  // A managed texture filled through LockRect with rows of 32-bit or 16-bit texels.
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, const void* texels);

  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  HWND m_window = nullptr;
  unsigned m_glErrors = 0;
};

int CountPixels(const std::vector<uint32_t>& pixels, uint32_t value);

}  // namespace d3d9_pipeline_tests
