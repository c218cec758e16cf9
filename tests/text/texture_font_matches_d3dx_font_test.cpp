// The viewer's texture font and ID3DXFont draw the same text with the same
// face and size alike: both take their glyphs from the layer's GDI
// rasteriser, so the ink lands on the same pixels, the texture font's 16
// alpha levels apart.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/headless_device.h"
#include "text/text.h"

namespace {

constexpr UINT kWidth = 160, kHeight = 40;

TEST(TextureFontAndD3dxFont, DrawTheSameGlyphs) {
  HWND window = prism_test::CreateTestWindow(kWidth, kHeight);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = prism_test::WindowedParams(window, kWidth, kHeight);
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                              &device),
            D3D_OK);
  const char* text = "Sample 42 fps";
  auto coverage = [&](auto draw) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    draw();
    device->EndScene();
    std::vector<int> out;
    for (uint32_t pixel : prism_test::ReadBackBuffer(device)) out.push_back((int)(pixel & 0xFF));
    return out;
  };

  // 12 points at 96 dpi is a 16-pixel character height.
  CTextureFont textureFont("Arial", 12);
  ASSERT_EQ(textureFont.InitDeviceObjects(device), S_OK);
  ASSERT_EQ(textureFont.RestoreVolatileObjects(), S_OK);
  const auto viewer = coverage([&] { textureFont.DrawString(8, 10, 0xFFFFFFFF, text); });
  textureFont.ReleaseVolatileObjects();
  textureFont.DestroyDeviceObjects();

  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontA(device, -16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial", &font),
            D3D_OK);
  RECT rect = {8, 10, (LONG)kWidth, (LONG)kHeight};
  const auto d3dx = coverage([&] { font->DrawTextA(nullptr, text, -1, &rect, DT_LEFT | DT_NOCLIP, 0xFFFFFFFF); });
  font->Release();

  int inked = 0, apart = 0;
  for (size_t i = 0; i < viewer.size(); ++i) {
    inked += d3dx[i] > 0;
    // Four bits of alpha against eight: within one step of 17, and where
    // neighbouring glyphs' ink overlaps, within the blend of the two.
    apart += std::abs(viewer[i] - d3dx[i]) > 17;
  }
  EXPECT_GT(inked, 150);
  EXPECT_LE(apart, 3);
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindow(window);
}

}  // namespace
