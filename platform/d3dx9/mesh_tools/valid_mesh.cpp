// D3DXValidMesh: indices against the vertices, adjacency against the faces
// and itself, degenerate faces; one line of text per finding.
#include <string>

#include "d3dx9/buffer.h"
#include "mesh_access.h"

HRESULT WINAPI D3DXValidMesh(LPD3DXMESH pMeshIn, const DWORD* pAdjacency, LPD3DXBUFFER* ppErrorsAndWarnings) {
  using namespace prism::d3dx9;
  if (ppErrorsAndWarnings) *ppErrorsAndWarnings = nullptr;
  if (!pMeshIn) return D3DERR_INVALIDCALL;
  std::string report;
  bool invalid = false;
  const DWORD vertices = pMeshIn->GetNumVertices(), faces = pMeshIn->GetNumFaces();
  MeshView view;
  if (FAILED(ReadMeshView(pMeshIn, &view))) {
    // ReadMeshView refuses indices past the vertices: name them.
    void* p = nullptr;
    if (SUCCEEDED(pMeshIn->LockIndexBuffer(D3DLOCK_READONLY, &p))) {
      const bool wide = (pMeshIn->GetOptions() & D3DXMESH_32BIT) != 0;
      for (DWORD i = 0; i < faces * 3; ++i) {
        const DWORD index = wide ? static_cast<const DWORD*>(p)[i] : static_cast<const WORD*>(p)[i];
        if (index >= vertices)
          report += "error: face " + std::to_string(i / 3) + " names vertex " + std::to_string(index) + " of " +
                    std::to_string(vertices) + "\n";
      }
      pMeshIn->UnlockIndexBuffer();
    }
    invalid = true;
  } else {
    for (DWORD f = 0; f < faces; ++f) {
      const DWORD* i = &view.indices[(size_t)f * 3];
      if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2])
        report += "warning: face " + std::to_string(f) + " has two equal corners\n";
    }
    for (DWORD f = 0; pAdjacency && f < faces; ++f) {
      for (int e = 0; e < 3; ++e) {
        const DWORD g = pAdjacency[f * 3 + e];
        if (g == 0xFFFFFFFF) continue;
        if (g >= faces || g == f) {
          report += "error: face " + std::to_string(f) + " has neighbour " + std::to_string(g) + "\n";
          invalid = true;
        } else if (pAdjacency[g * 3] != f && pAdjacency[g * 3 + 1] != f && pAdjacency[g * 3 + 2] != f) {
          report += "error: face " + std::to_string(f) + " names face " + std::to_string(g) +
                    " as a neighbour, which does not name it back\n";
          invalid = true;
        }
      }
    }
  }
  if (ppErrorsAndWarnings && !report.empty()) {
    *ppErrorsAndWarnings = MakeTextBuffer(report);
    if (!*ppErrorsAndWarnings) return E_OUTOFMEMORY;
  }
  return invalid ? D3DXERR_INVALIDMESH : D3D_OK;
}
