// A captured frame (PNG) read back as RGB, with the pixel tests the end-to-end
// checks use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace prism_e2e {

struct Rgb {
  int r, g, b;
};

class FrameImage {
 public:
  bool Load(const std::string& path);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const;
  // Number of pixels in [x0, x1) x [y0, y1) for which the test holds.
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(At(x, y))) ++n;
    return n;
  }
  int DistinctColours(int x0, int y0, int x1, int y1) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

inline bool IsBackground(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 255; }
inline bool IsOverlayYellow(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 100; }
inline bool IsMarker(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 192; }
// The glaze's cobalt decoration: clearly blue, but not the background.
inline bool IsCobalt(Rgb c) { return c.b > c.r + 50 && c.b > c.g + 30 && (c.r > 8 || c.g > 8) && c.b < 250; }

}  // namespace prism_e2e
