// D3DXComputeNormals: face normals summed at each vertex (or at each
// position, when adjacency says the mesh is connected), each weighted by the
// face's angle at that corner so that how a side is split into triangles
// does not matter, written into the mesh's normals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "mesh_access.h"

HRESULT WINAPI D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency) {
  using namespace prism::d3dx9;
  if (!pMesh || !(pMesh->GetFVF() & D3DFVF_NORMAL)) return D3DERR_INVALIDCALL;
  MeshView view;
  HRESULT hr = ReadMeshView(pMesh, &view);
  if (FAILED(hr)) return hr;
  // The normal follows the position (3 floats, or 4 with XYZRHW/XYZW, plus blend weights).
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(hr = pMesh->GetDeclaration(declaration))) return hr;
  int normalOffset = -1;
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_NORMAL && e->UsageIndex == 0) normalOffset = e->Offset;
  if (normalOffset < 0) return D3DERR_INVALIDCALL;

  // One group per vertex, or per position when the mesh is connected.
  std::vector<DWORD> group(view.NumVertices());
  std::map<std::tuple<float, float, float>, DWORD> byPosition;
  for (DWORD i = 0; i < view.NumVertices(); ++i) {
    const D3DXVECTOR3& p = view.Position(i);
    group[i] = pAdjacency ? byPosition.emplace(std::make_tuple(p.x, p.y, p.z), i).first->second : i;
  }
  std::vector<D3DXVECTOR3> sums(view.NumVertices(), D3DXVECTOR3(0, 0, 0));
  for (DWORD f = 0; f < view.NumFaces(); ++f) {
    const DWORD* i = &view.indices[(size_t)f * 3];
    const D3DXVECTOR3 ab = view.Position(i[1]) - view.Position(i[0]), ac = view.Position(i[2]) - view.Position(i[0]);
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &ab, &ac);
    if (D3DXVec3LengthSq(&n) == 0.0f) continue;  // a face without area has no direction
    D3DXVec3Normalize(&n, &n);
    for (int c = 0; c < 3; ++c) {
      D3DXVECTOR3 e1 = view.Position(i[(c + 1) % 3]) - view.Position(i[c]);
      D3DXVECTOR3 e2 = view.Position(i[(c + 2) % 3]) - view.Position(i[c]);
      D3DXVec3Normalize(&e1, &e1);
      D3DXVec3Normalize(&e2, &e2);
      const float angle = std::acos(std::clamp(D3DXVec3Dot(&e1, &e2), -1.0f, 1.0f));
      sums[group[i[c]]] += n * angle;
    }
  }
  void* p = nullptr;
  if (FAILED(hr = pMesh->LockVertexBuffer(0, &p))) return hr;
  for (DWORD i = 0; i < view.NumVertices(); ++i) {
    D3DXVECTOR3 n = sums[group[i]];
    if (D3DXVec3LengthSq(&n) > 0.0f) D3DXVec3Normalize(&n, &n);
    std::memcpy(static_cast<BYTE*>(p) + (size_t)i * view.stride + normalOffset, &n, sizeof n);
  }
  pMesh->UnlockVertexBuffer();
  return D3D_OK;
}
