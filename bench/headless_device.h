// A 500 x 375 X8R8G8B8 + D16 windowed HAL device on a plain window, for the
// benchmark tools that load through the layer without running the viewer.
#pragma once

#include <d3d9.h>

struct BenchDevice {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// False with a message on standard error when any step fails.
bool CreateBenchDevice(BenchDevice& out);
void ReleaseBenchDevice(BenchDevice& d);
