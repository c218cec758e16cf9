// CSceneApp set-up: construction, the caps check, the loading line, and the
// device-object hooks that bring the mesh, the effect and the font up and down.
#include <bit>

#include "scene/scene_app.h"
#include "util/failure_trace.h"

CSceneApp::CSceneApp() {
  m_pMeshObject = new CMeshObject("CD3DFile_Mesh");
  m_pEffect = nullptr;
  m_dwInitialWidth = 500;
  m_dwInitialHeight = 375;
  m_pszTitle = "Prism";
  m_Enumerator.UsesDepthBuffer = true;
  m_pFont = new CTextureFont("Arial", 12, TFS_BOLD);
  m_bLoading = TRUE;
  m_Keys = ArrowKeyState{};
  // The start angles, exactly: the object about -25.07 and 57.30 degrees, the
  // light about 19.76 and -41.39 degrees.
  m_fObjectPitch = std::bit_cast<FLOAT>(0xBEE00086u);
  m_fObjectYaw = 1.0f;
  m_fLightPitch = std::bit_cast<FLOAT>(0x3EB08894u);
  m_fLightYaw = std::bit_cast<FLOAT>(0xBF38F0FAu);
  D3DXMatrixIdentity(&m_matWorld);
  D3DXMatrixIdentity(&m_matView);
  D3DXMatrixIdentity(&m_matProj);
  D3DXMatrixIdentity(&m_matLight);
}

// ShutdownScene normally deletes both; this covers a start-up that ended
// before the window (and with it the close handling) existed.
CSceneApp::~CSceneApp() {
  delete m_pMeshObject;
  m_pMeshObject = nullptr;
  delete m_pFont;
  m_pFont = nullptr;
}

HRESULT CSceneApp::ValidateDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT /*backBufferFormat*/) {
  if (!pCaps) return E_FAIL;
  if (static_cast<DWORD>(pCaps->PixelShaderVersion) < static_cast<DWORD>(D3DPS_VERSION(2, 0))) return E_FAIL;
  if (static_cast<DWORD>(pCaps->VertexShaderVersion) < static_cast<DWORD>(D3DVS_VERSION(1, 1)) &&
      (dwBehavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) == 0)
    return E_FAIL;
  return S_OK;
}

HRESULT CSceneApp::InitScene() {
  // Handled at once: HandleMessage paints the loading line while m_bLoading holds.
  SendMessageA(m_hAppWnd, WM_PAINT, 0, 0);
  m_bLoading = FALSE;
  return S_OK;
}

LRESULT CSceneApp::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT && m_bLoading) {
    HDC hDC = GetDC(hWnd);
    CHAR strMsg[MAX_PATH];
    wsprintfA(strMsg, "Loading... Please wait");
    RECT rct;
    GetClientRect(hWnd, &rct);
    DrawTextA(hDC, strMsg, -1, &rct, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ReleaseDC(hWnd, hDC);
  }
  return CD3DAppShell::HandleMessage(hWnd, uMsg, wParam, lParam);
}

HRESULT CSceneApp::InitDeviceObjects() {
  HRESULT hr = m_pMeshObject->LoadFromFile(m_pDevice, "ewer.x");
  if (FAILED(hr)) return TraceFailure(__FILE__, __LINE__, hr, "Load Object");

  // Opened from the current directory as given; the effect is not searched for.
  ID3DXBuffer* pErr = nullptr;
  hr = D3DXCreateEffectFromFileA(m_pDevice, "hlsl.fx", nullptr, nullptr, D3DXSHADER_DEBUG, nullptr, &m_pEffect, &pErr);
  if (FAILED(hr)) {
    if (pErr && pErr->GetBufferPointer()) MessageBoxA(nullptr, static_cast<LPCSTR>(pErr->GetBufferPointer()), "ERROR", MB_OK);
    if (pErr) pErr->Release();
    return TraceFailure(__FILE__, __LINE__, hr, "CreateEffectFromFile");
  }
  if (pErr) pErr->Release();  // warnings of a successful compile

  hr = m_pFont->InitDeviceObjects(m_pDevice);
  if (FAILED(hr)) return TraceFailure(__FILE__, __LINE__, hr, "m_pFont->InitDeviceObjects");
  return S_OK;
}

HRESULT CSceneApp::RestoreVolatileObjects() {
  if (m_pEffect) m_pEffect->OnResetDevice();
  // Not examined: without a drawing copy the mesh is simply not drawn.
  m_pMeshObject->RestoreVolatileObjects(m_pDevice);

  m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
  m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);

  D3DXMATRIX matIdentity;
  D3DXMatrixIdentity(&matIdentity);
  m_pDevice->SetTransform(D3DTS_WORLD, &matIdentity);

  // The camera 4 units in front of the origin, looking along +z.
  D3DXVECTOR3 vFromPt(0.0f, 0.0f, -4.0f);
  D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 vUpVec(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&m_matView, &vFromPt, &vLookatPt, &vUpVec);

  FLOAT fAspect = static_cast<FLOAT>(m_BackBufferDesc.Width) / static_cast<FLOAT>(m_BackBufferDesc.Height);
  D3DXMatrixPerspectiveFovLH(&m_matProj, D3DX_PI / 4, fAspect, 1.0f, 100.0f);

  m_pFont->RestoreVolatileObjects();
  return S_OK;
}

HRESULT CSceneApp::ReleaseVolatileObjects() {
  if (m_pEffect) m_pEffect->OnLostDevice();
  if (m_pMeshObject) m_pMeshObject->ReleaseVolatileObjects();
  if (m_pFont) m_pFont->ReleaseVolatileObjects();
  return S_OK;
}

HRESULT CSceneApp::DestroyDeviceObjects() {
  if (m_pMeshObject) m_pMeshObject->DestroyDeviceObjects();
  if (m_pEffect) {
    m_pEffect->Release();
    m_pEffect = nullptr;
  }
  if (m_pFont) m_pFont->DestroyDeviceObjects();
  return S_OK;
}

HRESULT CSceneApp::ShutdownScene() {
  if (m_pMeshObject) {
    delete m_pMeshObject;
    m_pMeshObject = nullptr;
  }
  if (m_pFont) {
    delete m_pFont;
    m_pFont = nullptr;
  }
  return S_OK;
}
