// The device on headless llvmpipe: clears read back in each back-buffer format,
// scene pairing, reset, reset refusals, loss and recovery, reference counts.
#include <prism_testing/device_hooks.h>
#include <prism_testing/window_hooks.h>

#include "d3d9_fixture.h"

namespace d3d9_tests {
namespace {

// One device per format is cleared and read back as raw values. Create overwrites m_device and
// TearDown releases only what is there at the end, so each device has to be released inside the
// loop.
TEST_F(DeviceTest, ClearColourInEachBackBufferFormat) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR colour;
    // The value in the format's own bit layout, with 16-bit formats in the low half. Full green in
    // X1R5G5B5 is 31 << 5 = 0x03E0; opaque red in A2R10G10B10 is 3 << 30 plus 1023 << 20 =
    // 0xFFF00000.
    uint32_t expected;
    uint32_t mask;  // bits the format stores
  } cases[] = {
      {D3DFMT_A8R8G8B8, D3DCOLOR_ARGB(0x80, 0xFF, 0x40, 0x20), 0x80FF4020u, 0xFFFFFFFFu},
      {D3DFMT_X8R8G8B8, D3DCOLOR_ARGB(0x00, 0x34, 0x56, 0x78), 0x345678u, 0x00FFFFFFu},
      {D3DFMT_R5G6B5, D3DCOLOR_XRGB(0xFF, 0x00, 0xFF), 0xF81Fu, 0xFFFFu},
      {D3DFMT_X1R5G5B5, D3DCOLOR_XRGB(0x00, 0xFF, 0x00), 0x03E0u, 0x7FFFu},
      {D3DFMT_A1R5G5B5, D3DCOLOR_ARGB(0xFF, 0x00, 0x00, 0xFF), 0x801Fu, 0xFFFFu},
      {D3DFMT_A2R10G10B10, D3DCOLOR_ARGB(0xFF, 0xFF, 0x00, 0x00), 0xFFF00000u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    // Creation is tried whatever the answer is, so that the check and the creation are compared in
    // both directions.
    const HRESULT supported = m_d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.format, TRUE);
    const HRESULT created = Create(Windowed(m_window, 16, 8, c.format));
    if (supported != D3D_OK) {
      // What the checks refuse, creation refuses too.
      EXPECT_EQ(created, D3DERR_INVALIDCALL) << c.format;
      continue;
    }
    ASSERT_EQ(created, D3D_OK) << c.format;
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 16u * 8u);
    for (uint32_t p : pixels) ASSERT_EQ(p & c.mask, c.expected) << "format " << c.format;
    EXPECT_EQ(m_device->Release(), 0u);
    // TearDown releases a non-null m_device, so a stale pointer here would be released twice.
    m_device = nullptr;
  }
}

