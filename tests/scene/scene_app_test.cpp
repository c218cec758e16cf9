// CSceneApp on the headless backend with the real device: defaults, caps
// check, hook order, key polling and turning, effect parameters, the light
// marker, and the projection after a reset.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "prism_testing/gdi_hooks.h"
#include "prism_testing/window_hooks.h"
#include "scene_test_app.h"

namespace {

using prism_test::SceneTestApp;
using Hooks = std::vector<std::string>;

// Top-left corners of every 6 x 6 block of the marker's colour (0xFFFFC0) in a
// BGRA frame. Shading can give single pixels that colour; only the marker
// gives a whole block.
std::vector<std::pair<int, int>> MarkerSquares(const std::vector<unsigned char>& frame, int w, int h) {
  auto isMarker = [&](int x, int y) {
    const unsigned char* p = &frame[(static_cast<size_t>(y) * w + x) * 4];
    return p[0] == 0xC0 && p[1] == 0xFF && p[2] == 0xFF;
  };
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y + 6 <= h; ++y)
    for (int x = 0; x + 6 <= w; ++x) {
      bool all = true;
      for (int dy = 0; dy < 6 && all; ++dy)
        for (int dx = 0; dx < 6 && all; ++dx) all = isMarker(x + dx, y + dy);
      if (all) found.push_back({x, y});
    }
  return found;
}

TEST(SceneDefaults, ConstructorSetsTitleSizeDepthBufferAndStartAngles) {
  SceneTestApp app;
  EXPECT_STREQ(app.m_pszTitle, "Prism");
  EXPECT_EQ(app.m_dwInitialWidth, 500u);
  EXPECT_EQ(app.m_dwInitialHeight, 375u);
  EXPECT_TRUE(app.m_Enumerator.UsesDepthBuffer);
  EXPECT_TRUE(app.m_bLoading);
  ASSERT_NE(app.m_pMeshObject, nullptr);
  EXPECT_STREQ(app.m_pMeshObject->m_szName, "CD3DFile_Mesh");
  EXPECT_NE(app.m_pFont, nullptr);
  EXPECT_EQ(app.m_pEffect, nullptr);
  EXPECT_EQ(std::bit_cast<uint32_t>(app.m_fObjectPitch), 0xBEE00086u);
  EXPECT_EQ(app.m_fObjectYaw, 1.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(app.m_fLightPitch), 0x3EB08894u);
  EXPECT_EQ(std::bit_cast<uint32_t>(app.m_fLightYaw), 0xBF38F0FAu);
  EXPECT_FALSE(app.m_Keys.bUp || app.m_Keys.bDown || app.m_Keys.bLeft || app.m_Keys.bRight || app.m_Keys.bShift);
}

TEST(SceneCaps, NeedsPixelShaders20AndVertexShaders11UnlessVerticesAreInSoftware) {
  struct Case {
    DWORD ps, vs, behavior;
    HRESULT expected;
  } cases[] = {
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(1, 1), D3DCREATE_HARDWARE_VERTEXPROCESSING, S_OK},
      {D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, S_OK},
      {D3DPS_VERSION(1, 4), D3DVS_VERSION(3, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING, E_FAIL},
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(1, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING, S_OK},
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(1, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING, E_FAIL},
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(1, 0), D3DCREATE_MIXED_VERTEXPROCESSING, E_FAIL},
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(1, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, E_FAIL},
      {D3DPS_VERSION(2, 0), 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, S_OK},
      {0, D3DVS_VERSION(1, 1), D3DCREATE_HARDWARE_VERTEXPROCESSING, E_FAIL},
  };
  SceneTestApp app;
  for (const Case& c : cases) {
    D3DCAPS9 caps = {};
    caps.PixelShaderVersion = c.ps;
    caps.VertexShaderVersion = c.vs;
    EXPECT_EQ(app.ValidateDeviceCaps(&caps, c.behavior, D3DFMT_X8R8G8B8), c.expected)
        << std::hex << "ps " << c.ps << " vs " << c.vs << " flags " << c.behavior;
  }
}

