// draw_cost_compare A B: whether two frames written by draw_cost and
// draw_cost_gl (DRAW_COST_CAPTURE) hold the same pixels. Exit 0 when every
// channel of every pixel is within 1 of the other's (rounding of a blend),
// 1 with the first difference otherwise, 2 when a file cannot be read.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "draw_cost_scene.h"

namespace {

bool Read(const char* path, std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  bytes.resize(size_t(draw_cost::kSize) * draw_cost::kSize * 4);
  const bool ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && fgetc(f) == EOF;
  fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned char> a, b;
  if (argc != 3 || !Read(argv[1], a) || !Read(argv[2], b)) {
    fprintf(stderr, "usage: draw_cost_compare A B (two %dx%d RGBA frames)\n", draw_cost::kSize, draw_cost::kSize);
    return 2;
  }
  size_t background = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 0 && a[i] == 0x20 && a[i + 1] == 0x30 && a[i + 2] == 0x40) ++background;
    if (std::abs(a[i] - b[i]) > 1) {
      const size_t pixel = i / 4;
      fprintf(stderr, "pixel (%zu, %zu) channel %zu: %d against %d\n", pixel % draw_cost::kSize,
              pixel / draw_cost::kSize, i % 4, a[i], b[i]);
      return 1;
    }
  }
  // A frame of nothing but the clear colour would prove nothing.
  if (background * 10 > a.size() / 4 * 9) {
    fprintf(stderr, "the frames are (almost) all background: no cubes were drawn\n");
    return 1;
  }
  printf("same pixels (%zu of %zu background)\n", background, a.size() / 4);
  return 0;
}