// Three clears are layered: black over everything, red limited by the viewport, then blue limited
// by both the viewport and a rectangle. Pixels on either side of each border show which clears
// reached them.
TEST_F(DeviceTest, ClearHonoursViewportAndRectangles) {
  ASSERT_EQ(Create(Windowed(m_window, 40, 30)), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // Starts at (10,5) and is 20x10, so it covers x 10 to 29 and y 5 to 14; column 30 and row 15 are
  // already outside.
  const D3DVIEWPORT9 viewport = {10, 5, 20, 10, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  const D3DRECT rect = {0, 0, 15, 8};  // cut by the viewport to (10,5)-(15,8)
  ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBack();
  // Rows are 40 pixels wide, so (10,5) is element 210. The mask drops the X byte, whose content is
  // not defined.
  auto at = [&](int x, int y) { return pixels[y * 40 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(9, 5), 0x000000u);   // left of the viewport
  EXPECT_EQ(at(10, 4), 0x000000u);  // above it
  EXPECT_EQ(at(10, 5), 0x0000FFu);  // top-left: both clears
  EXPECT_EQ(at(14, 7), 0x0000FFu);
  EXPECT_EQ(at(15, 7), 0xFF0000u);  // right of the rectangle
  EXPECT_EQ(at(14, 8), 0xFF0000u);  // below it
  EXPECT_EQ(at(29, 14), 0xFF0000u);
  EXPECT_EQ(at(30, 14), 0x000000u);
  EXPECT_EQ(at(29, 15), 0x000000u);
  // A count of one promises a rectangle, so a null array with it is refused rather than taken as a
  // full clear.
  EXPECT_EQ(m_device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Three devices are made in turn: without a depth buffer, with depth only, and with depth and
// stencil. A clear that names a buffer the device lacks fails as a whole.
TEST_F(DeviceTest, DepthAndStencilClearsNeedTheirBuffers) {
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 8, 8);
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Release(), 0u);
  m_device = nullptr;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24X8;
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // D24X8 has 24 depth bits and 8 unused ones, so there is no stencil to clear even though a depth
  // buffer is bound.
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Release(), 0u);
  m_device = nullptr;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
}

// Each case spoils one aspect of parameters that start out as a plain 32x32 windowed set, so a
// refusal can be put down to that change. The calls after the table cover the arguments outside
// the parameters.
TEST_F(DeviceTest, CreationRefusesImpossibleParameters) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; a case that needs a
    // capture would not convert.
    void (*change)(D3DPRESENT_PARAMETERS&);
  } cases[] = {
      {"depth format GL lacks", [](D3DPRESENT_PARAMETERS& pp) {
         pp.EnableAutoDepthStencil = TRUE;
         pp.AutoDepthStencilFormat = D3DFMT_D15S1;
       }},
      {"multisampling with FLIP", [](D3DPRESENT_PARAMETERS& pp) {
         pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
         // Multisampled back buffers go only with D3DSWAPEFFECT_DISCARD.
         pp.SwapEffect = D3DSWAPEFFECT_FLIP;
       }},
      {"quality without a type", [](D3DPRESENT_PARAMETERS& pp) { pp.MultiSampleQuality = 1; }},
      {"four back buffers", [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferCount = 4; }},
      {"refresh rate in a window", [](D3DPRESENT_PARAMETERS& pp) { pp.FullScreen_RefreshRateInHz = 60; }},
      {"unlisted fullscreen mode", [](D3DPRESENT_PARAMETERS& pp) {
         pp.Windowed = FALSE;
         // 700x500 is not among the adapter's modes. In a window the same size would be fine,
         // since only fullscreen sizes are matched against the list.
         pp.BackBufferWidth = 700;
         pp.BackBufferHeight = 500;
       }},
      {"bad interval", [](D3DPRESENT_PARAMETERS& pp) { pp.PresentationInterval = 3; }},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so that one case's change does not carry over into the next.
    D3DPRESENT_PARAMETERS pp = Windowed(m_window, 32, 32);
    c.change(pp);
    EXPECT_EQ(Create(pp), D3DERR_INVALIDCALL) << c.what;
    // A refused creation must leave the pointer null, or TearDown would call Release through it.
    EXPECT_EQ(m_device, nullptr) << c.what;
  }
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 32, 32);
  // The behaviour flags must name software, hardware or mixed vertex processing; zero names none.
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, 0, &pp, &m_device), D3DERR_INVALIDCALL)
      << "no vertex processing flag";
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, nullptr, &m_device),
            D3DERR_INVALIDCALL);
  // With a null focus window the device window is the only one given, so the refusal depends on
  // this handle being checked. The parameters are otherwise the valid windowed set.
  pp.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_device),
            D3DERR_INVALIDCALL)
      << "no such window";
  pp.hDeviceWindow = nullptr;
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_device),
            D3DERR_INVALIDCALL)
      << "no window at all";
  EXPECT_EQ(m_device, nullptr);
}

// Create copies its argument into m_pp and hands that copy to CreateDevice, so the filled-in
// values appear in m_pp while the local pp keeps its zeros. The expected 320x240 is the default
// client size of TestWindow.
TEST_F(DeviceTest, WindowedDefaultsComeFromTheClientAreaAndDesktop) {
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 0, 0, D3DFMT_UNKNOWN);
  // Zero back buffers is accepted and means one, which is written back as 1.
  pp.BackBufferCount = 0;
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(m_pp.BackBufferWidth, 320u);
  EXPECT_EQ(m_pp.BackBufferHeight, 240u);
  EXPECT_EQ(m_pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(m_pp.BackBufferCount, 1u);
}

// The driver may lack 4x multisampling, so support is asked first and the test is skipped without
// it. The depth buffer is created along with the colour buffer and cleared in the same call.
TEST_F(DeviceTest, MultisampledBackBufferResolvesOnReadBack) {
  DWORD levels = 0;
  if (m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                        &levels) != D3D_OK)
    GTEST_SKIP() << "no 4x multisampling on this driver";
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 16, 16);
  pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(Create(pp), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  // The description is a copy, so the surface can go now. Held longer, its reference would keep
  // the device's count above zero in TearDown.
  back->Release();
  EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0), D3D_OK);
  // Element 17 is pixel (1,1) of a 16-wide frame. All four samples hold the clear colour, so
  // resolving them gives that colour unchanged.
  EXPECT_EQ(ReadBack()[17] & 0xFFFFFF, 0x204060u);
}

