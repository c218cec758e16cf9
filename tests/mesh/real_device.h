// A real headless device for the mesh and scene tests: a window of the
// headless backend and a windowed HAL device with a depth buffer.
#pragma once

#include <d3d9.h>

namespace prism_test {

class RealDevice {
 public:
  RealDevice(UINT width = 64, UINT height = 64);
  ~RealDevice();
  RealDevice(const RealDevice&) = delete;
  RealDevice& operator=(const RealDevice&) = delete;

  IDirect3DDevice9* device() const { return m_device; }
  HWND window() const { return m_window; }
  // References other objects hold on the device (0 when only this holder remains).
  ULONG ExtraReferences() const;

 private:
  HWND m_window = nullptr;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
};

}  // namespace prism_test
