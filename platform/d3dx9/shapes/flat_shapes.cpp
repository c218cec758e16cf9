// D3DXCreateBox and D3DXCreatePolygon: solids and figures of flat faces,
// each face's vertices carrying its own normal.
#include <cmath>

#include "shape_mesh.h"
#include "shapes.h"

namespace prism::d3dx9 {

HRESULT CreateBox(IDirect3DDevice9* device, float width, float height, float depth, LPD3DXMESH* mesh,
                  LPD3DXBUFFER* adjacency) {
  if (!device || width < 0.0f || height < 0.0f || depth < 0.0f) return D3DERR_INVALIDCALL;
  // Each side: its normal and two axes u, v along it with u x v = normal.
  struct Side {
    D3DXVECTOR3 normal, u, v;
  };
  static const Side kSides[6] = {
      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  const D3DXVECTOR3 half(width / 2, height / 2, depth / 2);
  auto scaled = [&](const D3DXVECTOR3& axis) { return D3DXVECTOR3(axis.x * half.x, axis.y * half.y, axis.z * half.z); };

  ShapeBuilder shape;
  shape.Reserve(24, 12);
  for (const Side& side : kSides) {
    const D3DXVECTOR3 centre = scaled(side.normal), u = scaled(side.u), v = scaled(side.v);
    const DWORD first = shape.AddVertex(centre - u - v, side.normal);
    shape.AddVertex(centre + u - v, side.normal);
    shape.AddVertex(centre + u + v, side.normal);
    shape.AddVertex(centre - u + v, side.normal);
    shape.AddFace(first, first + 1, first + 2);
    shape.AddFace(first + 2, first + 3, first);
  }
  return shape.Finish(device, mesh, adjacency);
}

HRESULT CreatePolygon(IDirect3DDevice9* device, float length, UINT sides, LPD3DXMESH* mesh,
                      LPD3DXBUFFER* adjacency) {
  if (!device || length < 0.0f || sides < 3) return D3DERR_INVALIDCALL;
  if (!ShapeBuilder::Fits((uint64_t)sides + 1, sides)) return E_OUTOFMEMORY;
  constexpr float kPi = 3.14159265358979323846f;
  const float radius = length / (2.0f * std::sin(kPi / sides));
  const D3DXVECTOR3 normal(0, 0, 1);

  ShapeBuilder shape;
  shape.Reserve((size_t)sides + 1, sides);
  shape.AddVertex({0, 0, 0}, normal);
  for (UINT i = 0; i < sides; ++i) {
    const float angle = 2.0f * kPi * i / sides;
    shape.AddVertex({radius * std::cos(angle), radius * std::sin(angle), 0}, normal);
  }
  for (UINT i = 0; i < sides; ++i) shape.AddFace(0, 1 + i, 1 + (i + 1) % sides);
  return shape.Finish(device, mesh, adjacency);
}

}  // namespace prism::d3dx9
