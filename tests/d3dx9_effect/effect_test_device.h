// The headless device the effect tests draw on: a 64 x 64 back buffer, a
// textured quad, pixels read back, and effects loaded from the fixtures.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/headless_device.h"

namespace effect_tests {

constexpr UINT kSize = 64;
constexpr DWORD kClear = 0xFF202020;

inline std::string Data(const char* name) { return std::string(PRISM_TEST_DATA) + "/" + name; }

struct Vertex {
  float x, y, z;
  DWORD color;
  float u, v;
};
constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class EffectDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = prism_test::CreateTestWindow(kSize, kSize);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    m_device = NewDevice();
    ASSERT_NE(m_device, nullptr);
  }
  D3DPRESENT_PARAMETERS Params() const { return prism_test::WindowedParams(m_window, kSize, kSize); }
  IDirect3DDevice9* NewDevice() {
    D3DPRESENT_PARAMETERS pp = Params();
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                 &device),
              D3D_OK);
    return device;
  }
  void TearDown() override {
    if (m_device) {
      EXPECT_EQ(m_device->Release(), 0u) << "something still holds the device";
    }
    if (m_d3d) m_d3d->Release();
    if (m_window) DestroyWindow(m_window);
  }

  ID3DXEffect* Load(const char* name, DWORD flags = D3DXSHADER_DEBUG) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr =
        D3DXCreateEffectFromFileA(m_device, Data(name).c_str(), nullptr, nullptr, flags, nullptr, &effect, &errors);
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    return effect;
  }

  // A 2 x 2 texture: red, green on top; blue, white below.
  IDirect3DTexture9* MakeTexture() {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    auto* rows = static_cast<BYTE*>(lr.pBits);
    reinterpret_cast<DWORD*>(rows)[0] = 0xFFFF0000;
    reinterpret_cast<DWORD*>(rows)[1] = 0xFF00FF00;
    reinterpret_cast<DWORD*>(rows + lr.Pitch)[0] = 0xFF0000FF;
    reinterpret_cast<DWORD*>(rows + lr.Pitch)[1] = 0xFFFFFFFF;
    texture->UnlockRect(0);
    return texture;
  }

  // Object-space quad (-0.5..0.5), clockwise on screen unless reversed.
  void DrawQuad(bool counterClockwise = false) {
    Vertex v[4] = {{-0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                   {0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 0},
                   {0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 1, 1},
                   {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1}};
    if (counterClockwise) {
      std::swap(v[1], v[3]);
    }
    m_device->SetFVF(kFVF);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
  }

  // Clears, then draws the clockwise quad through the first pass of the
  // effect's technique inside a scene.
  void DrawQuadThrough(ID3DXEffect* effect) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    m_device->BeginScene();
    effect->Begin(nullptr, 0);
    effect->Pass(0);
    DrawQuad();
    effect->End();
    m_device->EndScene();
  }

  // The back buffer as 0xXXRRGGBB words, top row first.
  std::vector<DWORD> ReadBack() {
    std::vector<DWORD> pixels;
    for (uint32_t pixel : prism_test::ReadBackBuffer(m_device)) pixels.push_back(pixel & 0xFFFFFF);
    return pixels;
  }

  HWND m_window = nullptr;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
};

// Scale by 0.5, then move right by 0.25: non-symmetric, so a transposed
// upload would put the quad elsewhere (and skew it).
inline D3DXMATRIX ScaleThenShift() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = 0.5f;
  m._22 = 0.5f;
  m._41 = 0.25f;
  return m;
}

inline bool Near(DWORD got, DWORD want) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (a - b > 2 || b - a > 2) return false;
  }
  return true;
}

}  // namespace effect_tests
