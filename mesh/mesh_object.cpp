// CMeshObject: loading, the drawing copy, and release in safe-to-repeat steps.
#include "mesh/mesh_object.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "util/media_search.h"

namespace {

constexpr int kPathSize = MAX_PATH;

// Takes the pointer by reference so the caller's own variable becomes null, which makes a second
// release of it do nothing.
template <class T>
void ReleaseAndNull(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace

CMeshObject::CMeshObject(const CHAR* pszName)
    : m_pSourceMesh(nullptr),
      m_pDrawMesh(nullptr),
      m_dwMaterialCount(0),
      m_pMaterialArray(nullptr),
      m_ppTextureArray(nullptr) {
  std::memset(m_szName, 0, sizeof m_szName);
  // At most 511 characters go into the zeroed 512-byte buffer, so the name stays terminated; a
  // null name leaves it empty.
  if (pszName) std::memcpy(m_szName, pszName, strnlen(pszName, sizeof m_szName - 1));
}

CMeshObject::~CMeshObject() { DestroyDeviceObjects(); }

HRESULT CMeshObject::LoadFromFile(IDirect3DDevice9* pDevice, const CHAR* pszFile) {
  // A second load without DestroyDeviceObjects would otherwise leak the first.
  DestroyDeviceObjects();

  // The search's result is not examined: whatever text it leaves is tried.
  CHAR szPath[kPathSize] = "";
  LocateMediaFile(szPath, kPathSize, pszFile);

  ID3DXBuffer* pAdjacency = nullptr;
  ID3DXBuffer* pMaterials = nullptr;
  HRESULT hr = D3DXLoadMeshFromX(szPath, D3DXMESH_SYSTEMMEM, pDevice, &pAdjacency, &pMaterials, nullptr,
                                 &m_dwMaterialCount, &m_pSourceMesh);
  if (FAILED(hr)) {
    // Whatever the loader left behind is not ours to keep.
    ReleaseAndNull(pAdjacency);
    ReleaseAndNull(pMaterials);
    ReleaseAndNull(m_pSourceMesh);
    m_dwMaterialCount = 0;
    return hr;
  }

  hr = m_pSourceMesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                      pAdjacency ? static_cast<const DWORD*>(pAdjacency->GetBufferPointer()) : nullptr,
                                      nullptr, nullptr, nullptr);
  if (FAILED(hr)) {
    ReleaseAndNull(pAdjacency);
    ReleaseAndNull(pMaterials);
    return hr;
  }

  hr = S_OK;
  if (pMaterials && m_dwMaterialCount > 0) {
    const D3DXMATERIAL* pXMaterials = static_cast<const D3DXMATERIAL*>(pMaterials->GetBufferPointer());
    m_pMaterialArray = new (std::nothrow) D3DMATERIAL9[m_dwMaterialCount];
    if (!m_pMaterialArray) {
      hr = E_OUTOFMEMORY;
    } else {
      m_ppTextureArray = new (std::nothrow) IDirect3DTexture9*[m_dwMaterialCount];
      if (!m_ppTextureArray) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
      // Each distinct file found is loaded once (or fails once); every
      // material that names it holds a reference of its own. Materials that
      // share one name in the buffer (a material referred to by name) are
      // searched for once.
      std::map<std::string, IDirect3DTexture9*> loaded;
      std::unordered_map<const CHAR*, IDirect3DTexture9*> byName;
      for (DWORD i = 0; i < m_dwMaterialCount; ++i) {
        m_pMaterialArray[i] = pXMaterials[i].MatD3D;
        m_ppTextureArray[i] = nullptr;
        const CHAR* pszTexture = pXMaterials[i].pTextureFilename;
        // A name that does not fit the name buffer is not loaded: cut
        // short it would name another file. The material stays untextured.
        if (pszTexture == nullptr || strnlen(pszTexture, kPathSize) >= kPathSize) continue;
        IDirect3DTexture9* pTexture = nullptr;
        auto seen = byName.find(pszTexture);
        if (seen != byName.end()) {
          pTexture = seen->second;
        } else {
          CHAR szName[kPathSize];
          CHAR szFound[kPathSize] = "";
          CopyAnsiToText(szName, pszTexture, kPathSize);
          LocateMediaFile(szFound, kPathSize, szName);
          auto known = loaded.find(szFound);
          if (known == loaded.end()) {
            if (FAILED(D3DXCreateTextureFromFileA(pDevice, szFound, &pTexture))) pTexture = nullptr;
            loaded.emplace(szFound, pTexture);
            byName.emplace(pszTexture, pTexture);
            m_ppTextureArray[i] = pTexture;
            continue;
          }
          pTexture = known->second;
          byName.emplace(pszTexture, pTexture);
        }
        if (pTexture) pTexture->AddRef();
        m_ppTextureArray[i] = pTexture;
      }
    }
  }

  ReleaseAndNull(pAdjacency);
  ReleaseAndNull(pMaterials);
  return hr;
}

HRESULT CMeshObject::RestoreVolatileObjects(IDirect3DDevice9* pDevice) {
  if (!m_pSourceMesh) return E_FAIL;
  ReleaseVolatileObjects();
  // Options of 0 name no other pool, so the clone lands in the default pool, with the vertex
  // format of the source.
  if (FAILED(m_pSourceMesh->CloneMeshFVF(0, m_pSourceMesh->GetFVF(), pDevice, &m_pDrawMesh))) {
    m_pDrawMesh = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CMeshObject::ReleaseVolatileObjects() {
  // A device cannot be reset while default-pool resources are still alive, so this copy has to go
  // first.
  ReleaseAndNull(m_pDrawMesh);
  return S_OK;
}

// The count is cleared last because the texture loop depends on it. Each pointer is nulled once
// freed, so the destructor and LoadFromFile can call this in whatever state a load has left,
// including a material array without a texture array.
HRESULT CMeshObject::DestroyDeviceObjects() {
  ReleaseVolatileObjects();
  if (m_ppTextureArray) {
    for (DWORD i = 0; i < m_dwMaterialCount; ++i) ReleaseAndNull(m_ppTextureArray[i]);
  }
  delete[] m_ppTextureArray;
  m_ppTextureArray = nullptr;
  delete[] m_pMaterialArray;
  m_pMaterialArray = nullptr;
  ReleaseAndNull(m_pSourceMesh);
  m_dwMaterialCount = 0;
  return S_OK;
}