// Locking is refused on a back buffer created without the lockable flag. With the flag, a lock
// sees what the GPU cleared, and what the CPU writes through it is in the next read-back.
TEST_F(DeviceTest, LockableBackBufferReadsAndWritesTheFramebuffer) {
  ASSERT_EQ(Create(Windowed(m_window, 8, 4)), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "not created lockable";
  back->Release();
  EXPECT_EQ(m_device->Release(), 0u);
  m_device = nullptr;

  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 8, 4);
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  ASSERT_EQ(Create(pp), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Right and bottom are exclusive, so this is the single pixel (2,1). pBits then points at that
  // pixel and not at the start of the surface.
  const RECT pixel = {2, 1, 3, 2};
  ASSERT_EQ(back->LockRect(&locked, &pixel, 0), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits) & 0xFFFFFF, 0xFF0000u);
  *static_cast<uint32_t*>(locked.pBits) = 0xFF0000FF;
  // The write is complete only once the surface is unlocked, so this has to come before the
  // read-back.
  ASSERT_EQ(back->UnlockRect(), D3D_OK);
  back->Release();
  const std::vector<uint32_t> pixels = ReadBack();
  // Row 1, column 2 is element 10 and holds the written blue. Its neighbour, element 11, must
  // still be red, which shows that the unlock wrote no more than the locked rectangle.
  EXPECT_EQ(pixels[1 * 8 + 2] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixels[1 * 8 + 3] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
}

// Scenes do not nest. A refused BeginScene leaves the open scene as it was, so one EndScene still
// closes it and a second one fails.
TEST_F(DeviceTest, SceneCallsPair) {
  ASSERT_EQ(Create(Windowed(m_window, 8, 8)), D3D_OK);
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
}

// A Reset replaces the back buffer and sets the viewport to cover all of it, whatever it was
// before.
TEST_F(DeviceTest, ResetToANewSize) {
  ASSERT_EQ(Create(Windowed(m_window, 32, 16)), D3D_OK);
  // If this survived the Reset, the later clear would fill only 4x4 pixels from (1,1) and the
  // check of the last pixel would fail.
  const D3DVIEWPORT9 small = {1, 1, 4, 4, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&small), D3D_OK);
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 100, 50);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  back->Release();
  EXPECT_EQ(desc.Width, 100u);
  EXPECT_EQ(desc.Height, 50u);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(m_device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Y, 0u);
  EXPECT_EQ(viewport.Width, 100u);
  EXPECT_EQ(viewport.Height, 50u);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBack();
  // 100 x 50 pixels. The last one is (99,49), well outside the old 32x16 buffer.
  ASSERT_EQ(pixels.size(), 5000u);
  EXPECT_EQ(pixels.back() & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

// Three kinds of object block a Reset: a default-pool resource, a state block and a held back
// buffer. Each is created, seen to block, released, and followed by a Reset that succeeds. The
// managed buffer lives through all of them.
TEST_F(DeviceTest, ResetRefusedWhileVolatileObjectsLive) {
  ASSERT_EQ(Create(Windowed(m_window, 16, 16)), D3D_OK);
  IDirect3DVertexBuffer9* managed = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 16, 16);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  // A refused Reset is not without effect: the device now reports that it needs one, until a Reset
  // succeeds.
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Zero means the buffer is really gone. One more reference anywhere would make the next Reset
  // fail too.
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK) << "managed resources survive a reset";
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);

  // State blocks are volatile too.
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  // Recorded into the open state block, which EndStateBlock then returns as an object with a
  // reference of its own.
  ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&block), D3D_OK);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(block->Release(), 0u);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);

  // So is a reference the application holds on the back buffer.
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
  // Even a managed resource holds a reference on its device, so it must be released before
  // TearDown expects that count to reach zero.
  EXPECT_EQ(managed->Release(), 0u);
}

// Walks the three states in order: lost, where Reset is refused; not reset, where Reset is allowed
// but Present still fails; and working again after the Reset. The end of the loss alone does not
// bring the device back.
TEST_F(DeviceTest, ForcedLossAndRecovery) {
  ASSERT_EQ(Create(Windowed(m_window, 16, 16)), D3D_OK);
  ASSERT_TRUE(prism::test::ForceDeviceLoss(m_device));
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 16, 16);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_DEVICELOST) << "no reset while still lost";
  ASSERT_TRUE(prism::test::EndDeviceLoss(m_device));
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present gives the same error in both states, so only TestCooperativeLevel tells a caller when
  // a Reset can work.
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The hook reports failure for a null device instead of using it.
  EXPECT_FALSE(prism::test::ForceDeviceLoss(nullptr));
}

