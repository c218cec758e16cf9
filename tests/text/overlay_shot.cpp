// Shows the scene's five overlay lines (or, with "loading", the loading line) in
// a 500 x 375 window for a few seconds, so the desktop can be photographed.
#include "text/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Opens a window and repaints it for a given number of frames, either with GDI or through a
// Direct3D 9 device and a CTextureFont. Both loops drain the message queue once per frame without
// blocking, so the window keeps answering while it is drawn. Failed set-up steps give exit codes 1
// to 4, and 5 means the device was still referenced at the end.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool loading = argc > 1 && std::strcmp(argv[1], "loading") == 0;
  // The count is the second argument, so a first word has to be given too; one other than
  // "loading" selects the five lines. At 60 Hz the default of 240 frames lasts about four seconds.
  const int frames = argc > 2 ? std::atoi(argv[2]) : 240;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "Prism Overlay Shot";
  RegisterClassA(&wc);
  RECT rc = {0, 0, 500, 375};
  // Left and top become negative as the frame and caption are added, so the window size below is
  // taken as differences, which leaves a 500 x 375 client area.
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Prism", WS_OVERLAPPEDWINDOW, 20, 20, rc.right - rc.left,
                              rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  Pump();

  if (loading) {
    for (int i = 0; i < frames; ++i) {
      HDC dc = GetDC(hwnd);
      RECT client;
      GetClientRect(hwnd, &client);
      DrawTextA(dc, "Loading... Please wait", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ReleaseDC(hwnd, dc);
      Pump();
      Sleep(16);
    }
    DestroyWindow(hwnd);
    return 0;
  }

  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 2;
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = 500;
  pp.BackBufferHeight = 375;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = hwnd;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device))) {
    d3d->Release();
    return 3;
  }
  CTextureFont font("Arial", 12, TFS_BOLD);
  if (FAILED(font.InitDeviceObjects(device)) || FAILED(font.RestoreVolatileObjects())) return 4;

  const float h = 375.0f;
  for (int i = 0; i < frames; ++i) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
      font.DrawString(2.0f, 20.0f, 0xFFFFFF00, "HAL (sw vp): llvmpipe (LLVM 15.0.7, 256 bits)");
      font.DrawString(2.0f, 0.0f, 0xFFFFFF00, "59.94 fps (500x375), X8R8G8B8 (D24S8)");
      // Measured up from the bottom edge: 355, then 335 and 315, the same 20-pixel step as between
      // the two top lines.
      font.DrawString(2.0f, h - 20.0f, 0xFFFFFF00, "Arrow keys: Up=0 Down=1 Left=0 Right=1");
      font.DrawString(2.0f, h - 40.0f, 0xFFFFFF00, "Use arrow keys to rotate object");
      font.DrawString(2.0f, h - 60.0f, 0xFFFFFF00, "Press 'F2' to configure display");
      device->EndScene();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
    Pump();
  }
  font.ReleaseVolatileObjects();
  font.DestroyDeviceObjects();
  // Release returns the remaining count, so the font has to give up its device objects before this
  // for it to reach zero.
  const ULONG left = device->Release();
  d3d->Release();
  DestroyWindow(hwnd);
  if (left != 0) std::fprintf(stderr, "overlay_shot: device still referenced (%lu)\n", static_cast<unsigned long>(left));
  return left == 0 ? 0 : 5;
}
