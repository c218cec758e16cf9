// Desktop check of presentation: a window with a windowed device that clears
// to a known colour and presents it, then stays up until the caller's
// screenshot is taken (argv[1] = seconds, default 4).
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PrismPresentClear";
  RegisterClassA(&wc);
  RECT rect = {0, 0, 200, 150};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "PrismPresentClear", "present clear", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance,
                                nullptr);
  if (!window) return std::fprintf(stderr, "no window\n"), 1;
  ShowWindow(window, SW_SHOW);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return std::fprintf(stderr, "no Direct3D\n"), 1;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.hDeviceWindow = window;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return std::fprintf(stderr, "no device\n"), 1;
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x20, 0xC0, 0x60), 1.0f, 0);
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) return std::fprintf(stderr, "present failed\n"), 1;
  }
  std::printf("presented %ux%u\n", pp.BackBufferWidth, pp.BackBufferHeight);
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  return 0;
}
