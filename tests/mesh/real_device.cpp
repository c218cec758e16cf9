// RealDevice: window and device creation for the tests.
#include "real_device.h"

#include "support/headless_device.h"

namespace prism_test {

// Failure is not reported here: device() stays null, and the tests must check it before use.
RealDevice::RealDevice(UINT width, UINT height) {
  m_window = CreateTestWindow(static_cast<int>(width), static_cast<int>(height));
  m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_d3d) return;
  D3DPRESENT_PARAMETERS pp = WindowedParams(m_window, width, height);
  if (FAILED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &m_device)))
    m_device = nullptr;
}

RealDevice::~RealDevice() {
  // Released in reverse order of creation: the device first, then the Direct3D object, then the
  // window it presents to.
  if (m_device) m_device->Release();
  if (m_d3d) m_d3d->Release();
  if (m_window) DestroyWindow(m_window);
}

ULONG RealDevice::ExtraReferences() const {
  if (!m_device) return 0;
  // Release returns the remaining count; subtracting this holder's own reference leaves the
  // others, so a count of 3 gives 2.
  m_device->AddRef();
  return m_device->Release() - 1;
}

}  // namespace prism_test
