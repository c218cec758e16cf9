// The ewer: a lathed body (foot, belly, neck, lip) with a spout and a handle
// swept along curves; two materials, the glaze textured and the gilt plain.
#pragma once

#include "mesh_data.h"

namespace mediagen {

// Texture-coordinate heights (v) of the body's landmarks, so that the glaze
// image can place its bands where the profile has them.
struct EwerLandmarks {
  float footTop = 0;
  float waist = 0;
  float belly = 0;
  float shoulder = 0;
  float neck = 0;
  float lipStart = 0;
};

inline constexpr const char* kGlazeTextureName = "ewer_glaze.png";

MeshData BuildEwer(EwerLandmarks* landmarks);

}  // namespace mediagen
