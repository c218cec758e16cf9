// A device that presents a fixed pattern of coloured blocks (100 x 75 px for
// an 800 x 600 back buffer: eight columns, eight rows), windowed or
// fullscreen, until the window is closed (PRISM_FRAMES closes it after N
// frames; PRISM_CAPTURE keeps the last one). usage: WIDTH HEIGHT windowed|fullscreen
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "present_window.h"

namespace {

bool g_running = true;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) g_running = false;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void DrawPattern(IDirect3DDevice9* device, UINT width, UINT height) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x40, 0x40, 0x40), 1.0f, 0);
  const LONG columns = 8, rows = 8;
  for (LONG row = 0; row < rows; ++row)
    for (LONG column = 0; column < columns; ++column) {
      const D3DRECT block = {static_cast<LONG>(width) * column / columns, static_cast<LONG>(height) * row / rows,
                             static_cast<LONG>(width) * (column + 1) / columns,
                             static_cast<LONG>(height) * (row + 1) / rows};
      const D3DCOLOR colour = D3DCOLOR_XRGB(0x20 + column * 0x1C, 0x20 + row * 0x1C, (column + row) % 2 ? 0xE0 : 0x30);
      device->Clear(1, &block, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return std::fprintf(stderr, "usage: %s WIDTH HEIGHT windowed|fullscreen\n", argv[0]), 2;
  const UINT width = static_cast<UINT>(std::atoi(argv[1])), height = static_cast<UINT>(std::atoi(argv[2]));
  const bool windowed = std::strcmp(argv[3], "fullscreen") != 0;
  d3d9_tests::PresentWindow target;
  if (!d3d9_tests::OpenPresentWindow({"PrismPresentPattern", "present pattern", WindowProc, static_cast<LONG>(width),
                                      static_cast<LONG>(height), width, height, D3DFMT_X8R8G8B8},
                                     &target))
    return 1;
  const HWND window = target.window;
  IDirect3DDevice9* device = target.device;
  D3DPRESENT_PARAMETERS& pp = target.pp;
  bool wantFullscreen = !windowed;
  MSG msg;
  while (g_running) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!g_running) break;
    const HRESULT state = device->TestCooperativeLevel();
    if (state == D3DERR_DEVICELOST) {
      Sleep(20);
      continue;
    }
    // Fullscreen once the window is active (a fullscreen device needs the focus).
    if (state == D3DERR_DEVICENOTRESET || (wantFullscreen && GetForegroundWindow() == window)) {
      pp.Windowed = wantFullscreen ? FALSE : pp.Windowed;
      pp.BackBufferWidth = width;
      pp.BackBufferHeight = height;
      if (FAILED(device->Reset(&pp))) {
        Sleep(20);
        continue;
      }
      wantFullscreen = false;
    }
    DrawPattern(device, width, height);
    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) Sleep(20);
  }
  device->Release();
  target.d3d->Release();
  return 0;
}
