// D3DXComputeBoundingBox and D3DXComputeBoundingSphere over strided positions.
#include <d3dx9.h>

#include <algorithm>
#include <cmath>

namespace {

const D3DXVECTOR3& PositionAt(const D3DXVECTOR3* first, DWORD stride, DWORD i) {
  return *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const BYTE*>(first) + (size_t)i * stride);
}

}  // namespace

HRESULT WINAPI D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                      D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) {
  if (!pFirstPosition || !pMin || !pMax || NumVertices == 0) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 low = *pFirstPosition, high = *pFirstPosition;
  for (DWORD i = 1; i < NumVertices; ++i) {
    const D3DXVECTOR3& p = PositionAt(pFirstPosition, dwStride, i);
    D3DXVec3Minimize(&low, &low, &p);
    D3DXVec3Maximize(&high, &high, &p);
  }
  *pMin = low;
  *pMax = high;
  return D3D_OK;
}

HRESULT WINAPI D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                         D3DXVECTOR3* pCenter, FLOAT* pRadius) {
  if (!pFirstPosition || !pCenter || !pRadius || NumVertices == 0) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 sum(0, 0, 0);
  for (DWORD i = 0; i < NumVertices; ++i) sum += PositionAt(pFirstPosition, dwStride, i);
  const D3DXVECTOR3 centre = sum / (float)NumVertices;
  float farthest = 0.0f;
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 d = PositionAt(pFirstPosition, dwStride, i) - centre;
    farthest = std::max(farthest, D3DXVec3LengthSq(&d));
  }
  *pCenter = centre;
  *pRadius = std::sqrt(farthest);
  return D3D_OK;
}
