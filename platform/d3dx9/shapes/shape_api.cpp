// The published shape functions: outputs nulled first, then the builder.
#include "shapes.h"

namespace {

// Nulls the outputs; false when the mesh output itself is missing.
bool StartShape(LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) {
  if (adjacency) *adjacency = nullptr;
  if (!mesh) return false;
  *mesh = nullptr;
  return true;
}

}  // namespace

HRESULT WINAPI D3DXCreateBox(LPDIRECT3DDEVICE9 pDevice, FLOAT Width, FLOAT Height, FLOAT Depth, LPD3DXMESH* ppMesh,
                             LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreateBox(pDevice, Width, Height, Depth, ppMesh, ppAdjacency);
}

HRESULT WINAPI D3DXCreateSphere(LPDIRECT3DDEVICE9 pDevice, FLOAT Radius, UINT Slices, UINT Stacks,
                                LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreateSphere(pDevice, Radius, Slices, Stacks, ppMesh, ppAdjacency);
}

HRESULT WINAPI D3DXCreateCylinder(LPDIRECT3DDEVICE9 pDevice, FLOAT Radius1, FLOAT Radius2, FLOAT Length,
                                  UINT Slices, UINT Stacks, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreateCylinder(pDevice, Radius1, Radius2, Length, Slices, Stacks, ppMesh, ppAdjacency);
}

HRESULT WINAPI D3DXCreateTorus(LPDIRECT3DDEVICE9 pDevice, FLOAT InnerRadius, FLOAT OuterRadius, UINT Sides,
                               UINT Rings, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreateTorus(pDevice, InnerRadius, OuterRadius, Sides, Rings, ppMesh, ppAdjacency);
}

HRESULT WINAPI D3DXCreatePolygon(LPDIRECT3DDEVICE9 pDevice, FLOAT Length, UINT Sides, LPD3DXMESH* ppMesh,
                                 LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreatePolygon(pDevice, Length, Sides, ppMesh, ppAdjacency);
}

HRESULT WINAPI D3DXCreateTeapot(LPDIRECT3DDEVICE9 pDevice, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) {
  if (!StartShape(ppMesh, ppAdjacency)) return D3DERR_INVALIDCALL;
  return prism::d3dx9::CreateTeapot(pDevice, ppMesh, ppAdjacency);
}
