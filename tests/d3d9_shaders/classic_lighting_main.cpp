// A program in the style of its era: a textured cube lit per vertex by a
// vs_1_1 shader fed through constant registers, coloured by a ps_2_0 pixel
// shader, both assembled at start-up by D3DXAssembleShader from the text
// below (the register names come in as macros). It turns until its window
// is closed (PRISM_FRAMES closes it after N frames; PRISM_CAPTURE keeps the
// last one).
#include <d3d9.h>
#include <d3dx9.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char kVertexShader[] =
    "vs_1_1\n"
    "dcl_position v0\n"
    "dcl_normal v1\n"
    "dcl_texcoord0 v2\n"
    "m4x4 oPos, v0, WORLD_VIEW_PROJECTION   ; c0-c3, transposed\n"
    "m3x3 r0.xyz, v1, WORLD                 ; c4-c6: the normal into world space\n"
    "dp3 r0.w, r0, r0\n"
    "rsq r0.w, r0.w\n"
    "mul r0.xyz, r0, r0.w\n"
    "dp3 r1.x, r0, LIGHT_DIRECTION          ; towards the light\n"
    "max r1.x, r1.x, AMBIENT.w              ; w is 0\n"
    "mad oD0, LIGHT_COLOUR, r1.x, AMBIENT\n"
    "mov oT0.xy, v2\n";

const char kPixelShader[] =
    "ps_2_0\n"
    "def c0, 0, 0, 0, 1\n"
    "dcl v0\n"
    "dcl t0.xy\n"
    "dcl_2d s0\n"
    "texld r0, t0, s0\n"
    "mul r0, r0, v0\n"
    "mov r0.a, c0.a\n"
    "mov oC0, r0\n";

const D3DXMACRO kRegisters[] = {{"WORLD_VIEW_PROJECTION", "c0"}, {"WORLD", "c4"}, {"LIGHT_DIRECTION", "c7"},
                                {"LIGHT_COLOUR", "c8"}, {"AMBIENT", "c9"}, {nullptr, nullptr}};

struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
constexpr DWORD kVertexFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

bool g_running = true;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    g_running = false;
    PostQuitMessage(0);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Assembles one shader; the errors, if any, on standard error.
bool Assemble(const char* text, LPD3DXBUFFER* shader) {
  LPD3DXBUFFER errors = nullptr;
  const HRESULT hr = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), kRegisters, nullptr, 0, shader, &errors);
  if (errors) {
    std::fprintf(stderr, "%s", static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
  return SUCCEEDED(hr);
}

// The six faces of a unit cube, each with its normal and a full texture.
void MakeCube(Vertex* vertices, WORD* indices) {
  const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    const float* nf = n[f];
    // Two axes across the face; the index order below makes each face clockwise seen from outside.
    float u[3] = {nf[2] != 0 ? nf[2] : 0, nf[1] != 0 ? 1.0f : 0, nf[0] != 0 ? -nf[0] : 0};
    if (nf[1] != 0) u[0] = 1, u[1] = 0, u[2] = 0;
    const float v[3] = {nf[1] * u[2] - nf[2] * u[1], nf[2] * u[0] - nf[0] * u[2], nf[0] * u[1] - nf[1] * u[0]};
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int c = 0; c < 4; ++c) {
      Vertex& out = vertices[f * 4 + c];
      out.x = nf[0] + corners[c][0] * u[0] + corners[c][1] * v[0];
      out.y = nf[1] + corners[c][0] * u[1] + corners[c][1] * v[1];
      out.z = nf[2] + corners[c][0] * u[2] + corners[c][1] * v[2];
      out.nx = nf[0], out.ny = nf[1], out.nz = nf[2];
      out.u = corners[c][0] > 0 ? 1.0f : 0.0f;
      out.v = corners[c][1] > 0 ? 0.0f : 1.0f;
    }
    const WORD base = static_cast<WORD>(f * 4);
    const WORD face[6] = {base, static_cast<WORD>(base + 2), static_cast<WORD>(base + 1),
                          base, static_cast<WORD>(base + 3), static_cast<WORD>(base + 2)};
    for (int i = 0; i < 6; ++i) indices[f * 6 + i] = face[i];
  }
}

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ClassicLighting";
  RegisterClassA(&wc);
  RECT rect = {0, 0, 320, 240};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExA(0, "ClassicLighting", "vs_1_1 lighting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!window || !d3d) return std::fprintf(stderr, "no window or no Direct3D\n"), 1;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return std::fprintf(stderr, "no device\n"), 1;
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  if (caps.VertexShaderVersion < D3DVS_VERSION(1, 1) || caps.PixelShaderVersion < D3DPS_VERSION(2, 0))
    return std::fprintf(stderr, "shaders not supported\n"), 1;

  LPD3DXBUFFER vsCode = nullptr, psCode = nullptr;
  if (!Assemble(kVertexShader, &vsCode) || !Assemble(kPixelShader, &psCode)) return 1;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  if (FAILED(device->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()), &vs)) ||
      FAILED(device->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), &ps)))
    return std::fprintf(stderr, "shader creation failed\n"), 1;
  vsCode->Release();
  psCode->Release();

  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  device->CreateVertexBuffer(24 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kVertexFVF, D3DPOOL_MANAGED, &vb, nullptr);
  device->CreateIndexBuffer(36 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  Vertex* vertices = nullptr;
  WORD* indices = nullptr;
  vb->Lock(0, 0, reinterpret_cast<void**>(&vertices), 0);
  ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0);
  MakeCube(vertices, indices);
  vb->Unlock();
  ib->Unlock();

  // An orange and cream checkerboard, 8 x 8 squares.
  IDirect3DTexture9* texture = nullptr;
  device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          ((x / 8 + y / 8) % 2) ? 0xFFF08020 : 0xFFFFF0D0;
  texture->UnlockRect(0);

  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 2.0f, -5.0f), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 320.0f / 240.0f, 1.0f, 100.0f);
  D3DXVECTOR4 light(-0.4f, 0.7f, -0.6f, 0);
  D3DXVec4Normalize(&light, &light);
  const float lightColour[4] = {1.0f, 1.0f, 1.0f, 0.0f}, ambient[4] = {0.15f, 0.15f, 0.2f, 0.0f};

  int frame = 0;
  MSG msg;
  while (g_running) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!g_running) break;
    D3DXMATRIX world, wvp, transposed;
    D3DXMatrixRotationY(&world, 0.6f + 0.02f * static_cast<float>(frame++));
    wvp = world * view * projection;
    D3DXMatrixTranspose(&transposed, &wvp);
    device->SetVertexShaderConstantF(0, &transposed._11, 4);
    D3DXMatrixTranspose(&transposed, &world);
    device->SetVertexShaderConstantF(4, &transposed._11, 3);
    device->SetVertexShaderConstantF(7, &light.x, 1);
    device->SetVertexShaderConstantF(8, lightColour, 1);
    device->SetVertexShaderConstantF(9, ambient, 1);

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x20, 0x30, 0x40), 1.0f, 0);
    device->BeginScene();
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetFVF(kVertexFVF);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
    device->SetTexture(0, texture);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  texture->Release();
  ib->Release();
  vb->Release();
  ps->Release();
  vs->Release();
  device->Release();
  d3d->Release();
  return 0;
}
