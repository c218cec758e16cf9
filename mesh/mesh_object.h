// CMeshObject: one X-file mesh in system memory with its materials and
// textures, plus a default-pool copy for drawing that is rebuilt after every
// device reset. The object does not draw; its user reads the members.
#pragma once

#include <d3dx9.h>

class CMeshObject {
 public:
  // Keeps at most 511 characters of pszName.
  explicit CMeshObject(const CHAR* pszName);
  virtual ~CMeshObject();

  CMeshObject(const CMeshObject&) = delete;
  CMeshObject& operator=(const CMeshObject&) = delete;

  // Finds pszFile with the media search, loads and optimises the mesh and
  // loads the texture each material names (a texture that cannot be found or
  // read is left null). Called once per device, after DestroyDeviceObjects.
  HRESULT LoadFromFile(IDirect3DDevice9* pDevice, const CHAR* pszFile);
  // Makes m_pDrawMesh in the default pool; after creation and every reset.
  // E_FAIL without a loaded mesh or when the copy cannot be made.
  HRESULT RestoreVolatileObjects(IDirect3DDevice9* pDevice);
  // Releases m_pDrawMesh; before every reset. Always S_OK.
  HRESULT ReleaseVolatileObjects();
  // Releases everything; safe to repeat. Always S_OK.
  HRESULT DestroyDeviceObjects();

  CHAR m_szName[512];
  ID3DXMesh* m_pSourceMesh;
  ID3DXMesh* m_pDrawMesh;
  DWORD m_dwMaterialCount;
  D3DMATERIAL9* m_pMaterialArray;
  IDirect3DTexture9** m_ppTextureArray;
};
