// Desktop check of additional swap chains: a device on one window (cleared to
// #20C060) and an additional swap chain on a second window (cleared to
// #C02080), each presented every frame for argv[1] seconds (default 4).
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>

#include "d3d9/present_window.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
  d3d9_tests::PresentWindow first;
  if (!d3d9_tests::OpenPresentWindow({"PrismTwoWindows", "first window", DefWindowProcA, 200, 150}, &first)) return 1;
  RECT rect = {0, 0, 160, 120};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND second = CreateWindowExA(0, "PrismTwoWindows", "second window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!second) return std::fprintf(stderr, "no second window\n"), 1;
  ShowWindow(second, SW_SHOW);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = second;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9* device = first.device;
  IDirect3DSwapChain9* chain = nullptr;
  if (FAILED(device->CreateAdditionalSwapChain(&pp, &chain))) return std::fprintf(stderr, "no swap chain\n"), 1;
  IDirect3DSurface9* ownBack = nullptr;
  IDirect3DSurface9* chainBack = nullptr;
  device->GetRenderTarget(0, &ownBack);
  chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &chainBack);
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    device->SetRenderTarget(0, ownBack);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x20, 0xC0, 0x60), 1.0f, 0);
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) return std::fprintf(stderr, "present failed\n"), 1;
    device->SetRenderTarget(0, chainBack);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0xC0, 0x20, 0x80), 1.0f, 0);
    if (FAILED(chain->Present(nullptr, nullptr, nullptr, nullptr, 0)))
      return std::fprintf(stderr, "swap chain present failed\n"), 1;
  }
  std::printf("presented %ux%u and %ux%u\n", first.pp.BackBufferWidth, first.pp.BackBufferHeight, pp.BackBufferWidth,
              pp.BackBufferHeight);
  device->SetRenderTarget(0, ownBack);
  ownBack->Release();
  chainBack->Release();
  chain->Release();
  device->Release();
  first.d3d->Release();
  DestroyWindow(second);
  DestroyWindow(first.window);
  return 0;
}
