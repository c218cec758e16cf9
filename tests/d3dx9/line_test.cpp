// ID3DXLine on a headless device: widths 1 and 5, patterns and their scale,
// lines through a transform, the device state kept, and bad calls.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <functional>

#include "d3d9/d3d9_fixture.h"

namespace {

class LineTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 64, 64)), D3D_OK);
    ASSERT_EQ(D3DXCreateLine(m_device, &m_line), D3D_OK);
  }
  void TearDown() override {
    if (m_line) {
      EXPECT_EQ(m_line->Release(), 0u);
    }
    DeviceTest::TearDown();
  }
  // Which pixels the drawing covers, white on black.
  std::vector<bool> Covered(std::function<void()> draw) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    draw();
    m_device->EndScene();
    std::vector<bool> covered;
    for (uint32_t pixel : ReadBack()) covered.push_back((pixel & 0xFFFFFF) != 0);
    return covered;
  }
  static int Count(const std::vector<bool>& covered) { return (int)std::count(covered.begin(), covered.end(), true); }

  ID3DXLine* m_line = nullptr;
};

TEST_F(LineTest, WidthsOneAndFiveCoverTheirRows) {
  const D3DXVECTOR2 points[] = {{2, 10}, {30, 10}};
  EXPECT_EQ(m_line->GetWidth(), 1.0f);
  auto thin = Covered([&] { ASSERT_EQ(m_line->Draw(points, 2, 0xFFFFFFFF), D3D_OK); });
  EXPECT_NEAR(Count(thin), 28, 1);
  for (int x = 3; x < 29; ++x) EXPECT_TRUE(thin[10 * 64 + x]) << x;

  ASSERT_EQ(m_line->SetWidth(5.0f), D3D_OK);
  auto wide = Covered([&] { ASSERT_EQ(m_line->Draw(points, 2, 0xFFFFFFFF), D3D_OK); });
  EXPECT_EQ(Count(wide), 28 * 5);
  for (int y = 8; y <= 12; ++y) EXPECT_TRUE(wide[y * 64 + 15]) << y;
  EXPECT_FALSE(wide[7 * 64 + 15]);
  EXPECT_FALSE(wide[13 * 64 + 15]);

  // A vertical polyline turning a corner: both legs drawn.
  const D3DXVECTOR2 corner[] = {{40, 40}, {40, 60}, {60, 60}};
  auto bent = Covered([&] { ASSERT_EQ(m_line->Draw(corner, 3, 0xFFFFFFFF), D3D_OK); });
  EXPECT_TRUE(bent[50 * 64 + 40]);
  EXPECT_TRUE(bent[60 * 64 + 50]);
}

TEST_F(LineTest, PatternsRepeatAlongThePolylineAtTheirScale) {
  const D3DXVECTOR2 points[] = {{0, 20}, {64, 20}};
  for (float width : {1.0f, 5.0f}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(m_line->SetWidth(width), D3D_OK);
    ASSERT_EQ(m_line->SetPattern(0x0000FFFF), D3D_OK);
    ASSERT_EQ(m_line->SetPatternScale(1.0f), D3D_OK);
    auto dashed = Covered([&] { m_line->Draw(points, 2, 0xFFFFFFFF); });
    for (int x : {1, 8, 15, 33, 47}) EXPECT_TRUE(dashed[20 * 64 + x]) << x;
    for (int x : {17, 24, 31, 49, 62}) EXPECT_FALSE(dashed[20 * 64 + x]) << x;
    ASSERT_EQ(m_line->SetPatternScale(2.0f), D3D_OK);
    auto doubled = Covered([&] { m_line->Draw(points, 2, 0xFFFFFFFF); });
    for (int x : {1, 20, 31}) EXPECT_TRUE(doubled[20 * 64 + x]) << x;
    for (int x : {33, 50, 63}) EXPECT_FALSE(doubled[20 * 64 + x]) << x;
  }
  EXPECT_EQ(m_line->GetPattern(), 0x0000FFFFu);
  EXPECT_EQ(m_line->GetPatternScale(), 2.0f);
}

TEST_F(LineTest, DrawTransformPlacesClipSpaceOnTheViewport) {
  const D3DXVECTOR3 points[] = {{-1, 0.5f, 0}, {1, 0.5f, 0}};  // a quarter of the way down
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ASSERT_EQ(m_line->SetWidth(3.0f), D3D_OK);
  auto covered = Covered([&] { ASSERT_EQ(m_line->DrawTransform(points, 2, &identity, 0xFFFFFFFF), D3D_OK); });
  EXPECT_TRUE(covered[16 * 64 + 32]);
  EXPECT_FALSE(covered[32 * 64 + 32]);
  EXPECT_EQ(Count(covered), 64 * 3);
}

TEST_F(LineTest, TheDeviceStateComesBack) {
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_device->SetFVF(D3DFVF_XYZ);
  const D3DXVECTOR2 points[] = {{2, 2}, {20, 2}};
  Covered([&] {
    ASSERT_EQ(m_line->Begin(), D3D_OK);
    EXPECT_EQ(m_line->Begin(), D3DERR_INVALIDCALL);
    m_line->Draw(points, 2, 0x80FFFFFF);
    ASSERT_EQ(m_line->End(), D3D_OK);
  });
  DWORD cull = 0, blend = 1, fvf = 0;
  m_device->GetRenderState(D3DRS_CULLMODE, &cull);
  m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  m_device->GetFVF(&fvf);
  EXPECT_EQ(cull, (DWORD)D3DCULL_CW);
  EXPECT_EQ(blend, (DWORD)FALSE);
  EXPECT_EQ(fvf, (DWORD)D3DFVF_XYZ);
}

TEST_F(LineTest, BadCallsAndDeviceLoss) {
  const D3DXVECTOR2 points[] = {{2, 2}, {20, 2}};
  EXPECT_EQ(m_line->Draw(points, 1, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->Draw(nullptr, 2, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->DrawTransform(nullptr, 2, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->SetWidth(0.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->SetPatternScale(-1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_line->SetAntialias(TRUE), D3D_OK);
  EXPECT_EQ(m_line->GetAntialias(), TRUE);
  EXPECT_EQ(m_line->SetGLLines(TRUE), D3D_OK);
  EXPECT_EQ(m_line->GetGLLines(), TRUE);
  ID3DXLine* other = reinterpret_cast<ID3DXLine*>(1);
  EXPECT_EQ(D3DXCreateLine(nullptr, &other), D3DERR_INVALIDCALL);
  EXPECT_EQ(other, nullptr);
  Covered([&] { m_line->Draw(points, 2, 0xFFFFFFFF); });
  EXPECT_EQ(m_device->Reset(&m_pp), D3DERR_INVALIDCALL);  // its state block is in the way
  EXPECT_EQ(m_line->OnLostDevice(), D3D_OK);
  ASSERT_EQ(m_device->Reset(&m_pp), D3D_OK);
  EXPECT_EQ(m_line->OnResetDevice(), D3D_OK);
  EXPECT_GT(Count(Covered([&] { m_line->Draw(points, 2, 0xFFFFFFFF); })), 10);
}

}  // namespace
