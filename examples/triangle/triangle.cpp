// Triangle: the smallest complete program on Prism's application shell. A
// window with the shell's menu, keys and settings dialog, cleared to a dark
// blue, with a triangle of red, green and blue corners spinning about the
// middle of the window once every four seconds.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "shell/shell.h"

namespace {

struct TriangleVertex {
  FLOAT x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kTriangleFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// An equilateral triangle around the origin, corners one unit from it.
const TriangleVertex kTriangle[3] = {
    {0.0f, 1.0f, 0.0f, D3DCOLOR_XRGB(255, 0, 0)},
    {0.8660254f, -0.5f, 0.0f, D3DCOLOR_XRGB(0, 255, 0)},
    {-0.8660254f, -0.5f, 0.0f, D3DCOLOR_XRGB(0, 0, 255)},
};
constexpr D3DCOLOR kClearColor = D3DCOLOR_XRGB(0, 64, 128);
constexpr FLOAT kTurnsPerSecond = 0.25f;

}  // namespace

class CTriangleApp : public CD3DAppShell {
 public:
  CTriangleApp() : m_pVertexBuffer(nullptr) { m_pszTitle = "Triangle"; }

  // The vertex buffer lives in the default pool, so it is made after every
  // reset and released before the next; the render states are lost with a
  // reset too.
  HRESULT RestoreVolatileObjects() override {
    HRESULT hr = m_pDevice->CreateVertexBuffer(sizeof(kTriangle), D3DUSAGE_WRITEONLY, kTriangleFVF, D3DPOOL_DEFAULT,
                                               &m_pVertexBuffer, nullptr);
    if (FAILED(hr)) return hr;
    void* pVertices = nullptr;
    if (FAILED(hr = m_pVertexBuffer->Lock(0, sizeof(kTriangle), &pVertices, 0))) return hr;
    memcpy(pVertices, kTriangle, sizeof(kTriangle));
    m_pVertexBuffer->Unlock();

    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3DXMATRIX matView, matProj;
    D3DXVECTOR3 vEye(0.0f, 0.0f, -3.0f), vAt(0.0f, 0.0f, 0.0f), vUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&matView, &vEye, &vAt, &vUp);
    FLOAT fAspect = static_cast<FLOAT>(m_BackBufferDesc.Width) / static_cast<FLOAT>(m_BackBufferDesc.Height);
    D3DXMatrixPerspectiveFovLH(&matProj, D3DX_PI / 4, fAspect, 1.0f, 100.0f);
    m_pDevice->SetTransform(D3DTS_VIEW, &matView);
    m_pDevice->SetTransform(D3DTS_PROJECTION, &matProj);
    return S_OK;
  }

  HRESULT StepFrame() override {
    D3DXMatrixRotationZ(&m_matWorld, m_fAppTime * kTurnsPerSecond * 2.0f * D3DX_PI);
    return S_OK;
  }

  HRESULT RenderFrame() override {
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
    if (FAILED(m_pDevice->BeginScene())) return S_OK;
    m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, sizeof(TriangleVertex));
    m_pDevice->SetFVF(kTriangleFVF);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    m_pDevice->EndScene();
    return S_OK;
  }

  HRESULT ReleaseVolatileObjects() override {
    if (m_pVertexBuffer) {
      m_pVertexBuffer->Release();
      m_pVertexBuffer = nullptr;
    }
    return S_OK;
  }

 private:
  IDirect3DVertexBuffer9* m_pVertexBuffer;
  D3DXMATRIX m_matWorld;
};

INT WINAPI WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, INT) {
  CTriangleApp app;
  if (FAILED(app.Create(hInst))) return 0;
  return app.Run();
}
