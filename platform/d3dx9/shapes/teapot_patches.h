// The Utah teapot as bicubic Bézier patches: ten patches over 127 control
// points (z up, the spout towards +x), each patch mirrored in x and y to make
// the whole pot of 32 patches.
#pragma once

namespace prism::d3dx9 {

struct TeapotPart {
  int patch[16];  // control points, four rows of four
  int copies;     // 4: mirrored in x and in y; 2: mirrored in y only
};

extern const TeapotPart kTeapotParts[10];
extern const float kTeapotPoints[127][3];

}  // namespace prism::d3dx9
