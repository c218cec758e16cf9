// Shared set-up of the Direct3D core tests: a headless window and devices on it.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>
#include <prism_testing/device_hooks.h>

#include <cstdint>
#include <vector>

#include "support/headless_device.h"

namespace d3d9_tests {

// A window whose client area is width x height.
inline HWND TestWindow(int width = 320, int height = 240) {
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  return prism_test::CreateTestWindow(rect.right - rect.left, rect.bottom - rect.top);
}

// Windowed presentation without a depth buffer.
inline D3DPRESENT_PARAMETERS Windowed(HWND window, UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
  return prism_test::WindowedParams(window, width, height, format, false);
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    m_window = TestWindow();
    ASSERT_NE(m_window, nullptr);
    m_glErrorsAtStart = prism::test::GLErrorCount();
  }
  void TearDown() override {
    if (m_device) {
      EXPECT_EQ(m_device->Release(), 0u) << "a test leaked a reference on the device";
    }
    if (m_d3d) {
      EXPECT_EQ(m_d3d->Release(), 0u);
    }
    if (m_window) DestroyWindow(m_window);
    // With PRISM_GL_DEBUG=1 every call is checked; none may leave a GL error.
    EXPECT_EQ(prism::test::GLErrorCount(), m_glErrorsAtStart);
  }

  HRESULT Create(D3DPRESENT_PARAMETERS pp, D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    m_pp = pp;
    return m_d3d->CreateDevice(D3DADAPTER_DEFAULT, type, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_pp,
                               &m_device);
  }

  // The back buffer's pixels as raw 32-bit or 16-bit values, read back through
  // GetRenderTargetData into a system-memory surface.
  std::vector<uint32_t> ReadBack() { return prism_test::ReadBackBuffer(m_device); }

  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  HWND m_window = nullptr;
  D3DPRESENT_PARAMETERS m_pp{};
  unsigned m_glErrorsAtStart = 0;
};

}  // namespace d3d9_tests
