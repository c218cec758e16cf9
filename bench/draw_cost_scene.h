// The scene of the draw-cost benchmark, shared by the program on the layer and
// the plain GL one: N cubes of 12 triangles from one shared vertex and index
// buffer, each with its own world matrix, on a 256 x 256 target; every 10th
// cube switches to another of 8 small textures and toggles alpha blending.
// Also the figures both programs print and the frame file both can write.
#pragma once

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raw_gl_math.h"

namespace draw_cost {

constexpr int kSize = 256;
constexpr int kTextureCount = 8;
constexpr int kTextureSize = 4;
constexpr int kCubeVertices = 24;
constexpr int kCubeTriangles = 12;
constexpr int kSwitchEvery = 10;  // draws between texture and blending switches

struct Vertex {
  float x, y, z, u, v;
};

// Four corners per face, so each face has its own texture coordinates.
inline void Cube(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices) {
  static const float kFaces[6][4][3] = {
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}};
  static const float kUV[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  vertices.clear();
  indices.clear();
  for (int f = 0; f < 6; ++f) {
    for (int c = 0; c < 4; ++c)
      vertices.push_back({kFaces[f][c][0], kFaces[f][c][1], kFaces[f][c][2], kUV[c][0], kUV[c][1]});
    // Clockwise seen from outside: Direct3D's front faces.
    const uint16_t b = static_cast<uint16_t>(f * 4);
    for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)}) indices.push_back(i);
  }
}

// Texel (x, y) of texture t as A8R8G8B8: a checker of two colours of the
// texture, half transparent, so blending shows.
inline uint32_t Texel(int t, int x, int y) {
  const uint32_t r = 40u + 27u * t, g = 240u - 25u * t, b = (t * 97u) & 0xFF;
  const bool odd = ((x + y) & 1) != 0;
  const uint32_t alpha = odd ? 0xC0 : 0x60;
  return alpha << 24 | (odd ? r : 255 - r) << 16 | (odd ? g : 255 - g) << 8 | (odd ? b : 255 - b);
}

// Cube i of n on a square grid filling the view, turned so three faces show.
inline Mat4 World(int i, int n) {
  int side = 1;
  while (side * side < n) ++side;
  const float cell = 2.0f / side, scale = cell * 0.3f;
  Mat4 s = Identity();
  s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
  Mat4 w = Multiply(Multiply(s, RotationY(0.6f + 0.01f * i)), RotationX(0.5f));
  w.m[3][0] = -1.0f + cell * (static_cast<float>(i % side) + 0.5f);
  w.m[3][1] = 1.0f - cell * (static_cast<float>(i / side) + 0.5f);
  return w;
}

// An orthographic view of the square -1..1 from the front (row-vector D3D
// convention, depth 0..1 for z from -2 to 2).
inline Mat4 ViewProjection() {
  Mat4 r = Identity();
  r.m[2][2] = 0.25f;
  r.m[3][2] = 0.5f;
  return r;
}

// a times b, each element one sum of four products: how a program computes
// its world-view-projection matrix per object (and how the layer does).
inline Mat4 Product(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// Program arguments: draws per frame and frames, both at least 1.
inline bool ParseCounts(const char* draws, const char* frames, int& n, int& f) {
  n = draws ? atoi(draws) : 0;
  f = frames ? atoi(frames) : 0;
  return n >= 1 && n <= 1000000 && f >= 1;
}

inline double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Wall and CPU time (all threads) of the frames after the first, which
// compiles and uploads: one line both programs print the same way.
class Timer {
 public:
  void FrameDone(int frame) {
    if (frame != 0) return;
    m_wall = Seconds(CLOCK_MONOTONIC);
    m_cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  }
  void Print(const char* program, int draws, int frames) const {
    const int timed = frames - 1;
    if (timed < 1) return;
    const double wall = (Seconds(CLOCK_MONOTONIC) - m_wall) / timed, cpu = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu) / timed;
    printf("%s draws=%d frames=%d wall_us_per_frame=%.2f cpu_us_per_frame=%.2f cpu_ns_per_draw=%.1f\n", program, draws,
           timed, wall * 1e6, cpu * 1e6, cpu * 1e9 / draws);
  }

 private:
  double m_wall = 0, m_cpu = 0;
};

// DRAW_COST_CAPTURE=path: the last frame as raw 8-bit RGBA, top row first.
inline bool WriteCapture(const std::vector<uint8_t>& rgba) {
  const char* path = getenv("DRAW_COST_CAPTURE");
  if (!path) return true;
  FILE* f = fopen(path, "wb");
  const bool ok = f && fwrite(rgba.data(), 1, rgba.size(), f) == rgba.size();
  if (f) fclose(f);
  if (!ok) fprintf(stderr, "draw_cost: cannot write %s\n", path);
  return ok;
}

}  // namespace draw_cost
