// RealDevice: window and device creation for the tests.
#include "real_device.h"

#include "support/headless_device.h"

namespace prism_test {

RealDevice::RealDevice(UINT width, UINT height) {
  window_ = CreateTestWindow(static_cast<int>(width), static_cast<int>(height));
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) return;
  D3DPRESENT_PARAMETERS pp = WindowedParams(window_, width, height);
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
