// Shared set-up of the off-screen drawing tests: the draw tests' headless
// device (64 x 64 A8R8G8B8 back buffer with D24S8) and small helpers to make
// targets and read any render target back.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "d3d9_pipeline/draw_test_device.h"

namespace d3d9_offscreen_tests {

using d3d9_pipeline_tests::ColorVertex;
using d3d9_pipeline_tests::TexturedVertex;

class OffscreenTest : public d3d9_pipeline_tests::DrawTest {
 protected:
  // A render-target texture's level 0 (the texture is released; the surface
  // holds it), or a surface from CreateRenderTarget.
  IDirect3DSurface9* TargetTextureLevel(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture);
  IDirect3DSurface9* RenderTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8,
                                  D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE, BOOL lockable = FALSE);
  // The pixels of a render target of a 32-bit format, through GetRenderTargetData.
  std::vector<uint32_t> Read32(IDirect3DSurface9* target);
  // The pixels of a render target of a floating-point format, as floats (the
  // format's channels in memory order), through GetRenderTargetData.
  std::vector<float> ReadFloats(IDirect3DSurface9* target);
  // A pre-transformed quad over (x0, y0)-(x1, y1) with texture coordinates 0..1.
  void DrawTexturedRect(float x0, float y0, float x1, float y1);
  // Texture stage 0 shows the texture alone, point-sampled.
  void UseTextureOnly();
};

}  // namespace d3d9_offscreen_tests
