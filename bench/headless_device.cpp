// The benchmark tools' device: by default the viewer's back-buffer settings, on a plain window.
#include "headless_device.h"

#include <cstdio>

namespace {

// Makes a Direct3D 9 device on a window that is never shown, and tears it down again.
// CreateBenchDevice fills the caller's struct in the order window, interface, device, because each
// step needs the one before it. On failure it returns at once and leaves what it has made in the
// struct, so ReleaseBenchDevice can still free it.
LRESULT CALLBACK BenchWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

bool CreateBenchDevice(BenchDevice& out, UINT width, UINT height, bool depth) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = BenchWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PrismBench";
  RegisterClassA(&wc);
  RECT rc = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  out.window = CreateWindowA("PrismBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, rc.right - rc.left,
                             rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (!out.window) {
    fprintf(stderr, "bench: CreateWindowA failed\n");
    return false;
  }
  out.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!out.d3d) {
    fprintf(stderr, "bench: Direct3DCreate9 failed\n");
    return false;
  }
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = out.window;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = depth ? TRUE : FALSE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  HRESULT hr = out.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.window,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &out.device);
  if (FAILED(hr)) {
    fprintf(stderr, "bench: CreateDevice failed (0x%08lX)\n", static_cast<unsigned long>(hr));
    return false;
  }
  return true;
}

void ReleaseBenchDevice(BenchDevice& d) {
  if (d.device) d.device->Release();
  if (d.d3d) d.d3d->Release();
  if (d.window) DestroyWindow(d.window);
  // Clearing the pointers makes a second call do nothing.
  d = BenchDevice();
}
