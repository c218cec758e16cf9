// The few row-vector matrix formulas the frame needs, as D3DX defines them.
#pragma once

#include <cmath>

// Provides 4 x 4 matrices for row vectors: a vector multiplies from the left, translation sits in
// row 3, and Multiply(a, b) applies a first and then b. RawScene::Draw chains the rotations, view
// and projection with Multiply, then sends single points through the results with Transform.
struct Mat4 {
  float m[4][4];
};

inline Mat4 Identity() {
  Mat4 r = {};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

inline Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

inline Mat4 RotationX(float a) {
  Mat4 r = Identity();
  r.m[1][1] = std::cos(a);
  r.m[1][2] = std::sin(a);
  r.m[2][1] = -std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}

inline Mat4 RotationY(float a) {
  Mat4 r = Identity();
  r.m[0][0] = std::cos(a);
  r.m[0][2] = -std::sin(a);
  r.m[2][0] = std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}

inline Mat4 Transpose(const Mat4& a) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// Camera at (0, 0, -4) looking at the origin with +y up.
inline Mat4 ViewFromMinusFour() {
  Mat4 r = Identity();
  r.m[3][2] = 4.0f;
  return r;
}

// After the divide by w, which equals the view-space z, depth is 0 at zn and 1 at zf.
inline Mat4 PerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  const float ys = 1.0f / std::tan(fovy / 2.0f), xs = ys / aspect;
  Mat4 r = {};
  r.m[0][0] = xs;
  r.m[1][1] = ys;
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  return r;
}

// out must not overlap v, because v is still read after out[0] has been written.
inline void Transform(const float v[4], const Mat4& a, float out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = v[0] * a.m[0][j] + v[1] * a.m[1][j] + v[2] * a.m[2][j] + v[3] * a.m[3][j];
}
