// Centripetal Catmull-Rom evaluation (Barry-Goldman form), which keeps tight
// profile turns such as the ewer's lip free of loops and overshoot.
#include "curve.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

// Does not clamp t: Evaluate relies on extrapolation, as its t lies beyond the first knot span and
// before the last. A nearly empty span returns a instead of dividing by zero.
Vec3 Lerp(Vec3 a, Vec3 b, float ta, float tb, float t) {
  if (tb - ta < 1e-12f) return a;
  return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// Goes from p1 at s = 0 to p2 at s = 1. Knots are spaced by the square root of the chord, so a
// chord of 4 gives a span of 2; the floor keeps coincident points 0.001 apart.
Vec3 Evaluate(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float s) {
  auto knot = [](float t, Vec3 a, Vec3 b) { return t + std::sqrt(std::max(Length(b - a), 1e-6f)); };
  float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  float t = t1 + (t2 - t1) * s;
  Vec3 a1 = Lerp(p0, p1, t0, t1, t), a2 = Lerp(p1, p2, t1, t2, t), a3 = Lerp(p2, p3, t2, t3, t);
  Vec3 b1 = Lerp(a1, a2, t0, t2, t), b2 = Lerp(a2, a3, t1, t3, t);
  return Lerp(b1, b2, t1, t2, t);
}

}  // namespace

std::vector<CurveSample> SampleCurve(const std::vector<Vec3>& points, float step) {
  std::vector<CurveSample> samples;
  if (points.size() < 2 || step <= 0) return samples;
  const size_t n = points.size();
  auto at = [&](long i) -> Vec3 {
    if (i < 0) return points[0] * 2.0f - points[1];
    if (i >= static_cast<long>(n)) return points[n - 1] * 2.0f - points[n - 2];
    return points[i];
  };
  for (size_t seg = 0; seg + 1 < n; ++seg) {
    long i = static_cast<long>(seg);
    // Counted from the straight chord: 0.1 long with step 0.04 gives 3 spans.
    int steps = std::max(2, static_cast<int>(std::ceil(Length(points[seg + 1] - points[seg]) / step)));
    // Later segments skip k = 0, because the previous one already stored that point.
    for (int k = (seg == 0 ? 0 : 1); k <= steps; ++k) {
      CurveSample sample;
      sample.pos = Evaluate(at(i - 1), at(i), at(i + 1), at(i + 2), static_cast<float>(k) / steps);
      // A joint belongs to the segment it opens, so the first sample with a given index lies
      // exactly on that control point; AddBody's landmark lookup depends on this.
      sample.segment = (k == steps && seg + 2 < n) ? seg + 1 : seg;
      samples.push_back(sample);
    }
  }
  for (size_t k = 0; k < samples.size(); ++k) {
    // Uses both neighbours, or one at either end.
    Vec3 prev = samples[k == 0 ? 0 : k - 1].pos;
    Vec3 next = samples[k + 1 < samples.size() ? k + 1 : k].pos;
    samples[k].tangent = Normalize(next - prev);
    if (k > 0) samples[k].arc = samples[k - 1].arc + Length(samples[k].pos - samples[k - 1].pos);
  }
  return samples;
}

}  // namespace mediagen
