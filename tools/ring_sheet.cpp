// Ring sheets: grid vertices, clockwise faces, welded seam normals.
#include "ring_sheet.h"

#include <cstddef>

namespace mediagen {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

bool IsPoint(const Ring& ring) { return ring.radiusU == 0 && ring.radiusV == 0; }

}  // namespace

void AddRingSheet(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
  if (rings.size() < 2 || segments < 3) return;
  const size_t columns = static_cast<size_t>(segments) + 1;  // last column repeats the first: texture seam
  const size_t base = mesh.vertices.size();

  for (const Ring& ring : rings) {
    for (size_t i = 0; i < columns; ++i) {
      float t = kTwoPi * static_cast<float>(i % segments) / static_cast<float>(segments);
      Vertex vertex;
      vertex.pos = ring.center + ring.axisU * (ring.radiusU * std::cos(t)) + ring.axisV * (ring.radiusV * std::sin(t));
      vertex.u = static_cast<float>(i) / static_cast<float>(segments);
      vertex.v = ring.v;
      mesh.vertices.push_back(vertex);
    }
  }

  // Accumulated area-weighted face normals per grid position; the seam column
  // shares the first column's sum so the seam does not show in the shading.
  std::vector<Vec3> sums(rings.size() * segments);
  auto sumAt = [&](size_t ring, size_t column) -> Vec3& { return sums[ring * segments + column % segments]; };
  auto index = [&](size_t ring, size_t column) { return static_cast<uint32_t>(base + ring * columns + column); };

  auto addFace = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t material, size_t ra, size_t ca, size_t rb, size_t cb,
                     size_t rc, size_t cc) {
    const Vec3 pa = mesh.vertices[a].pos, pb = mesh.vertices[b].pos, pc = mesh.vertices[c].pos;
    Vec3 n = Cross(pb - pa, pc - pa);  // points to the viewer for a clockwise triangle
    if (Length(n) < 1e-10f) return;    // collapsed ring: no triangle
    mesh.faces.push_back({a, b, c, material});
    sumAt(ra, ca) = sumAt(ra, ca) + n;
    sumAt(rb, cb) = sumAt(rb, cb) + n;
    sumAt(rc, cc) = sumAt(rc, cc) + n;
  };

  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    for (size_t i = 0; i < static_cast<size_t>(segments); ++i) {
      uint32_t a = index(k, i), b = index(k, i + 1), c = index(k + 1, i + 1), d = index(k + 1, i);
      uint32_t material = rings[k].material;
      addFace(a, c, b, material, k, i, k + 1, i + 1, k, i + 1);
      addFace(a, d, c, material, k, i, k + 1, i, k + 1, i + 1);
    }
  }

  for (size_t k = 0; k < rings.size(); ++k) {
    Vec3 ringSum;
    for (size_t i = 0; i < static_cast<size_t>(segments); ++i) ringSum = ringSum + sumAt(k, i);
    for (size_t i = 0; i < columns; ++i) {
      // A ring collapsed to a point has one normal: the mean around it.
      Vec3 n = IsPoint(rings[k]) ? ringSum : sumAt(k, i);
      mesh.vertices[index(k, i)].normal = Normalize(n);
    }
  }
}

}  // namespace mediagen
