// A device that presents a fixed pattern of coloured blocks (100 x 75 px for
// an 800 x 600 back buffer: eight columns, eight rows), windowed or
// fullscreen, until the window is closed (PRISM_FRAMES closes it after N
// frames; PRISM_CAPTURE keeps the last one). usage: WIDTH HEIGHT windowed|fullscreen
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PrismPresentPattern";
  RegisterClassA(&wc);
  RECT rect = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "PrismPresentPattern", "present pattern", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance,
                                nullptr);
  if (!window) return std::fprintf(stderr, "no window\n"), 1;
  ShowWindow(window, SW_SHOW);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return std::fprintf(stderr, "no Direct3D\n"), 1;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = window;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return std::fprintf(stderr, "no device\n"), 1;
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
  d3d->Release();
  return 0;
}
