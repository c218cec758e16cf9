// Desktop check of presentation: a window with a windowed device that clears
// to a known colour and presents it, then stays up until the caller's
// screenshot is taken (argv[1] = seconds, default 4).
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>

#include "present_window.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
  d3d9_tests::PresentWindow target;
  if (!d3d9_tests::OpenPresentWindow({"PrismPresentClear", "present clear", DefWindowProcA, 200, 150}, &target))
    return 1;
  IDirect3DDevice9* device = target.device;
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
  std::printf("presented %ux%u\n", target.pp.BackBufferWidth, target.pp.BackBufferHeight);
  device->Release();
  target.d3d->Release();
  DestroyWindow(target.window);
  return 0;
}
