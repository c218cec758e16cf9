// D3DXWeldVertices: vertices equal within the epsilons found by a sweep along
// x, faces pointed at the first of each group, unused vertices dropped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "d3dx9/buffer.h"
#include "d3dx9/mesh_object.h"
#include "fvf_layout.h"

namespace prism::d3dx9 {
namespace {

bool Near(const BYTE* a, const BYTE* b, int offset, UINT floats, float epsilon) {
  if (offset < 0) return true;
  for (UINT i = 0; i < floats; ++i) {
    float x, y;
    std::memcpy(&x, a + offset + i * 4, 4);
    std::memcpy(&y, b + offset + i * 4, 4);
    if (!(std::fabs(x - y) <= epsilon)) return false;
  }
  return true;
}

bool NearColour(const BYTE* a, const BYTE* b, int offset, float epsilon) {
  if (offset < 0) return true;
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[offset + i] - b[offset + i]) / 255.0f > epsilon) return false;
  return true;
}

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXWeldVertices(LPD3DXMESH pMesh, DWORD Flags, const D3DXWELDEPSILONS* pEpsilons, const DWORD*,
                                DWORD* pAdjacencyOut, DWORD* pFaceRemap, LPD3DXBUFFER* pVertexRemap) {
  using namespace prism::d3dx9;
  if (pVertexRemap) *pVertexRemap = nullptr;
  MeshData data;
  if (!pMesh || !ReadMesh(pMesh, &data)) return D3DERR_INVALIDCALL;
  D3DXWELDEPSILONS eps;
  if (pEpsilons) {
    eps = *pEpsilons;
  } else {
    std::fill(reinterpret_cast<float*>(&eps), reinterpret_cast<float*>(&eps + 1), 1e-6f);
  }
  const FvfLayout layout = LayoutOf(data.fvf);
  const bool positionOnly = (Flags & D3DXWELDEPSILONS_WELDALL) != 0;
  auto same = [&](DWORD i, DWORD j) {
    const BYTE *a = data.Vertex(i), *b = data.Vertex(j);
    if (!Near(a, b, 0, 3, eps.Position)) return false;
    if (positionOnly) return true;
    if (!Near(a, b, layout.normal, 3, eps.Normal) || !NearColour(a, b, layout.diffuse, eps.Diffuse) ||
        !NearColour(a, b, layout.specular, eps.Specular))
      return false;
    for (UINT t = 0; t < layout.texCount && t < 8; ++t)
      if (!Near(a, b, layout.tex[t], layout.texFloats[t], eps.Texcoord[t])) return false;
    return true;
  };

  // Each vertex's representative: the lowest-numbered vertex it matches,
  // found among the vertices within the position epsilon along x.
  const DWORD n = data.NumVertices();
  std::vector<DWORD> byX(n), representative(n);
  std::iota(byX.begin(), byX.end(), 0);
  std::iota(representative.begin(), representative.end(), 0);
  auto x = [&](DWORD i) {
    float v;
    std::memcpy(&v, data.Vertex(i), 4);
    return v;
  };
  std::sort(byX.begin(), byX.end(), [&](DWORD a, DWORD b) { return x(a) < x(b) || (x(a) == x(b) && a < b); });
  for (size_t k = 0; k < byX.size(); ++k) {
    for (size_t m = k + 1; m < byX.size() && x(byX[m]) - x(byX[k]) <= eps.Position; ++m) {
      const DWORD a = byX[k], b = byX[m];
      const DWORD low = std::min(a, b), high = std::max(a, b);
      if (representative[high] > representative[low] && same(low, high)) representative[high] = representative[low];
    }
  }
  for (DWORD i = 0; i < n; ++i) representative[i] = representative[representative[i]];
  for (DWORD& index : data.indices) index = representative[index];

  // Kept vertices in their old order.
  std::vector<DWORD> oldOfNew;
  if (Flags & D3DXWELDEPSILONS_DONOTREMOVEVERTICES) {
    oldOfNew.resize(n);
    std::iota(oldOfNew.begin(), oldOfNew.end(), 0);
  } else {
    std::vector<bool> used(n, false);
    for (DWORD index : data.indices) used[index] = true;
    std::vector<DWORD> newOfOld(n, 0xFFFFFFFF);
    for (DWORD i = 0; i < n; ++i) {
      if (!used[i]) continue;
      newOfOld[i] = (DWORD)oldOfNew.size();
      oldOfNew.push_back(i);
    }
    std::vector<BYTE> kept(oldOfNew.size() * data.stride);
    for (size_t i = 0; i < oldOfNew.size(); ++i)
      std::memcpy(&kept[i * data.stride], data.Vertex(oldOfNew[i]), data.stride);
    data.vertices.swap(kept);
    for (DWORD& index : data.indices) index = newOfOld[index];
  }
  if (!data.attributeTable.empty()) data.attributeTable = BuildAttributeTable(data);
  HRESULT hr = ReplaceMesh(pMesh, data);
  if (FAILED(hr)) return hr;

  if (pFaceRemap)
    for (DWORD f = 0; f < data.NumFaces(); ++f) pFaceRemap[f] = f;
  if (pAdjacencyOut) {
    const std::vector<DWORD> adjacency = GenerateAdjacency(data, 0.0f);
    std::copy(adjacency.begin(), adjacency.end(), pAdjacencyOut);
  }
  if (pVertexRemap) {
    *pVertexRemap = MakeBuffer(oldOfNew.data(), oldOfNew.size() * sizeof(DWORD));
    if (!*pVertexRemap) return E_OUTOFMEMORY;
  }
  return D3D_OK;
}
