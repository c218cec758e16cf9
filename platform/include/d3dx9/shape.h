// D3DX 9 shapes: meshes of simple solids with positions and normals
// (D3DFVF_XYZ | D3DFVF_NORMAL), in the managed pool, one subset 0, clockwise
// front faces. ppAdjacency may be null; otherwise it receives three
// neighbour faces per face (0xFFFFFFFF where none).
#pragma once

#include <d3d9.h>

#include "core.h"
#include "mesh.h"

// A box centred on the origin, Width along x, Height along y, Depth along z:
// 24 vertices (four per side, each with the side's normal), 12 faces.
HRESULT WINAPI D3DXCreateBox(LPDIRECT3DDEVICE9 pDevice, FLOAT Width, FLOAT Height, FLOAT Depth, LPD3DXMESH* ppMesh,
                             LPD3DXBUFFER* ppAdjacency);

// A sphere centred on the origin with its poles on the z axis: Slices >= 2
// around it, Stacks >= 2 from pole to pole. Slices * (Stacks - 1) + 2
// vertices, 2 * Slices * (Stacks - 1) faces.
HRESULT WINAPI D3DXCreateSphere(LPDIRECT3DDEVICE9 pDevice, FLOAT Radius, UINT Slices, UINT Stacks,
                                LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency);

// A cylinder or cone along the z axis, centred on the origin: Radius1 at the
// negative end, Radius2 at the positive end, both capped. Slices >= 2,
// Stacks >= 1. Slices * (Stacks + 3) + 2 vertices, 2 * Slices * (Stacks + 1) faces.
HRESULT WINAPI D3DXCreateCylinder(LPDIRECT3DDEVICE9 pDevice, FLOAT Radius1, FLOAT Radius2, FLOAT Length,
                                  UINT Slices, UINT Stacks, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency);

// A torus around the z axis: a tube of radius InnerRadius whose centre runs
// at OuterRadius from the origin. Sides >= 3 around the tube, Rings >= 3
// around the axis. Sides * Rings vertices, 2 * Sides * Rings faces.
HRESULT WINAPI D3DXCreateTorus(LPDIRECT3DDEVICE9 pDevice, FLOAT InnerRadius, FLOAT OuterRadius, UINT Sides,
                               UINT Rings, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency);

// A regular polygon in the xy plane centred on the origin, facing +z, with
// sides of the given length: Sides >= 3; Sides + 1 vertices (the centre
// first), Sides faces.
HRESULT WINAPI D3DXCreatePolygon(LPDIRECT3DDEVICE9 pDevice, FLOAT Length, UINT Sides, LPD3DXMESH* ppMesh,
                                 LPD3DXBUFFER* ppAdjacency);

// The teapot, standing along +y with its spout towards +x, about 3.2 wide.
HRESULT WINAPI D3DXCreateTeapot(LPDIRECT3DDEVICE9 pDevice, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency);