// The scene created for real: window, device, mesh, effect and font.
class SceneRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    // The pause counter is process-wide: application objects of earlier tests
    // in this process left theirs. This one's constructor paused once.
    g_nPauseDepth = 1;
    ASSERT_EQ(m_app.Create(GetModuleHandleA(nullptr)), S_OK);
    ASSERT_NE(m_app.m_pDevice, nullptr);
    ASSERT_NE(m_app.m_pEffect, nullptr);
    ASSERT_TRUE(m_app.m_bRunning);
  }
  void TearDown() override {
    if (m_app.m_hAppWnd) SendMessageA(m_app.m_hAppWnd, WM_CLOSE, 0, 0);
    prism::test::ResetWindowSystem();
  }

  // One frame as the shell steps it, with the given frame time.
  void Step(float delta) {
    m_app.m_fFrameDelta = delta;
    ASSERT_EQ(m_app.StepFrame(), S_OK);
  }

  // Renders one frame and reads the back buffer back (BGRA, top row first)
  // through an off-screen system-memory surface, as the capture does.
  std::vector<unsigned char> Frame(int* width, int* height) {
    EXPECT_EQ(m_app.RenderFrame(), S_OK);
    return ReadBack(width, height);
  }
  std::vector<unsigned char> ReadBack(int* width, int* height) {
    std::vector<unsigned char> bgra;
    IDirect3DDevice9* dev = m_app.m_pDevice;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
        SUCCEEDED(dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(dev->GetRenderTargetData(back, copy)) && SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
      *width = static_cast<int>(desc.Width);
      *height = static_cast<int>(desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(lr.pBits) + y * lr.Pitch;
        bgra.insert(bgra.end(), row, row + desc.Width * 4);
      }
      copy->UnlockRect();
    }
    if (copy) copy->Release();
    if (back) back->Release();
    EXPECT_FALSE(bgra.empty()) << "cannot read the back buffer";
    return bgra;
  }

  prism_test::MediaFolder m_media;
  SceneTestApp m_app;
};

TEST_F(SceneRunTest, StartUpRunsTheHooksInOrderAndPaintsTheLoadingLineOnce) {
  EXPECT_EQ(m_app.hooks, (Hooks{"InitScene", "InitDeviceObjects", "RestoreVolatileObjects"}));
  EXPECT_FALSE(m_app.m_bLoading);
  ASSERT_EQ(m_app.m_pMeshObject->m_dwMaterialCount, 2u);
  EXPECT_NE(m_app.m_pMeshObject->m_pDrawMesh, nullptr);

  // The loading line: dark text centred in the white client area.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(prism::test::LastWindowImage(m_app.m_hAppWnd, &pixels, &w, &h));
  ASSERT_EQ(w, 500);
  ASSERT_EQ(h, 375);
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((pixels[y * w + x] & 0xFF) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no text painted";
  EXPECT_NEAR((left + right) / 2.0, 250, 12);
  EXPECT_NEAR((top + bottom) / 2.0, 187, 8);
  EXPECT_LT(bottom - top, 30) << "one line";

  // Later paints do not draw it again.
  std::vector<uint32_t> before = pixels;
  SendMessageA(m_app.m_hAppWnd, WM_PAINT, 0, 0);
  prism::test::PumpMessages();
  ASSERT_TRUE(prism::test::LastWindowImage(m_app.m_hAppWnd, &pixels, &w, &h));
  EXPECT_EQ(pixels, before);
}

TEST_F(SceneRunTest, ArrowKeysTurnTheObjectOrWithShiftOnlyTheLight) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    bool paused;
    float dObjectYaw, dObjectPitch, dLightYaw, dLightPitch;  // in frame times
    ArrowKeyState shown;
  } cases[] = {
      {"left", {VK_LEFT}, false, +1, 0, 0, 0, {0, 0, 1, 0, 0}},
      {"right", {VK_RIGHT}, false, -1, 0, 0, 0, {0, 0, 0, 1, 0}},
      {"up", {VK_UP}, false, 0, +1, 0, 0, {1, 0, 0, 0, 0}},
      {"down", {VK_DOWN}, false, 0, -1, 0, 0, {0, 1, 0, 0, 0}},
      {"left and right", {VK_LEFT, VK_RIGHT}, false, 0, 0, 0, 0, {0, 0, 1, 1, 0}},
      {"up and down", {VK_UP, VK_DOWN}, false, 0, 0, 0, 0, {1, 1, 0, 0, 0}},
      {"up and left", {VK_UP, VK_LEFT}, false, +1, +1, 0, 0, {1, 0, 1, 0, 0}},
      {"shift left", {VK_SHIFT, VK_LEFT}, false, 0, 0, +1, 0, {0, 0, 1, 0, 1}},
      {"shift up right", {VK_SHIFT, VK_UP, VK_RIGHT}, false, 0, 0, -1, +1, {1, 0, 0, 1, 1}},
      {"shift down", {VK_SHIFT, VK_DOWN}, false, 0, 0, 0, -1, {0, 1, 0, 0, 1}},
      {"paused left", {VK_LEFT}, true, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
      {"paused shift left", {VK_SHIFT, VK_LEFT}, true, 0, 0, 0, 0, {0, 0, 0, 0, 1}},
  };
  const float d = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float oy = m_app.m_fObjectYaw, op = m_app.m_fObjectPitch, ly = m_app.m_fLightYaw, lp = m_app.m_fLightPitch;
    for (UINT k : c.keys) prism::test::InjectKeyDown(k);
    if (c.paused) m_app.SetPaused(true);
    ASSERT_EQ(m_app.m_bRunning, !c.paused);
    Step(d);
    if (c.paused) m_app.SetPaused(false);
    for (UINT k : c.keys) prism::test::InjectKeyUp(k);
    prism::test::PumpMessages();

    EXPECT_FLOAT_EQ(m_app.m_fObjectYaw - oy, c.dObjectYaw * d);
    EXPECT_FLOAT_EQ(m_app.m_fObjectPitch - op, c.dObjectPitch * d);
    EXPECT_FLOAT_EQ(m_app.m_fLightYaw - ly, c.dLightYaw * d);
    EXPECT_FLOAT_EQ(m_app.m_fLightPitch - lp, c.dLightPitch * d);
    EXPECT_EQ(m_app.m_Keys.bUp, c.shown.bUp);
    EXPECT_EQ(m_app.m_Keys.bDown, c.shown.bDown);
    EXPECT_EQ(m_app.m_Keys.bLeft, c.shown.bLeft);
    EXPECT_EQ(m_app.m_Keys.bRight, c.shown.bRight);
    EXPECT_EQ(m_app.m_Keys.bShift, c.shown.bShift);
  }
}

