// CSceneApp per frame: polling the arrow keys, turning the object or the
// light, drawing the mesh through the effect, the light marker and the overlay.
#include <cmath>

#include "scene/scene_app.h"

namespace {

// Pre-transformed, coloured vertex of the light marker (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct MarkerVertex {
  FLOAT x, y, z, rhw;
  DWORD color;
};
static_assert(sizeof(MarkerVertex) == 20, "the marker's vertices are 20 bytes");

constexpr DWORD kMarkerFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kMarkerColor = 0x00FFFFC0;
constexpr DWORD kOverlayColor = 0xFFFFFF00;
constexpr DWORD kClearColor = 0x000000FF;

BOOL IsKeyDown(int vKey) { return (GetAsyncKeyState(vKey) & 0x8000) ? 1 : 0; }

}  // namespace

void CSceneApp::ReadArrowKeys(ArrowKeyState* pKeys) {
  // While paused the arrows count as released and are not even asked for.
  pKeys->bUp = m_bRunning ? IsKeyDown(VK_UP) : 0;
  pKeys->bDown = m_bRunning ? IsKeyDown(VK_DOWN) : 0;
  pKeys->bLeft = m_bRunning ? IsKeyDown(VK_LEFT) : 0;
  pKeys->bRight = m_bRunning ? IsKeyDown(VK_RIGHT) : 0;
  pKeys->bShift = IsKeyDown(VK_SHIFT);
}

HRESULT CSceneApp::StepFrame() {
  ReadArrowKeys(&m_Keys);

  const FLOAT d = m_fFrameDelta;
  FLOAT* pYaw = m_Keys.bShift ? &m_fLightYaw : &m_fObjectYaw;
  FLOAT* pPitch = m_Keys.bShift ? &m_fLightPitch : &m_fObjectPitch;

  if (m_Keys.bLeft && !m_Keys.bRight)
    *pYaw += d;
  else if (m_Keys.bRight && !m_Keys.bLeft)
    *pYaw -= d;

  if (m_Keys.bUp && !m_Keys.bDown)
    *pPitch += d;
  else if (m_Keys.bDown && !m_Keys.bUp)
    *pPitch -= d;

  D3DXMATRIX matRotX, matRotY;
  D3DXMatrixRotationX(&matRotX, m_fLightPitch);
  D3DXMatrixRotationY(&matRotY, m_fLightYaw);
  D3DXMatrixMultiply(&m_matLight, &matRotY, &matRotX);

  D3DXMatrixRotationX(&matRotX, m_fObjectPitch);
  D3DXMatrixRotationY(&matRotY, m_fObjectYaw);
  D3DXMatrixMultiply(&m_matWorld, &matRotY, &matRotX);

  if (m_pDevice) m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
  return S_OK;
}

HRESULT CSceneApp::RenderFrame() {
  if (!m_pDevice) return S_OK;

  // The light in world space: a point at distance 3, turned by m_matLight.
  D3DXVECTOR4 LightPos;
  const D3DXVECTOR4 vLightStart(0.0f, 0.0f, -3.0f, 0.0f);
  D3DXVec4Transform(&LightPos, &vLightStart, &m_matLight);

  m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
  if (FAILED(m_pDevice->BeginScene())) return S_OK;

  D3DXMATRIX m, mWVP;
  D3DXVECTOR4 v;
  if (m_pEffect) {
    m_pEffect->SetTechnique("TShader");
    m_pEffect->Begin(nullptr, 0);
    m_pEffect->Pass(0);

    D3DXMatrixMultiply(&mWVP, &m_matWorld, &m_matView);
    D3DXMatrixMultiply(&mWVP, &mWVP, &m_matProj);
    m_pEffect->SetMatrix("mWVP", &mWVP);

    // The light in the object's own coordinates.
    D3DXMatrixInverse(&m, nullptr, &m_matWorld);
    D3DXVec4Transform(&v, &LightPos, &m);
    m_pEffect->SetVector("LightPos", &v);

    // 0 .. 1 once every ten seconds of application time; the product is formed
    // in double precision, so at 10 s it restarts just above 0.
    const FLOAT fShift = static_cast<FLOAT>(std::fmod(static_cast<double>(m_fAppTime) * 0.1f, 1.0));
    m_pEffect->SetFloat("fShift", fShift);

    if (m_pMeshObject && m_pMeshObject->m_pDrawMesh) {
      for (DWORD i = 0; i < m_pMeshObject->m_dwMaterialCount; ++i) {
        IDirect3DTexture9* pTexture = m_pMeshObject->m_ppTextureArray ? m_pMeshObject->m_ppTextureArray[i] : nullptr;
        m_pEffect->SetTexture("DecaleTex", pTexture);
        m_pMeshObject->m_pDrawMesh->DrawSubset(i);
      }
    }
    m_pEffect->End();
  }

  // The light marker: a 6 x 6 square at the light's screen position and depth.
  D3DXMatrixMultiply(&m, &m_matView, &m_matProj);
  const D3DXVECTOR4 vLightPoint(LightPos.x, LightPos.y, LightPos.z, 1.0f);
  D3DXVec4Transform(&v, &vLightPoint, &m);
  // Pre-transformed vertices are in back-buffer pixels. The client rectangle keeps
  // the windowed size in fullscreen and runs ahead of the back buffer during a drag.
  const FLOAT w = static_cast<FLOAT>(m_BackBufferDesc.Width);
  const FLOAT h = static_cast<FLOAT>(m_BackBufferDesc.Height);
  const FLOAT sx = w * (0.5f * v.x / v.w + 0.5f);
  const FLOAT sy = h * (-0.5f * v.y / v.w + 0.5f);
  const FLOAT z = v.z / v.w;

  m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  m_pDevice->SetVertexShader(nullptr);
  m_pDevice->SetFVF(kMarkerFVF);
  m_pDevice->SetPixelShader(nullptr);

  const MarkerVertex Vertex[4] = {
      {sx - 3, sy - 3, z, 1.0f, kMarkerColor},
      {sx + 3, sy - 3, z, 1.0f, kMarkerColor},
      {sx + 3, sy + 3, z, 1.0f, kMarkerColor},
      {sx - 3, sy + 3, z, 1.0f, kMarkerColor},
  };
  m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, Vertex, sizeof(MarkerVertex));

  DrawOverlay();

  m_pDevice->EndScene();
  return S_OK;
}

void CSceneApp::DrawOverlay() {
  if (!m_pFont) return;
  CHAR szMsg[MAX_PATH];
  const FLOAT H = static_cast<FLOAT>(m_BackBufferDesc.Height);

  lstrcpyA(szMsg, m_szDeviceDesc);
  m_pFont->DrawString(2.0f, 20.0f, kOverlayColor, szMsg, 0);

  lstrcpyA(szMsg, m_szFrameLine);
  m_pFont->DrawString(2.0f, 0.0f, kOverlayColor, szMsg, 0);

  wsprintfA(szMsg, "Arrow keys: Up=%d Down=%d Left=%d Right=%d", m_Keys.bUp, m_Keys.bDown, m_Keys.bLeft, m_Keys.bRight);
  m_pFont->DrawString(2.0f, H - 20.0f, kOverlayColor, szMsg, 0);

  lstrcpyA(szMsg, "Use arrow keys to rotate object");
  m_pFont->DrawString(2.0f, H - 40.0f, kOverlayColor, szMsg, 0);

  lstrcpyA(szMsg, "Press 'F2' to configure display");
  m_pFont->DrawString(2.0f, H - 60.0f, kOverlayColor, szMsg, 0);
}
