// Smooth curves through control points (centripetal Catmull-Rom), sampled
// evenly enough for the generator's lathe profiles and sweep paths.
#pragma once

#include <vector>

#include "mesh_data.h"

namespace mediagen {

struct CurveSample {
  Vec3 pos;
  Vec3 tangent;        // unit
  float arc = 0;       // arc length from the first sample
  size_t segment = 0;  // index of the control point the sample's span starts at
};

// Samples the curve through points with spans no longer than about step.
// The curve passes through every point; the ends are extended linearly.
std::vector<CurveSample> SampleCurve(const std::vector<Vec3>& points, float step);

}  // namespace mediagen
