// D3DX helpers: a program written the way Direct3D 9 programs of its day were.
// A lit teapot, torus and sphere made by the D3DX shape functions, a sprite
// HUD badge from a texture filled by a callback, text drawn with ID3DXFont, a
// line graph of the last frame times drawn with ID3DXLine, and F12 saving the
// back buffer to "d3dx_helpers_shot.bmp" with D3DXSaveSurfaceToFile.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cmath>
#include <cstdio>

#define WINDOW_WIDTH 640
#define WINDOW_HEIGHT 480
#define GRAPH_SAMPLES 120

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
D3DPRESENT_PARAMETERS g_d3dpp;
LPD3DXMESH g_pTeapot = NULL;
LPD3DXMESH g_pTorus = NULL;
LPD3DXMESH g_pSphere = NULL;
LPD3DXFONT g_pFont = NULL;
LPD3DXSPRITE g_pSprite = NULL;
LPD3DXLINE g_pLine = NULL;
LPDIRECT3DTEXTURE9 g_pBadge = NULL;
BOOL g_bSaveShot = FALSE;
FLOAT g_fFrameTimes[GRAPH_SAMPLES];
int g_nFrame = 0;

// The HUD badge: a soft-edged disc, golden in the middle.
VOID WINAPI FillBadge(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2*, LPVOID) {
  FLOAT dx = pTexCoord->x - 0.5f, dy = pTexCoord->y - 0.5f;
  FLOAT r = sqrtf(dx * dx + dy * dy) * 2.0f;
  FLOAT a = r < 0.8f ? 1.0f : (r < 1.0f ? (1.0f - r) * 5.0f : 0.0f);
  *pOut = D3DXVECTOR4(1.0f, 0.85f - 0.5f * r, 0.2f, a);
}

HRESULT InitD3D(HWND hWnd) {
  g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (g_pD3D == NULL) return E_FAIL;
  ZeroMemory(&g_d3dpp, sizeof(g_d3dpp));
  g_d3dpp.Windowed = TRUE;
  g_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  g_d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
  g_d3dpp.BackBufferWidth = WINDOW_WIDTH;
  g_d3dpp.BackBufferHeight = WINDOW_HEIGHT;
  g_d3dpp.EnableAutoDepthStencil = TRUE;
  g_d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
  g_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &g_d3dpp,
                              &g_pd3dDevice);
}

HRESULT InitObjects() {
  HRESULT hr;
  if (FAILED(hr = D3DXCreateTeapot(g_pd3dDevice, &g_pTeapot, NULL))) return hr;
  if (FAILED(hr = D3DXCreateTorus(g_pd3dDevice, 0.25f, 0.75f, 16, 32, &g_pTorus, NULL))) return hr;
  if (FAILED(hr = D3DXCreateSphere(g_pd3dDevice, 0.8f, 24, 16, &g_pSphere, NULL))) return hr;
  if (FAILED(hr = D3DXCreateFont(g_pd3dDevice, -18, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &g_pFont)))
    return hr;
  if (FAILED(hr = D3DXCreateSprite(g_pd3dDevice, &g_pSprite))) return hr;
  if (FAILED(hr = D3DXCreateLine(g_pd3dDevice, &g_pLine))) return hr;
  if (FAILED(hr = D3DXCreateTexture(g_pd3dDevice, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pBadge)))
    return hr;
  return D3DXFillTexture(g_pBadge, FillBadge, NULL);
}

VOID SetupLights() {
  D3DLIGHT9 light;
  ZeroMemory(&light, sizeof(light));
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
  D3DXVECTOR3 dir(-0.5f, -1.0f, 0.8f);
  D3DXVec3Normalize((D3DXVECTOR3*)&light.Direction, &dir);
  g_pd3dDevice->SetLight(0, &light);
  g_pd3dDevice->LightEnable(0, TRUE);
  g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  g_pd3dDevice->SetRenderState(D3DRS_AMBIENT, 0x00303030);
  g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  g_pd3dDevice->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);

  D3DXMATRIX view, proj;
  D3DXVECTOR3 eye(0.0f, 1.5f, -7.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, (FLOAT)WINDOW_WIDTH / WINDOW_HEIGHT, 0.5f, 100.0f);
  g_pd3dDevice->SetTransform(D3DTS_VIEW, &view);
  g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &proj);
}

VOID DrawMesh(LPD3DXMESH pMesh, FLOAT x, FLOAT angle, FLOAT r, FLOAT g, FLOAT b) {
  D3DMATERIAL9 mtrl;
  ZeroMemory(&mtrl, sizeof(mtrl));
  mtrl.Diffuse.r = mtrl.Ambient.r = r;
  mtrl.Diffuse.g = mtrl.Ambient.g = g;
  mtrl.Diffuse.b = mtrl.Ambient.b = b;
  mtrl.Diffuse.a = mtrl.Ambient.a = 1.0f;
  g_pd3dDevice->SetMaterial(&mtrl);
  D3DXMATRIX spin, tilt, place, world;
  D3DXMatrixRotationY(&spin, angle);
  D3DXMatrixRotationX(&tilt, 0.4f);
  D3DXMatrixTranslation(&place, x, 0.0f, 0.0f);
  world = spin * tilt * place;
  g_pd3dDevice->SetTransform(D3DTS_WORLD, &world);
  pMesh->DrawSubset(0);
}

