// A triangle mesh as plain data (vertex bytes of one FVF, 32-bit indices,
// one attribute per face) and the operations D3DX meshes perform on it:
// adjacency and in-place optimisation.
#pragma once

#include <d3dx9/mesh.h>

#include <vector>

namespace prism::d3dx9 {

constexpr DWORD kNoNeighbour = 0xFFFFFFFF;

struct MeshData {
  DWORD fvf = 0;
  UINT stride = 0;
  std::vector<BYTE> vertices;     // NumVertices() * stride bytes
  std::vector<DWORD> indices;     // three per face
  std::vector<DWORD> attributes;  // one per face
  std::vector<D3DXATTRIBUTERANGE> attributeTable;  // empty until sorted

  DWORD NumVertices() const { return stride ? (DWORD)(vertices.size() / stride) : 0; }
  DWORD NumFaces() const { return (DWORD)attributes.size(); }
  const BYTE* Vertex(DWORD i) const { return vertices.data() + (size_t)i * stride; }
};

// Three neighbour faces per face (edge i runs from corner i to corner i+1),
// kNoNeighbour where none. Vertices within epsilon of each other in every
// position component count as one point.
std::vector<DWORD> GenerateAdjacency(const MeshData& mesh, FLOAT epsilon);

// Results of Optimize: faceRemap[new face] = old face, vertexRemap[new vertex]
// = old vertex, adjacency of the new faces.
struct OptimizeResult {
  std::vector<DWORD> faceRemap;
  std::vector<DWORD> vertexRemap;
  std::vector<DWORD> adjacency;
};

// D3DXMESHOPT_* flags; VERTEXCACHE implies ATTRSORT, ATTRSORT implies COMPACT.
// adjacencyIn may be null (then it is generated). Fails with
// D3DERR_INVALIDCALL for a mesh whose indices do not fit its vertices.
HRESULT Optimize(MeshData& mesh, DWORD flags, const DWORD* adjacencyIn, OptimizeResult* result);

// Attribute table of a mesh whose faces are sorted by attribute.
std::vector<D3DXATTRIBUTERANGE> BuildAttributeTable(const MeshData& mesh);

// True when every index names a vertex.
bool IndicesValid(const MeshData& mesh);

}  // namespace prism::d3dx9
