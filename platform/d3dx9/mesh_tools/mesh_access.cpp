// Reading a mesh's buffers and attributes through its public methods.
#include "mesh_access.h"

#include <cstring>

#include "d3d9/com_object.h"

namespace prism::d3dx9 {

HRESULT ReadMeshView(ID3DXBaseMesh* mesh, MeshView* out) {
  if (!mesh) return D3DERR_INVALIDCALL;
  out->fvf = mesh->GetFVF();
  out->stride = mesh->GetNumBytesPerVertex();
  if ((out->fvf & D3DFVF_POSITION_MASK) == 0 || out->stride < 12) return D3DERR_INVALIDCALL;
  const DWORD vertices = mesh->GetNumVertices(), faces = mesh->GetNumFaces();
  void* p = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
  if (FAILED(hr)) return hr;
  out->vertices.assign(static_cast<BYTE*>(p), static_cast<BYTE*>(p) + (size_t)vertices * out->stride);
  mesh->UnlockVertexBuffer();
  if (FAILED(hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &p))) return hr;
  out->indices.resize((size_t)faces * 3);
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  for (size_t i = 0; i < out->indices.size(); ++i)
    out->indices[i] = wide ? static_cast<const DWORD*>(p)[i] : static_cast<const WORD*>(p)[i];
  mesh->UnlockIndexBuffer();
  for (DWORD index : out->indices)
    if (index >= vertices) return D3DERR_INVALIDCALL;

  out->attributes.clear();
  d3d9::ComPtr<ID3DXMesh> full;
  if (SUCCEEDED(mesh->QueryInterface(IID_ID3DXMesh, reinterpret_cast<void**>(full.ReleaseAndGetAddressOf())))) {
    DWORD* attributes = nullptr;
    if (SUCCEEDED(full->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) {
      out->attributes.assign(attributes, attributes + faces);
      full->UnlockAttributeBuffer();
    }
  }
  return D3D_OK;
}

}  // namespace prism::d3dx9