VOID DrawHud(FLOAT fFrameTime) {
  // The badge, top right.
  D3DXVECTOR3 pos(WINDOW_WIDTH - 80.0f, 16.0f, 0.0f);
  g_pSprite->Begin(D3DXSPRITE_ALPHABLEND);
  g_pSprite->Draw(g_pBadge, NULL, NULL, &pos, 0xFFFFFFFF);
  g_pSprite->End();

  // Text, top left and bottom right.
  char text[128];
  sprintf(text, "D3DX helpers\nframe %d, %.2f ms", g_nFrame, fFrameTime * 1000.0f);
  RECT rc = {12, 10, 400, 80};
  g_pFont->DrawText(NULL, text, -1, &rc, DT_LEFT | DT_NOCLIP, 0xFFFFFFFF);
  RECT help = {0, 0, WINDOW_WIDTH - 12, WINDOW_HEIGHT - 10};
  g_pFont->DrawText(NULL, "F12: screenshot", -1, &help, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 0xFFFFFF80);

  // Frame times, bottom left: a dashed frame and the graph (full height 40 ms).
  const FLOAT left = 12.0f, bottom = WINDOW_HEIGHT - 12.0f, width = 240.0f, height = 60.0f;
  D3DXVECTOR2 frame[5] = {D3DXVECTOR2(left, bottom), D3DXVECTOR2(left + width, bottom),
                          D3DXVECTOR2(left + width, bottom - height), D3DXVECTOR2(left, bottom - height),
                          D3DXVECTOR2(left, bottom)};
  D3DXVECTOR2 graph[GRAPH_SAMPLES];
  for (int i = 0; i < GRAPH_SAMPLES; ++i) {
    FLOAT t = g_fFrameTimes[(g_nFrame + i) % GRAPH_SAMPLES];
    FLOAT h = t / 0.040f;
    if (h > 1.0f) h = 1.0f;
    graph[i] = D3DXVECTOR2(left + width * i / (GRAPH_SAMPLES - 1), bottom - height * h);
  }
  g_pLine->SetWidth(1.0f);
  g_pLine->SetPattern(0x00FF00FF);
  g_pLine->Draw(frame, 5, 0xFF8080FF);
  g_pLine->SetPattern(0xFFFFFFFF);
  g_pLine->SetWidth(2.0f);
  g_pLine->Draw(graph, GRAPH_SAMPLES, 0xFFFFFF00);
}

VOID Render(FLOAT fTime, FLOAT fFrameTime) {
  g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(32, 32, 64), 1.0f, 0);
  if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
    SetupLights();
    DrawMesh(g_pTeapot, -2.3f, 0.3f * fTime - 0.5f, 1.0f, 0.55f, 0.2f);
    DrawMesh(g_pTorus, 0.0f, fTime * 1.5f, 0.3f, 0.9f, 0.4f);
    DrawMesh(g_pSphere, 2.2f, fTime * 0.5f, 0.3f, 0.5f, 1.0f);
    DrawHud(fFrameTime);
    g_pd3dDevice->EndScene();
  }
  if (g_bSaveShot) {
    g_bSaveShot = FALSE;
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (SUCCEEDED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) {
      if (FAILED(D3DXSaveSurfaceToFile("d3dx_helpers_shot.bmp", D3DXIFF_BMP, pBackBuffer, NULL, NULL)))
        OutputDebugStringA("d3dx_helpers: the screenshot could not be saved\n");
      pBackBuffer->Release();
    }
  }
  HRESULT hr = g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
  if (hr == D3DERR_DEVICELOST && g_pd3dDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
    g_pFont->OnLostDevice();
    g_pSprite->OnLostDevice();
    g_pLine->OnLostDevice();
    if (SUCCEEDED(g_pd3dDevice->Reset(&g_d3dpp))) {
      g_pFont->OnResetDevice();
      g_pSprite->OnResetDevice();
      g_pLine->OnResetDevice();
    }
  }
}

VOID Cleanup() {
  if (g_pBadge) g_pBadge->Release();
  if (g_pLine) g_pLine->Release();
  if (g_pSprite) g_pSprite->Release();
  if (g_pFont) g_pFont->Release();
  if (g_pSphere) g_pSphere->Release();
  if (g_pTorus) g_pTorus->Release();
  if (g_pTeapot) g_pTeapot->Release();
  if (g_pd3dDevice) g_pd3dDevice->Release();
  if (g_pD3D) g_pD3D->Release();
}

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_F12) g_bSaveShot = TRUE;
      if (wParam == VK_ESCAPE) PostMessage(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

INT WINAPI WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, INT) {
  WNDCLASS wc;
  ZeroMemory(&wc, sizeof(wc));
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = MsgProc;
  wc.hInstance = hInst;
  wc.lpszClassName = "D3DXHelpers";
  RegisterClass(&wc);
  RECT rc = {0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hWnd = CreateWindow("D3DXHelpers", "D3DX helpers", WS_OVERLAPPEDWINDOW, 100, 100, rc.right - rc.left,
                           rc.bottom - rc.top, NULL, NULL, hInst, NULL);
  int result = 1;
  if (SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitObjects())) {
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    UpdateWindow(hWnd);
    LARGE_INTEGER freq, start, last, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    last = start;
    MSG msg;
    ZeroMemory(&msg, sizeof(msg));
    while (msg.message != WM_QUIT) {
      if (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        continue;
      }
      QueryPerformanceCounter(&now);
      FLOAT fFrameTime = (FLOAT)(now.QuadPart - last.QuadPart) / freq.QuadPart;
      last = now;
      g_fFrameTimes[g_nFrame % GRAPH_SAMPLES] = fFrameTime;
      ++g_nFrame;
      Render((FLOAT)(now.QuadPart - start.QuadPart) / freq.QuadPart, fFrameTime);
    }
    result = 0;
  }
  Cleanup();
  UnregisterClass("D3DXHelpers", hInst);
  return result;
}
