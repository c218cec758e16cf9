// ID3DXMesh on the layer's device: vertex and index data live in real
// IDirect3DVertexBuffer9/IDirect3DIndexBuffer9 objects of the device, the
// attributes and the attribute table in the mesh.
#pragma once

#include <d3dx9/mesh.h>

#include "mesh_data.h"

namespace prism::d3dx9 {

// A new mesh (one reference) holding the data, with buffers in the pools the
// options name. D3DXMESH_32BIT is added when the vertices need it.
HRESULT CreateMesh(IDirect3DDevice9* device, DWORD options, const MeshData& data, ID3DXMesh** mesh);

// The mesh's data read back through its buffers; false for a foreign mesh or
// a buffer that cannot be read.
bool ReadMesh(ID3DXMesh* mesh, MeshData* data);

// The mesh's contents replaced by the data (same FVF; the counts may
// change), in new buffers of the mesh's pools; D3DERR_INVALIDCALL for a
// foreign mesh or data it cannot hold.
HRESULT ReplaceMesh(ID3DXMesh* mesh, const MeshData& data);

}  // namespace prism::d3dx9