// Focus and window state are injected through hooks, so no window manager is needed. Getting the
// focus back or being restored moves the device only as far as "not reset"; each time a Reset has
// to follow.
TEST_F(DeviceTest, FullscreenDeviceIsLostWithTheFocus) {
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 640, 480);
  pp.Windowed = FALSE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  prism::test::InjectFocus(m_window, false);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  prism::test::InjectFocus(m_window, true);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Takes the parameters as the creation left them, still fullscreen. The Reset after the minimise
  // uses them again, so that case runs on a fullscreen device as well.
  pp = m_pp;
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  // Minimised is lost too, until restored.
  prism::test::InjectMinimize(m_window);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  prism::test::InjectRestore(m_window);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  // A windowed device is never lost by the focus.
  pp = Windowed(m_window, 64, 64);
  // The same device turns windowed here, so the focus check below differs from the earlier one
  // only in the mode.
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  prism::test::InjectFocus(m_window, false);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  prism::test::InjectFocus(m_window, true);
}

// The same call takes screen coordinates while windowed and back-buffer coordinates while
// fullscreen, so the Reset between the two halves changes what its arguments mean.
TEST_F(DeviceTest, CursorPositionIsDesktopWindowedAndBackBufferFullscreen) {
  ASSERT_EQ(Create(Windowed(m_window, 64, 64)), D3D_OK);
  m_device->SetCursorPosition(100, 50, 0);
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, 100);
  EXPECT_EQ(cursor.y, 50);
  // Fullscreen the back buffer is scaled to the monitor with its aspect kept,
  // centred: the back buffer's centre is the monitor's.
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 640, 480);
  pp.Windowed = FALSE;
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  // Half of 640x480. The centre maps to the centre whatever the scale factor or the width of the
  // borders, so the test needs no knowledge of the monitor's size.
  m_device->SetCursorPosition(320, 240, 0);
  ASSERT_TRUE(GetCursorPos(&cursor));
  RECT window{};
  ASSERT_TRUE(GetWindowRect(m_window, &window));
  EXPECT_EQ(cursor.x, (window.left + window.right) / 2);
  EXPECT_EQ(cursor.y, (window.top + window.bottom) / 2);
}

TEST_F(DeviceTest, PresentKeepsTheFrame) {
  ASSERT_EQ(Create(Windowed(m_window, 8, 4)), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Later drawing does not change the presented frame.
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, nullptr, m_window, 0, 0), 0xFF123456u);
  EXPECT_EQ(prism_test::FrontBufferPixel(m_device, nullptr, m_window, 7, 3), 0xFF123456u);
  // Windowed, the surface is the screen's size; the back buffer's is refused.
  IDirect3DSurface9* small = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
  EXPECT_EQ(m_device->GetFrontBufferData(0, small), D3DERR_INVALIDCALL);
  small->Release();
  const RECT part = {0, 0, 1, 1};
  EXPECT_EQ(m_device->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// The front buffer's last pixel after each Present, through GetFrontBufferData.
uint32_t FrontPixel(IDirect3DDevice9* device, HWND window, UINT width, UINT height) {
  return prism_test::FrontBufferPixel(device, nullptr, window, width - 1, height - 1);
}

TEST_F(DeviceTest, PresentCopiesTheFrameOnlyForTheCopySwapEffectAndWhenAsked) {
  struct Case {
    D3DSWAPEFFECT effect;
    D3DFORMAT format;
    D3DMULTISAMPLE_TYPE samples;
    bool gpuCopy;  // a whole-frame copy on the GPU per Present (COPY, or the resolve)
  };
  const Case cases[] = {
      {D3DSWAPEFFECT_DISCARD, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, false},
      {D3DSWAPEFFECT_DISCARD, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, false},
      {D3DSWAPEFFECT_FLIP, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, false},
      {D3DSWAPEFFECT_DISCARD, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, true},
      {D3DSWAPEFFECT_COPY, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, true},
      {D3DSWAPEFFECT_COPY, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, true},
  };
  constexpr UINT kWidth = 16, kHeight = 8;
  constexpr unsigned long long kFrame = kWidth * kHeight * 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swap effect " << c.effect << ", format " << c.format << ", samples "
                                    << c.samples);
    D3DPRESENT_PARAMETERS pp = Windowed(m_window, kWidth, kHeight, c.format);
    pp.SwapEffect = c.effect;
    pp.MultiSampleType = c.samples;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(Create(pp), D3D_OK);
    // Three frames of different colours (alpha 0x12: the front buffer reads back opaque).
    const D3DCOLOR colours[] = {0x12203040, 0x12506070, 0x128090A0};
    for (D3DCOLOR colour : colours) {
      ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
      const unsigned long long readBefore = prism::test::FrameBytesReadBack();
      const unsigned long long gpuBefore = prism::test::FrameBytesCopiedOnGpu();
      ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_EQ(prism::test::FrameBytesReadBack() - readBefore, 0u) << "Present reads nothing back";
      EXPECT_EQ(prism::test::FrameBytesCopiedOnGpu() - gpuBefore, c.gpuCopy ? kFrame : 0u);
      if (c.effect == D3DSWAPEFFECT_COPY) {
        // COPY leaves the back buffer as it was presented.
        EXPECT_EQ(ReadBack().back() & 0xFFFFFFu, colour & 0xFFFFFFu);
      }
      // Drawing the next frame does not touch the presented one.
      ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
      const unsigned long long beforeRead = prism::test::FrameBytesReadBack();
      EXPECT_EQ(FrontPixel(m_device, m_window, kWidth, kHeight), colour | 0xFF000000u);
      EXPECT_EQ(prism::test::FrameBytesReadBack() - beforeRead, kFrame) << "the front buffer is read when asked";
      // Asked again without a new frame: nothing more is read.
      const unsigned long long beforeAgain = prism::test::FrameBytesReadBack();
      EXPECT_EQ(FrontPixel(m_device, m_window, kWidth, kHeight), colour | 0xFF000000u);
      EXPECT_EQ(prism::test::FrameBytesReadBack(), beforeAgain);
    }
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;
  }
}

