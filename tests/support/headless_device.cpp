// Window, presentation parameters and back-buffer read-back of the headless device tests.
#include "headless_device.h"

#include <gtest/gtest.h>

namespace prism_test {

namespace {
// Lets a test draw on a real Direct3D 9 device and check the outcome as plain numbers. The window
// goes into the presentation parameters, a device is created with them, and after drawing the
// pixels are read back through a system-memory copy. Nothing is kept between calls except the
// window class, which is registered once per process.
constexpr char kWindowClass[] = "PrismTestWindow";
}  // namespace

HWND CreateTestWindow(int width, int height) {
  // A function-local static runs its initializer once, so later windows reuse the class;
  // registering the same name again would fail.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, kWindowClass, "test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT width, UINT height, D3DFORMAT format, bool depthStencil) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  if (depthStencil) {
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  }
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device) {
  std::vector<uint32_t> pixels;
  IDirect3DSurface9* back = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // EXPECT_EQ records a failure but lets the function go on, so this check keeps a null surface
  // from being used.
  if (!back) return pixels;
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory target of the same size and format, so both come
  // from the back buffer's description.
  EXPECT_EQ(
      device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
      D3D_OK);
  D3DLOCKED_RECT locked{};
  if (!copy || device->GetRenderTargetData(back, copy) != D3D_OK) {
    ADD_FAILURE() << "GetRenderTargetData failed";
  } else if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    ADD_FAILURE() << "LockRect of the system-memory copy failed";
  } else {
    // These three formats take 32 bits per pixel. Other formats are read as 16 bits and widened:
    // 0xF800 becomes 0x0000F800.
    const bool wide =
        desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A2R10G10B10;
    pixels.reserve(size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      // Rows are stepped by Pitch in bytes, which can be larger than width times pixel size.
      const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
      for (UINT x = 0; x < desc.Width; ++x)
        pixels.push_back(wide ? reinterpret_cast<const uint32_t*>(row)[x] : reinterpret_cast<const uint16_t*>(row)[x]);
    }
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  back->Release();
  return pixels;
}

uint32_t FrontBufferPixel(IDirect3DDevice9* device, IDirect3DSwapChain9* chain, HWND window, UINT x, UINT y) {
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
  IDirect3DSurface9* screen = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &screen,
                                                nullptr),
            D3D_OK);
  if (!screen) return 0;
  uint32_t pixel = 0;
  POINT at = {static_cast<LONG>(x), static_cast<LONG>(y)};
  ClientToScreen(window, &at);
  D3DLOCKED_RECT locked{};
  const HRESULT hr = chain ? chain->GetFrontBufferData(screen) : device->GetFrontBufferData(0, screen);
  if (hr != D3D_OK) {
    ADD_FAILURE() << "GetFrontBufferData failed";
  } else if (at.x < 0 || at.y < 0 || static_cast<UINT>(at.x) >= mode.Width || static_cast<UINT>(at.y) >= mode.Height) {
    ADD_FAILURE() << "the pixel is off the screen";
  } else if (screen->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + at.y * locked.Pitch)[at.x];
    screen->UnlockRect();
  }
  screen->Release();
  return pixel;
}

}  // namespace prism_test
