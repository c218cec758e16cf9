// D3DXCreateSphere, D3DXCreateCylinder and D3DXCreateTorus: solids of
// revolution about the z axis, rings of vertices from +z to -z, each ring
// starting on +x and turning towards +y.
#include <cmath>

#include "shape_mesh.h"
#include "shapes.h"

namespace prism::d3dx9 {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

// Corners of the quad between ring vertices upper..upper+n and lower..lower+n
// (upper towards +z), as two clockwise faces seen from outside.
void AddBand(ShapeBuilder& shape, DWORD upper, DWORD lower, UINT n) {
  for (UINT j = 0; j < n; ++j) {
    const UINT k = (j + 1) % n;
    shape.AddFace(upper + j, lower + j, lower + k);
    shape.AddFace(upper + j, lower + k, upper + k);
  }
}

}  // namespace

HRESULT CreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                     LPD3DXBUFFER* adjacency) {
  if (!device || radius < 0.0f || slices < 2 || stacks < 2) return D3DERR_INVALIDCALL;
  const uint64_t vertices = (uint64_t)slices * (stacks - 1) + 2;
  const uint64_t faces = 2ull * slices * (stacks - 1);
  if (!ShapeBuilder::Fits(vertices, faces)) return E_OUTOFMEMORY;

  ShapeBuilder shape;
  shape.Reserve(vertices, faces);
  const DWORD top = shape.AddVertex({0, 0, radius}, {0, 0, 1});
  for (UINT i = 1; i < stacks; ++i) {
    const float phi = kPi * i / stacks;
    for (UINT j = 0; j < slices; ++j) {
      const float theta = kTwoPi * j / slices;
      const D3DXVECTOR3 n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
      shape.AddVertex(n * radius, n);
    }
  }
  const DWORD bottom = shape.AddVertex({0, 0, -radius}, {0, 0, -1});

  for (UINT j = 0; j < slices; ++j) shape.AddFace(top, 1 + j, 1 + (j + 1) % slices);
  for (UINT i = 0; i + 2 < stacks; ++i) AddBand(shape, 1 + i * slices, 1 + (i + 1) * slices, slices);
  const DWORD last = 1 + (stacks - 2) * slices;
  for (UINT j = 0; j < slices; ++j) shape.AddFace(last + j, bottom, last + (j + 1) % slices);
  return shape.Finish(device, mesh, adjacency);
}

HRESULT CreateCylinder(IDirect3DDevice9* device, float radius1, float radius2, float length, UINT slices,
                       UINT stacks, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) {
  if (!device || radius1 < 0.0f || radius2 < 0.0f || length < 0.0f || slices < 2 || stacks < 1)
    return D3DERR_INVALIDCALL;
  const uint64_t vertices = (uint64_t)slices * (stacks + 3) + 2;
  const uint64_t faces = 2ull * slices * (stacks + 1);
  if (!ShapeBuilder::Fits(vertices, faces)) return E_OUTOFMEMORY;

  ShapeBuilder shape;
  shape.Reserve(vertices, faces);
  const float half = length / 2;
  // The side's normal leans towards the narrow end, by the slope of the side.
  const float slope = length > 0.0f ? (radius1 - radius2) / length : 0.0f;
  const float scale = 1.0f / std::sqrt(1.0f + slope * slope);
  auto ring = [&](float z, float radius, bool side, float capNormal) {
    const DWORD first = shape.NumVertices();
    for (UINT j = 0; j < slices; ++j) {
      const float theta = kTwoPi * j / slices;
      const float c = std::cos(theta), s = std::sin(theta);
      const D3DXVECTOR3 n = side ? D3DXVECTOR3(c * scale, s * scale, slope * scale) : D3DXVECTOR3(0, 0, capNormal);
      shape.AddVertex({c * radius, s * radius, z}, n);
    }
    return first;
  };

  const DWORD topCentre = shape.AddVertex({0, 0, half}, {0, 0, 1});
  const DWORD topCap = ring(half, radius2, false, 1.0f);
  const DWORD sides = shape.NumVertices();
  for (UINT i = 0; i <= stacks; ++i)
    ring(half - length * i / stacks, radius2 + (radius1 - radius2) * i / stacks, true, 0.0f);
  const DWORD bottomCap = ring(-half, radius1, false, -1.0f);
  const DWORD bottomCentre = shape.AddVertex({0, 0, -half}, {0, 0, -1});

  for (UINT j = 0; j < slices; ++j) shape.AddFace(topCentre, topCap + j, topCap + (j + 1) % slices);
  for (UINT i = 0; i < stacks; ++i) AddBand(shape, sides + i * slices, sides + (i + 1) * slices, slices);
  for (UINT j = 0; j < slices; ++j) shape.AddFace(bottomCentre, bottomCap + (j + 1) % slices, bottomCap + j);
  return shape.Finish(device, mesh, adjacency);
}

HRESULT CreateTorus(IDirect3DDevice9* device, float innerRadius, float outerRadius, UINT sides, UINT rings,
                    LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) {
  if (!device || innerRadius < 0.0f || outerRadius < 0.0f || sides < 3 || rings < 3) return D3DERR_INVALIDCALL;
  const uint64_t vertices = (uint64_t)sides * rings;
  const uint64_t faces = 2ull * sides * rings;
  if (!ShapeBuilder::Fits(vertices, faces)) return E_OUTOFMEMORY;

  ShapeBuilder shape;
  shape.Reserve(vertices, faces);
  for (UINT i = 0; i < rings; ++i) {
    const float theta = kTwoPi * i / rings;
    const D3DXVECTOR3 centre(outerRadius * std::cos(theta), outerRadius * std::sin(theta), 0);
    for (UINT j = 0; j < sides; ++j) {
      const float phi = kTwoPi * j / sides;
      const D3DXVECTOR3 n(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
      shape.AddVertex(centre + n * innerRadius, n);
    }
  }
  for (UINT i = 0; i < rings; ++i) {
    const DWORD ring = i * sides, next = ((i + 1) % rings) * sides;
    for (UINT j = 0; j < sides; ++j) {
      const UINT k = (j + 1) % sides;
      shape.AddFace(ring + j, next + j, next + k);
      shape.AddFace(ring + j, next + k, ring + k);
    }
  }
  return shape.Finish(device, mesh, adjacency);
}

}  // namespace prism::d3dx9
