// A mesh's positions, faces and attributes read through its public methods,
// for the tools that work on any ID3DXBaseMesh.
#pragma once

#include <d3dx9.h>

#include <vector>

namespace prism::d3dx9 {

struct MeshView {
  DWORD fvf = 0;
  UINT stride = 0;
  std::vector<BYTE> vertices;
  std::vector<DWORD> indices;     // three per face
  std::vector<DWORD> attributes;  // one per face; empty for a base mesh without them

  DWORD NumFaces() const { return (DWORD)(indices.size() / 3); }
  DWORD NumVertices() const { return stride ? (DWORD)(vertices.size() / stride) : 0; }
  const D3DXVECTOR3& Position(DWORD vertex) const {
    return *reinterpret_cast<const D3DXVECTOR3*>(&vertices[(size_t)vertex * stride]);
  }
};

// D3DERR_INVALIDCALL for a null mesh, one without positions, or one whose
// indices name vertices it does not have.
HRESULT ReadMeshView(ID3DXBaseMesh* mesh, MeshView* out);

}  // namespace prism::d3dx9
