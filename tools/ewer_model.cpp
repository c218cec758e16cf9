// Ewer geometry. Y is up, the spout points to +x and the handle to -x; the
// whole piece fits in a sphere of radius 1.1 around the origin.
#include "ewer_model.h"

#include <algorithm>
#include <iterator>

#include "curve.h"
#include "ring_sheet.h"

namespace mediagen {

namespace {

constexpr uint32_t kGlaze = 0;
constexpr uint32_t kGilt = 1;

struct ProfilePoint {
  float r, y;
  uint32_t material;  // of the span that starts here
};

// Outer wall from the foot's edge over the lip and down the inside of the neck.
const ProfilePoint kWall[] = {
    {0.300f, -1.000f, kGilt},  {0.315f, -0.965f, kGilt},  {0.300f, -0.920f, kGilt},  {0.250f, -0.870f, kGlaze},
    {0.230f, -0.800f, kGlaze}, {0.280f, -0.700f, kGlaze}, {0.420f, -0.550f, kGlaze}, {0.530f, -0.330f, kGlaze},
    {0.520f, -0.120f, kGlaze}, {0.440f, 0.080f, kGlaze},  {0.290f, 0.250f, kGlaze},  {0.180f, 0.410f, kGlaze},
    {0.155f, 0.570f, kGlaze},  {0.180f, 0.720f, kGlaze},  {0.250f, 0.840f, kGilt},   {0.300f, 0.900f, kGilt},
    {0.290f, 0.935f, kGilt},   {0.250f, 0.920f, kGilt},   {0.200f, 0.840f, kGlaze},  {0.135f, 0.660f, kGlaze},
    {0.115f, 0.520f, kGlaze},  {0.090f, 0.420f, kGlaze},
};
enum WallLandmark { kFootTopPoint = 3, kWaistPoint = 4, kBellyPoint = 7, kShoulderPoint = 9, kNeckPoint = 12, kLipPoint = 14 };

constexpr float kBottomY = -1.0f;
constexpr float kFloorY = 0.42f;

Ring LatheRing(float r, float y, float v, uint32_t material) {
  Ring ring;
  ring.center = {0, y, 0};
  ring.radiusU = ring.radiusV = r;
  ring.v = v;
  ring.material = material;
  return ring;
}

void AddBody(MeshData& mesh, EwerLandmarks* landmarks) {
  std::vector<Vec3> points;
  for (const ProfilePoint& p : kWall) points.push_back({p.r, p.y, 0});
  std::vector<CurveSample> wall = SampleCurve(points, 0.04f);

  const float bottomLen = kWall[0].r;
  const float floorLen = kWall[std::size(kWall) - 1].r;
  const float total = bottomLen + wall.back().arc + floorLen;

  std::vector<Ring> rings;
  // Flat underside, from the axis out to the foot's edge (a crease there).
  for (int k = 0; k <= 4; ++k) {
    float r = bottomLen * k / 4.0f;
    rings.push_back(LatheRing(r, kBottomY, r / total, kGilt));
  }
  AddRingSheet(mesh, rings, 64);

  rings.clear();
  for (const CurveSample& s : wall) {
    rings.push_back(LatheRing(s.pos.x, s.pos.y, (bottomLen + s.arc) / total, kWall[s.segment].material));
  }
  auto vAt = [&](size_t point) {
    for (const CurveSample& s : wall)
      if (s.segment == point) return (bottomLen + s.arc) / total;
    return 0.0f;
  };
  if (landmarks) {
    landmarks->footTop = vAt(kFootTopPoint);
    landmarks->waist = vAt(kWaistPoint);
    landmarks->belly = vAt(kBellyPoint);
    landmarks->shoulder = vAt(kShoulderPoint);
    landmarks->neck = vAt(kNeckPoint);
    landmarks->lipStart = vAt(kLipPoint);
  }
  AddRingSheet(mesh, rings, 64);

  // The floor inside the neck, from the inner wall in to the axis.
  rings.clear();
  for (int k = 0; k <= 3; ++k) {
    float r = floorLen * (1.0f - k / 3.0f);
    rings.push_back(LatheRing(r, kFloorY, 1.0f - r / total, kGlaze));
  }
  AddRingSheet(mesh, rings, 64);
}

// A ring of a tube swept in the z = 0 plane: axisU along z, axisV in the plane,
// so that the wall faces out while the rings advance along the path.
Ring TubeRing(const CurveSample& s, float radiusZ, float radiusPlane, float v) {
  Ring ring;
  ring.center = s.pos;
  ring.axisU = {0, 0, 1};
  ring.axisV = Normalize(Cross({0, 0, 1}, s.tangent));
  ring.radiusU = radiusZ;
  ring.radiusV = radiusPlane;
  ring.v = v;
  ring.material = kGilt;
  return ring;
}

float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

const CurveSample& SampleNearArc(const std::vector<CurveSample>& path, float arc) {
  size_t best = 0;
  for (size_t k = 0; k < path.size(); ++k)
    if (std::abs(path[k].arc - arc) < std::abs(path[best].arc - arc)) best = k;
  return path[best];
}

void AddSpout(MeshData& mesh) {
  std::vector<CurveSample> path = SampleCurve(
      {{0.22f, -0.32f, 0}, {0.46f, -0.22f, 0}, {0.62f, -0.05f, 0}, {0.72f, 0.18f, 0}, {0.82f, 0.42f, 0}, {0.93f, 0.60f, 0}},
      0.025f);
  const float len = path.back().arc;
  std::vector<Ring> rings;
  for (const CurveSample& s : path) {
    float t = s.arc / len;
    float r = 0.12f + (0.045f - 0.12f) * SmoothStep(t) + 0.008f * SmoothStep((t - 0.9f) * 10.0f);  // flared tip
    rings.push_back(TubeRing(s, r, r, 0.8f * t));
  }
  // Over the rim and back down the bore, which ends in a closed bottom.
  const float bore[][2] = {{0.0f, 0.034f}, {0.03f, 0.034f}, {0.09f, 0.038f}, {0.16f, 0.044f}, {0.18f, 0.0f}};
  for (const auto& b : bore) {
    const CurveSample& s = SampleNearArc(path, len - b[0]);
    rings.push_back(TubeRing(s, b[1], b[1], 0.8f + b[0]));
  }
  AddRingSheet(mesh, rings, 24);
}

void AddHandle(MeshData& mesh) {
  std::vector<CurveSample> path = SampleCurve({{-0.145f, 0.62f, 0},
                                               {-0.32f, 0.70f, 0},
                                               {-0.56f, 0.66f, 0},
                                               {-0.72f, 0.46f, 0},
                                               {-0.75f, 0.18f, 0},
                                               {-0.68f, -0.08f, 0},
                                               {-0.54f, -0.27f, 0},
                                               {-0.40f, -0.36f, 0}},
                                              0.025f);
  const float len = path.back().arc;
  std::vector<Ring> rings;
  for (const CurveSample& s : path) {
    float t = s.arc / len;
    float swell = 1.0f + 0.15f * SmoothStep(1.0f - 4.0f * t) + 0.25f * SmoothStep(4.0f * t - 3.0f);  // roots thicken
    rings.push_back(TubeRing(s, 0.055f * swell, 0.036f * swell, t));
  }
  AddRingSheet(mesh, rings, 20);
}

}  // namespace

MeshData BuildEwer(EwerLandmarks* landmarks) {
  MeshData mesh;
  mesh.materials.push_back({"Glaze", {1.0f, 1.0f, 1.0f, 1.0f}, 40.0f, {0.6f, 0.6f, 0.6f}, {0, 0, 0}, kGlazeTextureName});
  mesh.materials.push_back({"Gilt", {0.85f, 0.66f, 0.25f, 1.0f}, 60.0f, {0.9f, 0.8f, 0.5f}, {0, 0, 0}, nullptr});
  AddBody(mesh, landmarks);
  AddSpout(mesh);
  AddHandle(mesh);
  return mesh;
}

}  // namespace mediagen