TEST_F(SceneRunTest, OneRadianPerSecondOfFrameTimeAndTheWorldMatrixFollows) {
  const float yaw = m_app.m_fObjectYaw;
  prism::test::InjectKeyDown(VK_LEFT);
  for (float delta : {0.125f, 0.375f, 0.5f}) Step(delta);
  prism::test::InjectKeyUp(VK_LEFT);
  EXPECT_FLOAT_EQ(m_app.m_fObjectYaw, yaw + 1.0f);

  // World = RotationY(yaw) x RotationX(pitch), and the device gets it.
  D3DXMATRIX rx, ry, expected, onDevice;
  D3DXMatrixRotationX(&rx, m_app.m_fObjectPitch);
  D3DXMatrixRotationY(&ry, m_app.m_fObjectYaw);
  D3DXMatrixMultiply(&expected, &ry, &rx);
  ASSERT_EQ(m_app.m_pDevice->GetTransform(D3DTS_WORLD, &onDevice), S_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(m_app.m_matWorld.m[r][c], expected.m[r][c], 1e-6f) << r << c;
      EXPECT_EQ(onDevice.m[r][c], m_app.m_matWorld.m[r][c]) << r << c;
    }
}

TEST_F(SceneRunTest, CameraProjectionAndTheStartLightOfTheFrame) {
  // The camera: identity with (0, 0, 4) in the translation row.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m_app.m_matView.m[r][c], (r == c ? 1.0f : 0.0f) + (r == 3 && c == 2 ? 4.0f : 0.0f), 1e-6f);
  const float s = 2.4142136f, aspect = 500.0f / 375.0f;
  EXPECT_NEAR(m_app.m_matProj._11, s / aspect, 1e-5f);
  EXPECT_NEAR(m_app.m_matProj._22, s, 1e-5f);
  EXPECT_NEAR(m_app.m_matProj._33, 100.0f / 99.0f, 1e-5f);
  EXPECT_NEAR(m_app.m_matProj._34, 1.0f, 1e-6f);
  EXPECT_NEAR(m_app.m_matProj._43, -100.0f / 99.0f, 1e-5f);

  Step(0.0f);
  m_app.m_fAppTime = 0;
  int w = 0, h = 0;
  std::vector<unsigned char> frame = Frame(&w, &h);

  D3DXVECTOR4 lightPos;
  ASSERT_EQ(m_app.m_pEffect->GetVector("LightPos", &lightPos), S_OK);
  EXPECT_NEAR(lightPos.x, 2.415f, 2e-3f);
  EXPECT_NEAR(lightPos.y, 1.586f, 2e-3f);
  EXPECT_NEAR(lightPos.z, 0.807f, 2e-3f);
  EXPECT_NEAR(lightPos.w, 0.0f, 1e-6f);

  // The world-space light, and where the marker goes: right of the window.
  D3DXVECTOR4 start(0, 0, -3, 0), world, clip;
  D3DXVec4Transform(&world, &start, &m_app.m_matLight);
  EXPECT_NEAR(world.x, 1.984f, 2e-3f);
  EXPECT_NEAR(world.y, 0.761f, 2e-3f);
  EXPECT_NEAR(world.z, -2.118f, 2e-3f);
  D3DXMATRIX vp;
  D3DXMatrixMultiply(&vp, &m_app.m_matView, &m_app.m_matProj);
  D3DXVECTOR4 point(world.x, world.y, world.z, 1);
  D3DXVec4Transform(&clip, &point, &vp);
  EXPECT_NEAR(500 * (0.5f * clip.x / clip.w + 0.5f), 727.1f, 0.2f);
  EXPECT_NEAR(375 * (-0.5f * clip.y / clip.w + 0.5f), 4.5f, 0.2f);

  // So no marker square is in the frame.
  ASSERT_EQ(w, 500);
  ASSERT_EQ(h, 375);
  EXPECT_TRUE(MarkerSquares(frame, w, h).empty());
}

