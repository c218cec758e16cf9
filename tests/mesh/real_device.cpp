// RealDevice: window class, window and device creation for the tests.
#include "real_device.h"

namespace prism_test {

RealDevice::RealDevice(UINT width, UINT height) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "Prism Test Device Window";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, wc.lpszClassName, "test", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(width),
                            static_cast<int>(height), nullptr, nullptr, wc.hInstance, nullptr);
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) return;
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window_;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device_)))
    device_ = nullptr;
}

RealDevice::~RealDevice() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  if (window_) DestroyWindow(window_);
}

ULONG RealDevice::ExtraReferences() const {
  if (!device_) return 0;
  device_->AddRef();
  return device_->Release() - 1;
}

}  // namespace prism_test
