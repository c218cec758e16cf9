// FrameImage: PNG decoding through stb_image.
#include "frame_image.h"

#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace prism_e2e {

// Decodes a PNG into a flat array of RGB bytes, row after row, and answers pixel queries from it.
// A failed Load leaves the old bytes in place. At gives -1 in each channel outside the image, a
// value no decoded pixel has.
bool FrameImage::Load(const std::string& path) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &m_width, &m_height, &channels, 3);
  if (!data) return false;
  m_rgb.assign(data, data + static_cast<size_t>(m_width) * m_height * 3);
  stbi_image_free(data);
  return true;
}

Rgb FrameImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {-1, -1, -1};
  // In a frame 500 wide, pixel (2, 1) starts at byte (1 * 500 + 2) * 3 = 1506.
  const uint8_t* p = &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3];
  return {p[0], p[1], p[2]};
}

int FrameImage::DistinctColours(int x0, int y0, int x1, int y1) const {
  std::set<int> colours;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Rgb c = At(x, y);
      colours.insert((c.r << 16) | (c.g << 8) | c.b);
    }
  return static_cast<int>(colours.size());
}

}  // namespace prism_e2e