TEST_F(SceneRunTest, MarkerCoversSixBySixPixelsAtTheLightOnceItIsInView) {
  // The light straight between the camera and the ewer: the screen centre.
  m_app.m_fLightYaw = 0;
  m_app.m_fLightPitch = 0;
  Step(0.0f);
  int w = 0, h = 0;
  std::vector<unsigned char> frame = Frame(&w, &h);
  ASSERT_EQ(w, 500);
  // Pixel centres from sx - 3 to sx + 3 (250 +- 3) and sy - 3 to sy + 3 (187.5 +- 3).
  auto squares = MarkerSquares(frame, w, h);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0].first, 247);
  EXPECT_EQ(squares[0].second, 185);
}

// In fullscreen the back buffer has the display mode's size while the client
// rectangle keeps the windowed size; the marker is placed in back-buffer pixels.
TEST_F(SceneRunTest, MarkerIsAtTheLightInFullscreenToo) {
  m_app.m_fLightYaw = 0;
  m_app.m_fLightPitch = 0;
  SendMessageA(m_app.m_hAppWnd, WM_COMMAND, SHELL_CMD_TOGGLE_FULLSCREEN, 0);
  ASSERT_TRUE(m_app.m_bRunning);
  ASSERT_NE(m_app.m_BackBufferDesc.Width, 500u) << "the fullscreen back buffer has the mode's size";
  Step(0.0f);
  int w = 0, h = 0;
  std::vector<unsigned char> frame = Frame(&w, &h);
  ASSERT_EQ(static_cast<UINT>(w), m_app.m_BackBufferDesc.Width);
  auto squares = MarkerSquares(frame, w, h);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0].first, static_cast<int>(std::ceil(w / 2.0 - 3)));
  EXPECT_EQ(squares[0].second, static_cast<int>(std::ceil(h / 2.0 - 3)));
}

