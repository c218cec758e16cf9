// A post-processing sample in the classic style: a spinning cube drawn into a
// floating-point render target with colours above 1, a bloom made by a bright
// pass and a blur in two passes through half-size targets, composited with a
// tone map onto the back buffer. Written against Win32, Direct3D 9 and D3DX 9
// only; the effect is postprocess.fx beside the program.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdio>

namespace {

const char kClassName[] = "PostProcessSample";
const UINT kWidth = 320;
const UINT kHeight = 240;

struct CubeVertex {
  float x, y, z;
  D3DCOLOR color;
};
const DWORD kCubeFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct QuadVertex {
  float x, y, z;
  float u, v;
};
const DWORD kQuadFVF = D3DFVF_XYZ | D3DFVF_TEX1;

struct Sample {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS pp{};
  ID3DXEffect* effect = nullptr;
  D3DFORMAT targetFormat = D3DFMT_A16B16G16R16F;
  IDirect3DTexture9* scene = nullptr;   // full size
  IDirect3DTexture9* blurA = nullptr;   // half size: bright pass, blurred across
  IDirect3DTexture9* blurB = nullptr;   // half size: blurred down
  float angle = 0.0f;
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The default-pool objects: made after creation and after each Reset.
HRESULT CreateTargets(Sample& s) {
  HRESULT hr = s.device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, s.targetFormat, D3DPOOL_DEFAULT,
                                       &s.scene, nullptr);
  if (SUCCEEDED(hr))
    hr = s.device->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, s.targetFormat, D3DPOOL_DEFAULT,
                                 &s.blurA, nullptr);
  if (SUCCEEDED(hr))
    hr = s.device->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, s.targetFormat, D3DPOOL_DEFAULT,
                                 &s.blurB, nullptr);
  if (SUCCEEDED(hr)) hr = s.effect->OnResetDevice();
  return hr;
}

void ReleaseTargets(Sample& s) {
  if (s.effect) s.effect->OnLostDevice();
  if (s.scene) s.scene->Release();
  if (s.blurA) s.blurA->Release();
  if (s.blurB) s.blurB->Release();
  s.scene = s.blurA = s.blurB = nullptr;
}

void DrawCube(IDirect3DDevice9* device) {
  // Six faces of strong colours: each channel near 1 goes far above it.
  const D3DCOLOR colors[6] = {0xFFFF4020, 0xFF20FF40, 0xFF4060FF, 0xFFFFE040, 0xFFFF40FF, 0xFF40FFFF};
  const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  CubeVertex vertices[36];
  int n = 0;
  for (int f = 0; f < 6; ++f) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
      const float* p = c[faces[f][k]];
      vertices[n++] = {p[0], p[1], p[2], colors[f]};
    }
  }
  device->SetFVF(kCubeFVF);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, vertices, sizeof(CubeVertex));
}

void DrawQuad(IDirect3DDevice9* device) {
  const QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
  device->SetFVF(kQuadFVF);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

// One pass of a technique into a target, drawing a quad or the cube.
void RunPass(Sample& s, const char* technique, IDirect3DSurface9* target, bool cube) {
  s.device->SetRenderTarget(0, target);
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  const float halfPixel[2] = {1.0f / desc.Width, 1.0f / desc.Height};
  s.effect->SetFloatArray("HalfPixel", halfPixel, 2);
  s.effect->SetTechnique(technique);
  UINT passes = 0;
  s.effect->Begin(&passes, 0);
  for (UINT p = 0; p < passes; ++p) {
    s.effect->BeginPass(p);
    if (cube)
      DrawCube(s.device);
    else
      DrawQuad(s.device);
    s.effect->EndPass();
  }
  s.effect->End();
}

void Render(Sample& s) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* scene = nullptr;
  IDirect3DSurface9* blurA = nullptr;
  IDirect3DSurface9* blurB = nullptr;
  s.device->GetRenderTarget(0, &back);
  s.scene->GetSurfaceLevel(0, &scene);
  s.blurA->GetSurfaceLevel(0, &blurA);
  s.blurB->GetSurfaceLevel(0, &blurB);

  D3DXMATRIX world, view, projection, wvp;
  D3DXMatrixRotationYawPitchRoll(&world, s.angle, s.angle * 0.7f, 0.0f);
  const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
  wvp = world * view * projection;
  s.effect->SetMatrix("mWorldViewProj", &wvp);

  if (SUCCEEDED(s.device->BeginScene())) {
    // The scene, into the float target.
    s.device->SetRenderTarget(0, scene);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(16, 24, 48), 1.0f, 0);
    RunPass(s, "Scene", scene, true);
    // Bright pass and blur across, at half size.
    const float fullTexel[2] = {1.0f / kWidth, 1.0f / kHeight};
    const float halfTexel[2] = {2.0f / kWidth, 2.0f / kHeight};
    s.effect->SetTexture("SceneTex", s.scene);
    s.effect->SetFloatArray("SourceTexel", fullTexel, 2);
    RunPass(s, "BlurHorizontal", blurA, false);
    // Blur down.
    s.effect->SetTexture("BlurTex", s.blurA);
    s.effect->SetFloatArray("SourceTexel", halfTexel, 2);
    RunPass(s, "BlurVertical", blurB, false);
    // Scene and bloom, tone-mapped, onto the back buffer.
    s.effect->SetTexture("BlurTex", s.blurB);
    RunPass(s, "Composite", back, false);
    s.device->EndScene();
  }
  back->Release();
  scene->Release();
  blurA->Release();
  blurB->Release();
}

}  // namespace

INT WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, INT show) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) return 1;
  RECT rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA(kClassName, "Post-processing", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);

  Sample s;
  s.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!s.d3d) return std::fprintf(stderr, "postprocess: no Direct3D 9\n"), 1;
  // A float target where the device renders one; 8-bit colour otherwise (no bloom above 1).
  if (FAILED(s.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                      D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE,
                                      D3DFMT_A16B16G16R16F)))
    s.targetFormat = D3DFMT_A8R8G8B8;
  s.pp.Windowed = TRUE;
  s.pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  s.pp.BackBufferWidth = kWidth;
  s.pp.BackBufferHeight = kHeight;
  s.pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  s.pp.EnableAutoDepthStencil = TRUE;
  s.pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  s.pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  if (FAILED(s.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &s.pp, &s.device)))
    return std::fprintf(stderr, "postprocess: CreateDevice failed\n"), 1;
  ID3DXBuffer* errors = nullptr;
  if (FAILED(D3DXCreateEffectFromFileA(s.device, "postprocess.fx", nullptr, nullptr, 0, nullptr, &s.effect,
                                       &errors))) {
    std::fprintf(stderr, "postprocess: postprocess.fx: %s\n",
                 errors ? static_cast<const char*>(errors->GetBufferPointer()) : "not found");
    return 1;
  }
  if (FAILED(CreateTargets(s))) return std::fprintf(stderr, "postprocess: no render targets\n"), 1;

  MSG msg = {};
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    // A lost device is reset once it can be; the targets are made again.
    const HRESULT state = s.device->TestCooperativeLevel();
    if (state == D3DERR_DEVICELOST) {
      Sleep(50);
      continue;
    }
    if (state == D3DERR_DEVICENOTRESET) {
      ReleaseTargets(s);
      if (FAILED(s.device->Reset(&s.pp)) || FAILED(CreateTargets(s))) break;
    }
    // A fixed turn per frame, so that frame N always looks the same.
    s.angle += 0.03f;
    Render(s);
    s.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  ReleaseTargets(s);
  s.effect->Release();
  s.device->Release();
  s.d3d->Release();
  return 0;
}
