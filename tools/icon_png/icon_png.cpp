// prism_icon_png SIZE OUT.png: the program's icon resource 101 drawn at
// SIZE x SIZE pixels into a PNG, for the desktop's icon theme. Each output
// pixel averages 4 x 4 samples of the icon, each sample bilinear between the
// icon's pixels with premultiplied alpha, so edges stay clean both when the
// icon is shrunk and when it is enlarged.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "prism/resources.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"

namespace {

struct Premultiplied {
  double r, g, b, a;
};

Premultiplied PixelAt(const prism::res::IconTemplate& icon, int x, int y) {
  x = std::clamp(x, 0, icon.width - 1);
  y = std::clamp(y, 0, icon.height - 1);
  uint32_t p = icon.pixels[y * icon.width + x];
  double a = ((p >> 24) & 0xff) / 255.0;
  return {((p >> 16) & 0xff) / 255.0 * a, ((p >> 8) & 0xff) / 255.0 * a, (p & 0xff) / 255.0 * a, a};
}

// The icon at (u, v) in its own pixel units, pixel centres on half units.
Premultiplied Sample(const prism::res::IconTemplate& icon, double u, double v) {
  double x = u - 0.5, y = v - 0.5;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  Premultiplied c[4] = {PixelAt(icon, x0, y0), PixelAt(icon, x0 + 1, y0), PixelAt(icon, x0, y0 + 1),
                        PixelAt(icon, x0 + 1, y0 + 1)};
  double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  Premultiplied s{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    s.r += c[i].r * w[i];
    s.g += c[i].g * w[i];
    s.b += c[i].b * w[i];
    s.a += c[i].a * w[i];
  }
  return s;
}

unsigned char Byte(double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

int main(int argc, char** argv) {
  int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: prism_icon_png SIZE OUT.png (SIZE 1 to 1024)\n");
    return 2;
  }
  const auto* icon = prism::res::Find<prism::res::IconTemplate>(prism::res::Kind::Icon, 101);
  if (icon == nullptr || icon->width < 1 || icon->height < 1) {
    std::fprintf(stderr, "prism_icon_png: the program has no icon resource 101\n");
    return 1;
  }

  constexpr int kSamples = 4;
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Premultiplied sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          double u = (x + (sx + 0.5) / kSamples) * icon->width / size;
          double v = (y + (sy + 0.5) / kSamples) * icon->height / size;
          Premultiplied s = Sample(*icon, u, v);
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
          sum.a += s.a;
        }
      }
      double n = kSamples * kSamples, a = sum.a / n;
      unsigned char* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out[0] = Byte(a > 0 ? sum.r / n / a : 0);
      out[1] = Byte(a > 0 ? sum.g / n / a : 0);
      out[2] = Byte(a > 0 ? sum.b / n / a : 0);
      out[3] = Byte(a);
    }
  }
  if (!stbi_write_png(argv[2], size, size, 4, rgba.data(), size * 4)) {
    std::fprintf(stderr, "prism_icon_png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