// Without a drawing copy (its restore failed) or with no materials, no subset
// is drawn, but the marker and the overlay still are.
TEST_F(SceneRunTest, NoSubsetIsDrawnWithoutADrawingCopyOrMaterials) {
  m_app.m_fLightYaw = 0;  // the marker at the centre, where the ewer would be
  m_app.m_fLightPitch = 0;
  Step(0.0f);
  int w = 0, h = 0;
  auto blueAround = [&](const std::vector<unsigned char>& f, int cx, int cy) {
    int n = 0;
    for (int y = cy - 40; y < cy + 40; ++y)
      for (int x = cx - 40; x < cx + 40; ++x) {
        const unsigned char* p = &f[(static_cast<size_t>(y) * w + x) * 4];
        n += p[0] == 0xFF && p[1] == 0 && p[2] == 0;
      }
    return n;
  };
  auto yellowHelp = [&](const std::vector<unsigned char>& f) {  // "Use arrow keys to rotate object"
    int n = 0;
    for (int y = h - 40; y < h - 24; ++y)
      for (int x = 0; x < 300; ++x) {
        const unsigned char* p = &f[(static_cast<size_t>(y) * w + x) * 4];
        n += p[2] > 200 && p[1] > 200 && p[0] < 100;
      }
    return n;
  };

  std::vector<unsigned char> full = Frame(&w, &h);
  EXPECT_LT(blueAround(full, 250, 240), 6400 / 2) << "the ewer is drawn normally";

  m_app.m_pMeshObject->ReleaseVolatileObjects();
  std::vector<unsigned char> noCopy = Frame(&w, &h);
  EXPECT_EQ(blueAround(noCopy, 250, 240), 6400);
  EXPECT_EQ(MarkerSquares(noCopy, w, h).size(), 1u);
  EXPECT_GT(yellowHelp(noCopy), 20);

  m_app.m_pMeshObject->DestroyDeviceObjects();
  ASSERT_EQ(m_app.m_pMeshObject->LoadFromFile(m_app.m_pDevice, PRISM_SOURCE_ROOT "/tests/mesh/data/plain_cube.x"), S_OK);
  ASSERT_EQ(m_app.m_pMeshObject->RestoreVolatileObjects(m_app.m_pDevice), S_OK);
  // The loader gives a mesh without a material list one default material;
  // a load that reported none is what the arrays look like without them.
  CMeshObject& mesh = *m_app.m_pMeshObject;
  ASSERT_EQ(mesh.m_dwMaterialCount, 1u);
  ASSERT_EQ(mesh.m_ppTextureArray[0], nullptr);
  delete[] mesh.m_ppTextureArray;
  delete[] mesh.m_pMaterialArray;
  mesh.m_ppTextureArray = nullptr;
  mesh.m_pMaterialArray = nullptr;
  mesh.m_dwMaterialCount = 0;
  std::vector<unsigned char> noMaterials = Frame(&w, &h);
  EXPECT_EQ(blueAround(noMaterials, 250, 240), 6400);
  EXPECT_EQ(MarkerSquares(noMaterials, w, h).size(), 1u);
  EXPECT_GT(yellowHelp(noMaterials), 20);
}

// The overlay: the same font, drawing the expected texts at the expected places
// on a frame cleared to the scene's colour, gives the same pixels in the top
// and bottom bands, where nothing else is drawn.
TEST_F(SceneRunTest, OverlayIsTheFiveLinesInYellowAtTheirPlaces) {
  Step(0.0f);
  lstrcpyA(m_app.m_szFrameLine, "59.94 fps (500x375), X8R8G8B8 (D16)");
  int w = 0, h = 0;
  std::vector<unsigned char> scene = Frame(&w, &h);
  ASSERT_EQ(h, 375);

  IDirect3DDevice9* dev = m_app.m_pDevice;
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0), S_OK);
  ASSERT_EQ(dev->BeginScene(), S_OK);
  const struct {
    float y;
    const char* text;
  } lines[] = {
      {0.0f, "59.94 fps (500x375), X8R8G8B8 (D16)"},
      {20.0f, m_app.m_szDeviceDesc},
      {355.0f, "Arrow keys: Up=0 Down=0 Left=0 Right=0"},
      {335.0f, "Use arrow keys to rotate object"},
      {315.0f, "Press 'F2' to configure display"},
  };
  for (const auto& line : lines) EXPECT_EQ(m_app.m_pFont->DrawString(2.0f, line.y, 0xFFFFFF00, line.text, 0), S_OK);
  ASSERT_EQ(dev->EndScene(), S_OK);
  std::vector<unsigned char> reference = ReadBack(&w, &h);
  ASSERT_EQ(scene.size(), reference.size());

  int differing = 0, yellow = 0;
  for (int y = 0; y < h; ++y) {
    if (y >= 40 && y < 315) continue;
    for (int x = 0; x < w; ++x) {
      size_t i = (static_cast<size_t>(y) * w + x) * 4;
      differing += scene[i] != reference[i] || scene[i + 1] != reference[i + 1] || scene[i + 2] != reference[i + 2];
      yellow += reference[i] < 100 && reference[i + 1] > 200 && reference[i + 2] > 200;
    }
  }
  EXPECT_GT(yellow, 500) << "the reference lines were drawn";
  EXPECT_EQ(differing, 0) << "texts, places or colour of the overlay differ";
}

