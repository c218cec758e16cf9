// D3DXCreateTeapot: the Utah teapot's Bézier patches tessellated on a grid,
// turned to stand along +y and scaled to half size. Grid points that fall on
// the same spot with the same normal are one vertex; faces that collapse at
// the lid's knob and the bottom's centre are left out.
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "shape_mesh.h"
#include "shapes.h"
#include "teapot_patches.h"

namespace prism::d3dx9 {
namespace {

constexpr int kSteps = 6;  // grid cells along each side of a patch

void Bernstein(float t, float b[4], float d[4]) {
  const float s = 1.0f - t;
  b[0] = s * s * s;
  b[1] = 3 * t * s * s;
  b[2] = 3 * t * t * s;
  b[3] = t * t * t;
  d[0] = -3 * s * s;
  d[1] = 3 * s * s - 6 * t * s;
  d[2] = 6 * t * s - 3 * t * t;
  d[3] = 3 * t * t;
}

struct PatchPoint {
  D3DXVECTOR3 position, du, dv;
};

PatchPoint Evaluate(const D3DXVECTOR3 control[4][4], float u, float v) {
  float bu[4], du[4], bv[4], dv[4];
  Bernstein(u, bu, du);
  Bernstein(v, bv, dv);
  PatchPoint p{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      p.position += control[r][c] * (bu[r] * bv[c]);
      p.du += control[r][c] * (du[r] * bv[c]);
      p.dv += control[r][c] * (bu[r] * dv[c]);
    }
  }
  return p;
}

// The unit normal du x dv at (u, v). Where a patch edge collapses to a point
// (the lid's knob, the bottom's centre) the derivative along it vanishes; the
// normal there is the limit from just inside the patch.
D3DXVECTOR3 NormalAt(const D3DXVECTOR3 control[4][4], float u, float v) {
  // A derivative this much shorter than the other is rounding noise of a zero.
  constexpr float kCollapsed = 1e-8f, kInside = 1e-3f;
  PatchPoint p = Evaluate(control, u, v);
  const float du = D3DXVec3LengthSq(&p.du), dv = D3DXVec3LengthSq(&p.dv);
  if (dv < du * kCollapsed) u += u < 0.5f ? kInside : -kInside;
  if (du < dv * kCollapsed) v += v < 0.5f ? kInside : -kInside;
  if (dv < du * kCollapsed || du < dv * kCollapsed) p = Evaluate(control, u, v);
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &p.du, &p.dv);
  D3DXVec3Normalize(&n, &n);
  return n;
}

// Finds or adds the vertex at a position with (nearly) the same normal.
class Welder {
 public:
  explicit Welder(ShapeBuilder& shape) : m_shape(shape) {}

  DWORD Vertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal) {
    auto range = m_byPosition.equal_range(std::make_tuple(position.x, position.y, position.z));
    for (auto it = range.first; it != range.second; ++it)
      if (D3DXVec3Dot(&m_shape.Normal(it->second), &normal) > 0.99f) return it->second;
    const DWORD index = m_shape.AddVertex(position, normal);
    m_byPosition.emplace(std::make_tuple(position.x, position.y, position.z), index);
    return index;
  }

 private:
  ShapeBuilder& m_shape;
  std::multimap<std::tuple<float, float, float>, DWORD> m_byPosition;
};

void AddFaceUnlessCollapsed(ShapeBuilder& shape, DWORD a, DWORD b, DWORD c) {
  if (a == b || b == c || c == a) return;
  D3DXVECTOR3 ab = shape.Position(b) - shape.Position(a), ac = shape.Position(c) - shape.Position(a), n;
  D3DXVec3Cross(&n, &ab, &ac);
  if (D3DXVec3LengthSq(&n) < 1e-12f) return;
  shape.AddFace(a, b, c);
}

// Pot coordinates (z up) to the mesh's: y up, half size, centred in height.
D3DXVECTOR3 ToMesh(const D3DXVECTOR3& p) { return {p.x * 0.5f, (p.z - 1.575f) * 0.5f, -p.y * 0.5f}; }
D3DXVECTOR3 ToMeshNormal(const D3DXVECTOR3& n) { return {n.x, n.z, -n.y}; }

void TessellatePatch(ShapeBuilder& shape, Welder& welder, const D3DXVECTOR3 control[4][4], bool outward) {
  DWORD grid[kSteps + 1][kSteps + 1];
  const float sign = outward ? 1.0f : -1.0f;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      const float u = (float)i / kSteps, v = (float)j / kSteps;
      const D3DXVECTOR3 position = Evaluate(control, u, v).position;
      grid[i][j] = welder.Vertex(ToMesh(position), ToMeshNormal(NormalAt(control, u, v) * sign));
    }
  }
  // (i, j) -> (i + 1, j) -> (i + 1, j + 1) turns like du x dv.
  for (int i = 0; i < kSteps; ++i) {
    for (int j = 0; j < kSteps; ++j) {
      const DWORD a = grid[i][j], b = grid[i + 1][j], c = grid[i + 1][j + 1], d = grid[i][j + 1];
      if (outward) {
        AddFaceUnlessCollapsed(shape, a, b, c);
        AddFaceUnlessCollapsed(shape, a, c, d);
      } else {
        AddFaceUnlessCollapsed(shape, a, c, b);
        AddFaceUnlessCollapsed(shape, a, d, c);
      }
    }
  }
}

}  // namespace

HRESULT CreateTeapot(IDirect3DDevice9* device, LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency) {
  if (!device) return D3DERR_INVALIDCALL;
  static const float kMirrors[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  ShapeBuilder shape;
  Welder welder(shape);
  for (int part = 0; part < 10; ++part) {
    const TeapotPart& p = kTeapotParts[part];
    for (int copy = 0; copy < p.copies; ++copy) {
      const float mx = kMirrors[copy][0], my = kMirrors[copy][1];
      D3DXVECTOR3 control[4][4];
      for (int k = 0; k < 16; ++k) {
        const float* point = kTeapotPoints[p.patch[k]];
        control[k / 4][k % 4] = D3DXVECTOR3(point[0] * mx, point[1] * my, point[2]);
      }
      // Every patch of the data has du x dv pointing into the pot; one mirror
      // turns a patch inside out, two are a half turn.
      const bool outward = mx * my < 0;
      TessellatePatch(shape, welder, control, outward);
    }
  }
  return shape.Finish(device, mesh, adjacency);
}

}  // namespace prism::d3dx9
