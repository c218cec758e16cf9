// The window and device of the presenting test programs: a visible window
// with a client area of the size asked for and a windowed DISCARD device on
// it that presents at interval ONE.
#pragma once

#include <d3d9.h>

#include <cstdio>

namespace d3d9_tests {

struct PresentWindow {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS pp{};  // as the device filled them in
};

struct PresentWindowRequest {
  const char* className;
  const char* title;
  WNDPROC procedure;
  LONG clientWidth, clientHeight;
  UINT backBufferWidth = 0, backBufferHeight = 0;  // 0: the client area's
  D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;     // UNKNOWN: the display's
};

// Registers the class, opens the window and makes the HAL device. On failure
// names the step that failed on standard error ("no window", "no Direct3D",
// "no device") and returns false.
inline bool OpenPresentWindow(const PresentWindowRequest& request, PresentWindow* out) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = request.procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = request.className;
  RegisterClassA(&wc);
  RECT rect = {0, 0, request.clientWidth, request.clientHeight};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  out->window = CreateWindowExA(0, request.className, request.title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance,
                                nullptr);
  if (!out->window) return std::fprintf(stderr, "no window\n"), false;
  ShowWindow(out->window, SW_SHOW);
  out->d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!out->d3d) return std::fprintf(stderr, "no Direct3D\n"), false;
  D3DPRESENT_PARAMETERS& pp = out->pp;
  pp = D3DPRESENT_PARAMETERS{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferWidth = request.backBufferWidth;
  pp.BackBufferHeight = request.backBufferHeight;
  pp.BackBufferFormat = request.backBufferFormat;
  pp.hDeviceWindow = out->window;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  if (FAILED(out->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out->window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &out->device)))
    return std::fprintf(stderr, "no device\n"), false;
  return true;
}

}  // namespace d3d9_tests
