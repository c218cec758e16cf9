// The body's glaze image: cobalt-blue decoration on white porcelain, laid out
// along the lathe's texture coordinates (u around the body, v along its profile).
#pragma once

#include <cstdint>
#include <vector>

#include "ewer_model.h"

namespace mediagen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes per pixel
};

// Every pixel keeps a channel at 0.5 or more: the effect tells a textured
// subset from an untextured one (which samples black) by that.
Image PaintGlaze(const EwerLandmarks& landmarks, int width, int height);

}  // namespace mediagen