TEST_F(SceneRunTest, ShiftValueRisesOverTenSecondsOfApplicationTime) {
  struct Case {
    float appTime;
    float low, high;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},
      {2.5f, 0.25f, 0.25f},
      {5.0f, 0.5f, 0.5f},
      {9.0f, 0.9f - 1e-6f, 0.9f + 1e-6f},
      {10.0f, 1e-9f, 1e-7f},  // just above 0: the single-precision 0.1 is slightly above 0.1
      {15.0f, 0.5f - 1e-6f, 0.5f + 1e-6f},
  };
  Step(0.0f);
  for (const Case& c : cases) {
    m_app.m_fAppTime = c.appTime;
    ASSERT_EQ(m_app.RenderFrame(), S_OK);
    float shift = -1;
    ASSERT_EQ(m_app.m_pEffect->GetFloat("fShift", &shift), S_OK);
    EXPECT_GE(shift, c.low) << c.appTime;
    EXPECT_LE(shift, c.high) << c.appTime;
  }

  // And the effect shows it: the lustre band is below the foot at 0 s and
  // round the middle of the ewer at 5 s.
  int w = 0, h = 0;
  m_app.m_fAppTime = 0.0f;
  std::vector<unsigned char> early = Frame(&w, &h);
  m_app.m_fAppTime = 5.0f;
  std::vector<unsigned char> middle = Frame(&w, &h);
  ASSERT_EQ(early.size(), middle.size());
  int changed = 0;
  for (size_t i = 0; i + 3 < early.size(); i += 4)
    if (std::abs(early[i] - middle[i]) > 24) ++changed;  // the blue channel drops under the golden band
  EXPECT_GT(changed, 1000);
}

TEST_F(SceneRunTest, ResetRebuildsTheProjectionForTheNewAspectAndKeepsTheAngles) {
  const float oy = m_app.m_fObjectYaw, ly = m_app.m_fLightYaw;
  m_app.hooks.clear();
  prism::test::InjectUserResize(m_app.m_hAppWnd, 640, 360);
  prism::test::PumpMessages();
  EXPECT_EQ(m_app.hooks, (Hooks{"ReleaseVolatileObjects", "RestoreVolatileObjects"}));
  EXPECT_EQ(m_app.m_BackBufferDesc.Width, 640u);
  EXPECT_EQ(m_app.m_BackBufferDesc.Height, 360u);
  EXPECT_NEAR(m_app.m_matProj._11, 2.4142136f / (640.0f / 360.0f), 1e-5f);
  EXPECT_NEAR(m_app.m_matProj._22, 2.4142136f, 1e-5f);
  EXPECT_EQ(m_app.m_fObjectYaw, oy);
  EXPECT_EQ(m_app.m_fLightYaw, ly);
  EXPECT_NE(m_app.m_pMeshObject->m_pDrawMesh, nullptr) << "the drawing copy is made again";
}

TEST_F(SceneRunTest, CloseTakesTheSceneDownInOrder) {
  m_app.hooks.clear();
  SendMessageA(m_app.m_hAppWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(m_app.hooks, (Hooks{"ReleaseVolatileObjects", "DestroyDeviceObjects", "ShutdownScene"}));
  EXPECT_EQ(m_app.m_pMeshObject, nullptr);
  EXPECT_EQ(m_app.m_pFont, nullptr);
  EXPECT_EQ(m_app.m_pEffect, nullptr);
}

}  // namespace