TEST_F(DeviceTest, ResetKeepsTheUnreadFrontBufferOnTheGpu) {
  // The frame presented before a Reset is still what GetFrontBufferData and
  // the capture see, without the Reset reading it back; the next Present replaces it.
  constexpr UINT kWidth = 16, kHeight = 8;
  constexpr unsigned long long kFrame = kWidth * kHeight * 4;
  ASSERT_EQ(Create(Windowed(m_window, kWidth, kHeight, D3DFMT_A8R8G8B8)), D3D_OK);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x12345678, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const unsigned long long before = prism::test::FrameBytesReadBack();
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 8, 4, D3DFMT_X8R8G8B8);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  pp = Windowed(m_window, 32, 16, D3DFMT_X8R8G8B8);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK) << "a second Reset keeps the same frame";
  EXPECT_EQ(prism::test::FrameBytesReadBack(), before) << "Reset read the front buffer back";
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(FrontPixel(m_device, m_window, kWidth, kHeight), 0xFF345678u) << "the frame of the first size, read opaque";
  EXPECT_EQ(prism::test::FrameBytesReadBack() - before, kFrame);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(FrontPixel(m_device, m_window, 32, 16), 0xFF0000FFu);
}

// Children such as surfaces and textures each hold a reference on the device, and the device holds
// one on the Direct3D object. The expected numbers follow from adding these up at each step.
TEST_F(DeviceTest, ReferenceCountsAreExact) {
  ASSERT_EQ(Create(Windowed(m_window, 8, 8)), D3D_OK);
  EXPECT_EQ(m_device->AddRef(), 2u);
  EXPECT_EQ(m_device->Release(), 1u);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // One from the creation, one held by the back buffer and one from this call make 3.
  EXPECT_EQ(m_device->AddRef(), 3u) << "the back buffer's reference is the device's";
  EXPECT_EQ(m_device->Release(), 2u);
  EXPECT_EQ(back->Release(), 0u);
  IDirect3D9* d3d = nullptr;
  ASSERT_EQ(m_device->GetDirect3D(&d3d), D3D_OK);
  EXPECT_EQ(d3d, m_d3d);
  // The fixture, the device and GetDirect3D each held one; giving back the last of these leaves 2.
  EXPECT_EQ(d3d->Release(), 2u) << "the device holds the Direct3D object";

  // A texture leaked by its creator keeps the device alive.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, m_device);
  // The creator, the texture and GetDevice make 3, so this returns 2. The next Release gives up
  // the creator's own reference and leaves only the texture's.
  EXPECT_EQ(owner->Release(), 2u);
  EXPECT_EQ(m_device->Release(), 1u);
  // The fixture owns no reference any more, so TearDown must not release the device again.
  m_device = nullptr;
  // TearDown then expects the Direct3D object's count to drop to zero, which holds only if the
  // device was destroyed here and gave up its reference.
  EXPECT_EQ(texture->Release(), 0u);  // the last reference: the device goes with it
}

}  // namespace
}  // namespace d3d9_tests
