// ShapeBuilder: vertices and faces of a shape into a mesh and its adjacency.
#include "shape_mesh.h"

#include <cstring>
#include <new>

#include "d3dx9/buffer.h"
#include "d3d9/com_object.h"
#include "d3dx9/file_bytes.h"
#include "mesh_data.h"
#include "d3dx9/mesh_object.h"

namespace prism::d3dx9 {

namespace {
constexpr DWORD kShapeFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
constexpr UINT kShapeStride = 24;
}  // namespace

bool ShapeBuilder::Fits(uint64_t vertices, uint64_t faces) {
  // Vertex bytes, indices, attributes and adjacency, each held once or twice
  // while the mesh is built: bounded like every other buffer the layer reads.
  return vertices < 0xFFFFFFFFull && faces < 0xFFFFFFFFull / 3 &&
         vertices * kShapeStride + faces * 28 <= kMaxReadBytes;
}

void ShapeBuilder::Reserve(size_t vertices, size_t faces) {
  m_positions.reserve(vertices);
  m_normals.reserve(vertices);
  m_indices.reserve(faces * 3);
}

DWORD ShapeBuilder::AddVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal) {
  m_positions.push_back(position);
  m_normals.push_back(normal);
  return (DWORD)m_positions.size() - 1;
}

void ShapeBuilder::AddFace(DWORD a, DWORD b, DWORD c) {
  m_indices.push_back(a);
  m_indices.push_back(b);
  m_indices.push_back(c);
}

HRESULT ShapeBuilder::Finish(IDirect3DDevice9* device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) const {
  MeshData data;
  data.fvf = kShapeFvf;
  data.stride = kShapeStride;
  data.vertices.resize(m_positions.size() * kShapeStride);
  for (size_t i = 0; i < m_positions.size(); ++i) {
    std::memcpy(&data.vertices[i * kShapeStride], &m_positions[i], 12);
    std::memcpy(&data.vertices[i * kShapeStride + 12], &m_normals[i], 12);
  }
  data.indices = m_indices;
  data.attributes.assign(m_indices.size() / 3, 0);
  data.attributeTable = BuildAttributeTable(data);

  d3d9::ComPtr<ID3DXBuffer> neighbours;
  if (adjacency) {
    std::vector<DWORD> adj = GenerateAdjacency(data, 0.0f);
    neighbours.Attach(MakeBuffer(adj.data(), adj.size() * sizeof(DWORD)));
    if (!neighbours) return E_OUTOFMEMORY;
  }
  HRESULT hr = CreateMesh(device, D3DXMESH_MANAGED, data, mesh);
  if (FAILED(hr)) return hr;
  if (adjacency) *adjacency = neighbours.Detach();
  return S_OK;
}

}  // namespace prism::d3dx9
