// The common end of every shape function: positions, normals and faces
// collected by the shape's builder, turned into a managed D3DFVF_XYZ |
// D3DFVF_NORMAL mesh with its adjacency.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <vector>

namespace prism::d3dx9 {

class ShapeBuilder {
 public:
  // False when a shape of that many vertices and faces would not fit in
  // memory a mesh can address (the shape function then fails with E_OUTOFMEMORY).
  static bool Fits(uint64_t vertices, uint64_t faces);

  void Reserve(size_t vertices, size_t faces);
  DWORD AddVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal);
  // A face whose corners a, b, c run clockwise seen from the side its
  // normals face.
  void AddFace(DWORD a, DWORD b, DWORD c);

  DWORD NumVertices() const { return (DWORD)m_positions.size(); }
  const D3DXVECTOR3& Position(DWORD i) const { return m_positions[i]; }
  const D3DXVECTOR3& Normal(DWORD i) const { return m_normals[i]; }

  // Creates the mesh (and the adjacency buffer when asked for); on failure
  // both outputs are left null.
  HRESULT Finish(IDirect3DDevice9* device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) const;

 private:
  std::vector<D3DXVECTOR3> m_positions;
  std::vector<D3DXVECTOR3> m_normals;
  std::vector<DWORD> m_indices;
};

}  // namespace prism::d3dx9
