// D3DXIntersectTri, D3DXIntersect and D3DXIntersectSubset: rays against
// triangles (Moller and Trumbore's test, both sides), the nearest hit and
// every hit of a mesh.
#include <cmath>
#include <vector>

#include "d3dx9/buffer.h"
#include "mesh_access.h"

namespace prism::d3dx9 {
namespace {

HRESULT Intersect(ID3DXBaseMesh* mesh, bool oneSubset, DWORD attribute, const D3DXVECTOR3* rayPos,
                  const D3DXVECTOR3* rayDir, BOOL* hit, DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist,
                  LPD3DXBUFFER* allHits, DWORD* countOfHits) {
  if (allHits) *allHits = nullptr;
  if (!mesh || !rayPos || !rayDir) return D3DERR_INVALIDCALL;
  MeshView view;
  HRESULT hr = ReadMeshView(mesh, &view);
  if (FAILED(hr)) return hr;
  std::vector<D3DXINTERSECTINFO> hits;
  D3DXINTERSECTINFO nearest{0, 0, 0, INFINITY};
  for (DWORD f = 0; f < view.NumFaces(); ++f) {
    if (oneSubset && (f >= view.attributes.size() || view.attributes[f] != attribute)) continue;
    const DWORD* i = &view.indices[(size_t)f * 3];
    D3DXINTERSECTINFO info{f, 0, 0, 0};
    if (!D3DXIntersectTri(&view.Position(i[0]), &view.Position(i[1]), &view.Position(i[2]), rayPos, rayDir, &info.U,
                          &info.V, &info.Dist))
      continue;
    hits.push_back(info);
    if (info.Dist < nearest.Dist) nearest = info;
  }
  if (hit) *hit = hits.empty() ? FALSE : TRUE;
  if (!hits.empty()) {
    if (faceIndex) *faceIndex = nearest.FaceIndex;
    if (u) *u = nearest.U;
    if (v) *v = nearest.V;
    if (dist) *dist = nearest.Dist;
  }
  if (countOfHits) *countOfHits = (DWORD)hits.size();
  if (allHits && !hits.empty()) {
    *allHits = MakeBuffer(hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO));
    if (!*allHits) return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

}  // namespace
}  // namespace prism::d3dx9

BOOL WINAPI D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                             const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, FLOAT* pU, FLOAT* pV,
                             FLOAT* pDist) {
  if (!p0 || !p1 || !p2 || !pRayPos || !pRayDir) return FALSE;
  const D3DXVECTOR3 e1 = *p1 - *p0, e2 = *p2 - *p0;
  D3DXVECTOR3 p, q;
  D3DXVec3Cross(&p, pRayDir, &e2);
  const float det = D3DXVec3Dot(&e1, &p);
  if (std::fabs(det) < 1e-12f) return FALSE;  // parallel to the triangle
  const float inv = 1.0f / det;
  const D3DXVECTOR3 t = *pRayPos - *p0;
  const float u = D3DXVec3Dot(&t, &p) * inv;
  if (u < 0.0f || u > 1.0f) return FALSE;
  D3DXVec3Cross(&q, &t, &e1);
  const float v = D3DXVec3Dot(pRayDir, &q) * inv;
  if (v < 0.0f || u + v > 1.0f) return FALSE;
  const float dist = D3DXVec3Dot(&e2, &q) * inv;
  if (dist < 0.0f) return FALSE;
  if (pU) *pU = u;
  if (pV) *pV = v;
  if (pDist) *pDist = dist;
  return TRUE;
}

HRESULT WINAPI D3DXIntersect(LPD3DXBASEMESH pMesh, const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir,
                             BOOL* pHit, DWORD* pFaceIndex, FLOAT* pU, FLOAT* pV, FLOAT* pDist,
                             LPD3DXBUFFER* ppAllHits, DWORD* pCountOfHits) {
  return prism::d3dx9::Intersect(pMesh, false, 0, pRayPos, pRayDir, pHit, pFaceIndex, pU, pV, pDist, ppAllHits,
                                 pCountOfHits);
}

HRESULT WINAPI D3DXIntersectSubset(LPD3DXBASEMESH pMesh, DWORD AttribId, const D3DXVECTOR3* pRayPos,
                                   const D3DXVECTOR3* pRayDir, BOOL* pHit, DWORD* pFaceIndex, FLOAT* pU, FLOAT* pV,
                                   FLOAT* pDist, LPD3DXBUFFER* ppAllHits, DWORD* pCountOfHits) {
  return prism::d3dx9::Intersect(pMesh, true, AttribId, pRayPos, pRayDir, pHit, pFaceIndex, pU, pV, pDist, ppAllHits,
                                 pCountOfHits);
}
