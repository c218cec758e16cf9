// The shape builders behind the published D3DXCreate* shape functions; they
// validate their sizes and write the outputs only on success.
#pragma once

#include <d3dx9.h>

namespace prism::d3dx9 {

HRESULT CreateBox(IDirect3DDevice9* device, float width, float height, float depth, LPD3DXMESH* mesh,
                  LPD3DXBUFFER* adjacency);
HRESULT CreatePolygon(IDirect3DDevice9* device, float length, UINT sides, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);
HRESULT CreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                     LPD3DXBUFFER* adjacency);
HRESULT CreateCylinder(IDirect3DDevice9* device, float radius1, float radius2, float length, UINT slices,
                       UINT stacks, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);
HRESULT CreateTorus(IDirect3DDevice9* device, float innerRadius, float outerRadius, UINT sides, UINT rings,
                    LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);
HRESULT CreateTeapot(IDirect3DDevice9* device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency);

}  // namespace prism::d3dx9
