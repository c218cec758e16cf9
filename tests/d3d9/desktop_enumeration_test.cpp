// Under Xvfb (1280x1024, depth 24): the adapter is the X screen, its modes are
// the screen's own plus the standard smaller sizes, and a windowed and a
// fullscreen device can be made on it.
#include <d3d9.h>
#include <gtest/gtest.h>

#include <prism_testing/window_hooks.h>

#include "d3d9_fixture.h"
#include "desktop_window.h"

namespace d3d9_tests {
namespace {

// The modes are listed in a 16-bit format although the desktop is X8R8G8B8, so the test also
// checks that the list does not depend on the desktop's own format.
TEST_F(DeviceTest, XvfbScreenIsTheAdapter) {
  ASSERT_EQ(m_d3d->GetAdapterCount(), static_cast<UINT>(GetSystemMetrics(SM_CMONITORS)));
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(m_d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Width, 1280u);
  EXPECT_EQ(desktop.Height, 1024u);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  EXPECT_GT(desktop.RefreshRate, 0u);

  // Both formats must give the same count, since the loop walks only the R5G6B5 list and each
  // entry reports the format asked for.
  const UINT count = m_d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5);
  ASSERT_EQ(count, m_d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8));
  bool hasOwn = false, has640 = false;
  UINT lastWidth = 0;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(m_d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, i, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(mode.RefreshRate, desktop.RefreshRate);
    EXPECT_LE(mode.Width, 1280u);
    EXPECT_LE(mode.Height, 1024u);
    // Equal widths pass, so modes that differ only in height may follow one another.
    EXPECT_GE(mode.Width, lastWidth) << "ascending by width";
    lastWidth = mode.Width;
    hasOwn |= mode.Width == 1280 && mode.Height == 1024;
    has640 |= mode.Width == 640 && mode.Height == 480;
  }
  EXPECT_TRUE(hasOwn);
  EXPECT_TRUE(has640);
}

// One device goes from windowed to fullscreen and back by Reset. The focus has to be there first,
// because a fullscreen device without it counts as lost.
TEST_F(DeviceTest, WindowedAndFullscreenDevicesOnTheXvfbScreen) {
  ShowAndActivate(m_window);
  ASSERT_TRUE(prism::test::WindowHasFocus(m_window)) << "the window never got the focus";
  // Zero sizes and the unknown format are filled in from the client area and the desktop.
  ASSERT_EQ(Create(Windowed(m_window, 0, 0, D3DFMT_UNKNOWN)), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadBack()[0] & 0xFFFFFF, 0x336699u);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // 800x600 has to be in the adapter's mode list, as an unlisted fullscreen size is refused.
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 800, 600);
  pp.Windowed = FALSE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF996633, 1.0f, 0), D3D_OK);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  pp = Windowed(m_window, 64, 64);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
}

}  // namespace
}  // namespace d3d9_tests
