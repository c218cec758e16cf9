// A windowed HAL device on a plain window (by default the viewer's 500 x 375
// X8R8G8B8 + D16), for the benchmark tools that run on the layer without the viewer.
#pragma once

#include <d3d9.h>

struct BenchDevice {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// False with a message on standard error when any step fails.
bool CreateBenchDevice(BenchDevice& out, UINT width = 500, UINT height = 375, bool depth = true);
void ReleaseBenchDevice(BenchDevice& d);
