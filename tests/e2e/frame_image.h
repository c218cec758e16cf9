// A captured frame (PNG) read back as RGB, with the pixel tests the end-to-end
// checks use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace prism_e2e {

struct Rgb {
  int r, g, b;
};

class FrameImage {
 public:
  bool Load(const std::string& path);
  int width() const { return m_width; }
  int height() const { return m_height; }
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
  // Top-left corners of every size x size block whose pixels all pass the test.
  template <class Test>
  std::vector<std::pair<int, int>> Blocks(int size, Test test) const {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y + size <= m_height; ++y)
      for (int x = 0; x + size <= m_width; ++x)
        if (Count(x, y, x + size, y + size, test) == size * size) found.push_back({x, y});
    return found;
  }

 private:
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_rgb;
};

inline bool IsBackground(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 255; }
inline bool IsOverlayYellow(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 100; }
// The light marker's colour; shading can give single pixels of it, only the
// marker a whole 6 x 6 block.
inline bool IsMarker(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 192; }
// The glaze's cobalt decoration: clearly blue, but not the background.
inline bool IsCobalt(Rgb c) { return c.b > c.r + 50 && c.b > c.g + 30 && (c.r > 8 || c.g > 8) && c.b < 250; }

}  // namespace prism_e2e
