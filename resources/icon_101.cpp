// Icon resource 101: the application icon, a 32 x 32 prism splitting a white ray
// into a spectrum, drawn into the pixel table at start.
#include <cmath>

#include "prism/resources.h"

namespace {

constexpr int kSize = 32;
uint32_t g_pixels[kSize * kSize];

uint32_t Argb(double a, double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// The rainbow colour at t in [0, 1], red to violet.
void Spectrum(double t, double* r, double* g, double* b) {
  double h = t * 5.0;
  int i = static_cast<int>(h);
  double f = h - i;
  switch (i) {
    case 0: *r = 1; *g = f; *b = 0; break;
    case 1: *r = 1 - f; *g = 1; *b = 0; break;
    case 2: *r = 0; *g = 1; *b = f; break;
    case 3: *r = 0; *g = 1 - f; *b = 1; break;
    default: *r = f * 0.5; *g = 0; *b = 1; break;
  }
}

const uint32_t* DrawIcon() {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double px = x + 0.5, py = y + 0.5;
      uint32_t color = 0;  // transparent
      // The spectrum fanning out to the right of the prism.
      if (px > 17 && px < 31) {
        double spread = (px - 17) / 14.0;
        double top = 15.0 - spread * 9.0, bottom = 17.0 + spread * 9.0;
        if (py > top && py < bottom) {
          double r, g, b;
          Spectrum((py - top) / (bottom - top), &r, &g, &b);
          color = Argb(1, r, g, b);
        }
      }
      // The incoming white ray.
      if (px < 11 && std::fabs(py - (22.0 - px * 0.6)) < 1.0) color = Argb(1, 1, 1, 1);
      // The prism: an upright triangle with a glassy fill and a dark rim.
      double cx = 15.0, base = 28.0, apex = 4.0;
      double half = (py - apex) / (base - apex) * 11.0;
      if (py > apex && py < base && std::fabs(px - cx) < half) {
        bool rim = std::fabs(px - cx) > half - 1.6 || py > base - 1.6;
        double shade = 0.55 + 0.35 * (1.0 - (py - apex) / (base - apex));
        color = rim ? Argb(1, 0.15, 0.2, 0.35) : Argb(0.92, shade * 0.7, shade * 0.85, shade);
      }
      g_pixels[y * kSize + x] = color;
    }
  }
  return g_pixels;
}

const prism::res::IconTemplate kIcon101 = {kSize, kSize, DrawIcon()};

const prism::res::Registration kRegistration(prism::res::Kind::Icon, 101, &kIcon101);

}  // namespace
