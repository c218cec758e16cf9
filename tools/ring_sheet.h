// Builds a surface from a sequence of rings (ellipses in space): lathed bodies
// and swept tubes. Faces get Direct3D's clockwise front winding on the side the
// ring frames make the outside; vertex normals come from the faces around them.
#pragma once

#include "mesh_data.h"

namespace mediagen {

// One cross-section: center + cos(t) * radiusU * axisU + sin(t) * radiusV * axisV.
// The front side of the sheet is the one on which axisU x axisV points back
// against the direction the rings advance in (for a lathe: axisU = +x,
// axisV = +z, rings rising along +y give an outward-facing wall).
struct Ring {
  Vec3 center;
  Vec3 axisU{1, 0, 0};
  Vec3 axisV{0, 0, 1};
  float radiusU = 0;
  float radiusV = 0;
  float v = 0;            // texture coordinate along the sheet
  uint32_t material = 0;  // material of the band from this ring to the next
};

// Appends the sheet to mesh; segments is the number of steps around each ring.
void AddRingSheet(MeshData& mesh, const std::vector<Ring>& rings, int segments);

}  // namespace mediagen
