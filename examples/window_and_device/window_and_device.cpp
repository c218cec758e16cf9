// Window and device: a Direct3D 9 program as the era wrote them, without
// Prism's shell: its own window class, window and message loop, a device
// made for that window, and one triangle of pre-transformed vertices drawn
// every frame on a dark grey background. Built unchanged from the sources a
// Windows compiler took: generic Win32 names, WinMain, an icon resource.
#include <windows.h>
#include <d3d9.h>

#include "resource.h"

namespace {

struct ScreenVertex {
  FLOAT x, y, z, rhw;
  DWORD color;
};
#define D3DFVF_SCREENVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;

HRESULT InitD3D(HWND hWnd) {
  if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;

  D3DPRESENT_PARAMETERS d3dpp;
  ZeroMemory(&d3dpp, sizeof(d3dpp));
  d3dpp.Windowed = TRUE;
  d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  d3dpp.BackBufferFormat = D3DFMT_UNKNOWN;
  return g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp,
                              &g_pd3dDevice);
}

HRESULT InitGeometry() {
  // Pixel centres are on whole numbers: the triangle's corners sit on them.
  ScreenVertex vertices[] = {
      {160.0f, 40.0f, 0.5f, 1.0f, 0xffff8000},
      {280.0f, 240.0f, 0.5f, 1.0f, 0xff00c0ff},
      {40.0f, 240.0f, 0.5f, 1.0f, 0xffffffff},
  };
  if (FAILED(g_pd3dDevice->CreateVertexBuffer(sizeof(vertices), 0, D3DFVF_SCREENVERTEX, D3DPOOL_DEFAULT, &g_pVB, NULL)))
    return E_FAIL;
  VOID* pVertices;
  if (FAILED(g_pVB->Lock(0, sizeof(vertices), &pVertices, 0))) return E_FAIL;
  memcpy(pVertices, vertices, sizeof(vertices));
  g_pVB->Unlock();
  return S_OK;
}

VOID Cleanup() {
  if (g_pVB != NULL) g_pVB->Release();
  if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
  if (g_pD3D != NULL) g_pD3D->Release();
}

VOID Render() {
  g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(32, 32, 32), 1.0f, 0);
  if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
    g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(ScreenVertex));
    g_pd3dDevice->SetFVF(D3DFVF_SCREENVERTEX);
    g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    g_pd3dDevice->EndScene();
  }
  g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      Cleanup();
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hWnd);
      return 0;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace

INT WINAPI WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, INT) {
  WNDCLASS wc;
  ZeroMemory(&wc, sizeof(wc));
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = MsgProc;
  wc.hInstance = hInst;
  wc.hIcon = LoadIcon(hInst, MAKEINTRESOURCE(IDI_MAIN_ICON));
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.lpszClassName = TEXT("WindowAndDevice");
  RegisterClass(&wc);

  // A 320 x 280 client area.
  RECT rc = {0, 0, 320, 280};
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hWnd = CreateWindow(TEXT("WindowAndDevice"), TEXT("Window and device"), WS_OVERLAPPEDWINDOW, 100, 100,
                           rc.right - rc.left, rc.bottom - rc.top, NULL, NULL, hInst, NULL);

  if (SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitGeometry())) {
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    UpdateWindow(hWnd);

    MSG msg;
    ZeroMemory(&msg, sizeof(msg));
    while (msg.message != WM_QUIT) {
      if (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      } else {
        Render();
      }
    }
  } else {
    MessageBox(hWnd, TEXT("Could not create the Direct3D device."), TEXT("Window and device"), MB_OK | MB_ICONERROR);
    Cleanup();
  }
  UnregisterClass(TEXT("WindowAndDevice"), hInst);
  return 0;
}
