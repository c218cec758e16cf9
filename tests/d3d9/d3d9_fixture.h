// Shared set-up of the Direct3D core tests: a headless window and devices on it.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>
#include <prism/d3d9_test_hooks.h>

#include <cstdint>
#include <vector>

namespace d3d9_tests {

inline HWND TestWindow(int width = 320, int height = 240) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PrismD3D9Test";
    RegisterClassA(&wc);
    registered = true;
  }
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowExA(0, "PrismD3D9Test", "d3d9 test", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

inline D3DPRESENT_PARAMETERS Windowed(HWND window, UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    m_window = TestWindow();
    ASSERT_NE(m_window, nullptr);
    m_glErrorsAtStart = prism::d3d9_test::GLErrorCount();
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
    EXPECT_EQ(prism::d3d9_test::GLErrorCount(), m_glErrorsAtStart);
  }

  HRESULT Create(D3DPRESENT_PARAMETERS pp, D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    m_pp = pp;
    return m_d3d->CreateDevice(D3DADAPTER_DEFAULT, type, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_pp,
                               &m_device);
  }

  // The back buffer's pixels as raw 32-bit or 16-bit values, read back through
  // GetRenderTargetData into a system-memory surface.
  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) return pixels;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr),
              D3D_OK);
    if (copy && m_device->GetRenderTargetData(back, copy) == D3D_OK) {
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      const bool wide = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 ||
                        desc.Format == D3DFMT_A2R10G10B10;
      for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x)
          pixels.push_back(wide ? reinterpret_cast<const uint32_t*>(row)[x]
                                : reinterpret_cast<const uint16_t*>(row)[x]);
      }
      copy->UnlockRect();
    } else {
      ADD_FAILURE() << "GetRenderTargetData failed";
    }
    if (copy) copy->Release();
    back->Release();
    return pixels;
  }

  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  HWND m_window = nullptr;
  D3DPRESENT_PARAMETERS m_pp{};
  unsigned m_glErrorsAtStart = 0;
};

}  // namespace d3d9_tests
