// The headless device of the draw tests.
#include "draw_test_device.h"

#include <prism_testing/device_hooks.h>

#include <cstdlib>
#include <cstring>

#include "support/headless_device.h"

namespace d3d9_pipeline_tests {

namespace {

// Every GL call the layer checks reports its errors; each test ends with none.
const bool g_glDebug = setenv("PRISM_GL_DEBUG", "1", 0) == 0;

}  // namespace

// The comparison covers all 32 bits, alpha included, so a pixel with the right colour but another
// alpha is not counted; each match adds 1.
int CountPixels(const std::vector<uint32_t>& pixels, uint32_t value) {
  int count = 0;
  for (uint32_t pixel : pixels) count += pixel == value;
  return count;
}

// A fatal assertion here skips the test body but not TearDown, which therefore checks each pointer
// before releasing it.
void DrawTest::SetUp() {
  ASSERT_TRUE(g_glDebug);
  // The baseline is taken before the device exists, so errors raised while creating it also count
  // against the test.
  m_glErrors = prism::test::GLErrorCount();
  m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(m_d3d, nullptr);
  m_window = prism_test::CreateTestWindow(200, 200);
  ASSERT_NE(m_window, nullptr);
  D3DPRESENT_PARAMETERS pp = Params();
  ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &pp, &m_device),
            D3D_OK);
}

void DrawTest::TearDown() {
  EXPECT_EQ(prism::test::GLErrorCount(), m_glErrors) << "GL errors during the test (see standard error)";
  // The device goes first, then the interface that made it, then the window it presents to.
  // Release returns the references left, so anything but 0 means a test kept one.
  if (m_device) {
    EXPECT_EQ(m_device->Release(), 0u) << "a test leaked a reference on the device";
  }
  if (m_d3d) m_d3d->Release();
  if (m_window) DestroyWindow(m_window);
}

D3DPRESENT_PARAMETERS DrawTest::Params() const {
  return prism_test::WindowedParams(m_window, kWidth, kHeight, D3DFMT_A8R8G8B8);
}

void DrawTest::Begin(D3DCOLOR clear) {
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
}

std::vector<uint32_t> DrawTest::End() {
  // gtest's fatal assertions need a function returning void, so a failure here is recorded and the
  // read-back still runs.
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  return prism_test::ReadBackBuffer(m_device);
}

void DrawTest::UseVertexColor() {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  m_device->SetFVF(kColorFVF);
}

void DrawTest::DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float z) {
  // The corners run clockwise on screen from the top left, so the fan's triangles (0, 1, 2) and
  // (0, 2, 3) survive the default counter-clockwise culling.
  const ColorVertex quad[4] = {
      {x0, y0, z, 1.0f, color}, {x1, y0, z, 1.0f, color}, {x1, y1, z, 1.0f, color}, {x0, y1, z, 1.0f, color}};
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColorVertex)), D3D_OK);
}

// The caller owns the returned reference and must release it. Null comes back if creation fails,
// so callers check before use.
IDirect3DTexture9* DrawTest::MakeTexture(UINT width, UINT height, D3DFORMAT format, const void* texels) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  if (!texture) return nullptr;
  // Any format but the two 32-bit ones is taken as 16-bit: a row of 4 texels is 16 bytes or 8.
  const UINT texelSize = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The source rows are tightly packed, but the locked rows lie Pitch bytes apart, which can be
  // more than the texels need, so each row is copied on its own.
  for (UINT y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                static_cast<const uint8_t*>(texels) + y * width * texelSize, width * texelSize);
  texture->UnlockRect(0);
  return texture;
}

}  // namespace d3d9_pipeline_tests
