// Procedural porcelain decoration: bands at the profile's landmarks, lotus
// petals round the belly, a wave scroll on the shoulder, dots on the neck and
// a faint crackle, supersampled 3 x 3 per pixel.
#include "glaze_texture.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Color {
  float r, g, b;
};

const Color kPorcelain{0.94f, 0.95f, 0.91f};
const Color kCobalt{0.11f, 0.20f, 0.56f};
const Color kWash{0.58f, 0.68f, 0.88f};

Color Mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// Smooth value noise in [0, 1], periodic in x with the given period.
float Noise(float x, float y, int period) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  auto at = [&](int cx, int cy) {
    return (Hash(static_cast<uint32_t>(((cx % period) + period) % period), static_cast<uint32_t>(cy)) & 0xffff) / 65535.0f;
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

bool Near(float value, float center, float halfWidth) { return std::abs(value - center) < halfWidth; }

Color Paint(float u, float v, const EwerLandmarks& m) {
  Color c = kPorcelain;
  // Crackle: thin darker veins where the noise crosses its mid value.
  float crackle = Noise(u * 48.0f, v * 48.0f, 48);
  if (Near(crackle, 0.5f, 0.012f)) c = Mix(c, {0.80f, 0.80f, 0.74f}, 0.6f);

  const float line = 0.0035f;
  // Double bands at the landmarks of the profile.
  for (float at : {m.footTop, m.waist, m.shoulder, m.neck, m.lipStart}) {
    if (Near(v, at - 0.006f, line) || Near(v, at + 0.006f, line)) return kCobalt;
  }

  if (v > m.waist + 0.012f && v < m.shoulder - 0.012f) {
    // Lotus petals, eight round the belly, standing on the waist band.
    float span = (m.shoulder - 0.012f) - (m.waist + 0.012f);
    float py = (v - (m.waist + 0.012f)) / span;  // 0 at the waist, 1 at the shoulder
    float px = u * 8.0f - std::floor(u * 8.0f) - 0.5f;  // -0.5 .. 0.5 within one petal
    float halfWidth = 0.46f * std::pow(std::sin(kPi * std::clamp(py * 0.92f, 0.0f, 1.0f)), 0.6f);
    float edge = std::abs(px) - halfWidth;
    if (edge < 0) {
      if (edge > -0.035f) return kCobalt;                         // outline
      if (std::abs(px) < 0.012f && py > 0.1f && py < 0.75f) return kCobalt;  // vein
      if (edge > -0.12f) return Mix(kWash, c, 0.35f);               // wash along the inside of the outline
      return Mix(c, kWash, 0.15f);
    }
    // Small leaf between petals near the top.
    float gap = std::abs(std::abs(px) - 0.5f);
    if (py > 0.7f && py < 0.9f && gap < 0.04f * std::sin(kPi * (py - 0.7f) / 0.2f)) return kCobalt;
    return c;
  }

  if (v > m.shoulder + 0.012f && v < m.neck - 0.012f) {
    // A wave scroll, twelve crests round the shoulder.
    float mid = 0.5f * (m.shoulder + m.neck), amp = 0.3f * (m.neck - m.shoulder) * 0.5f;
    float wave = mid + amp * std::sin(2 * kPi * 12 * u);
    if (Near(v, wave, 0.004f)) return kCobalt;
    if (v < wave) return Mix(c, kWash, 0.35f);
    return c;
  }

  if (v > m.neck + 0.012f && v < m.lipStart - 0.012f) {
    // Dots round the neck.
    float mid = 0.5f * (m.neck + m.lipStart);
    float du = (u * 16.0f - std::floor(u * 16.0f) - 0.5f) / 16.0f;
    float dv = v - mid;
    if (du * du + dv * dv < 0.010f * 0.010f) return kCobalt;
    return c;
  }

  if (v < m.footTop - 0.012f || v > m.lipStart + 0.012f) return Mix(c, kWash, 0.1f);  // foot and inside: a faint wash
  return c;
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Image PaintGlaze(const EwerLandmarks& landmarks, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Color sum{0, 0, 0};
      for (int sy = 0; sy < 3; ++sy) {
        for (int sx = 0; sx < 3; ++sx) {
          Color c = Paint((x + (sx + 0.5f) / 3.0f) / width, (y + (sy + 0.5f) / 3.0f) / height, landmarks);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      uint8_t* p = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = ToByte(sum.r / 9);
      p[1] = ToByte(sum.g / 9);
      p[2] = ToByte(sum.b / 9);
    }
  }
  return image;
}

}  // namespace mediagen
