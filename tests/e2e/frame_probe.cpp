// prism_frame_probe IMAGE: prints the bounding box of the blue background in a
// screenshot ("blue_bbox x0 y0 x1 y1", inclusive) and a hash of the ewer's
// silhouette in the middle of that box ("silhouette N"), so that a script can
// tell the client area's size and whether the object turned.
#include <cstdint>
#include <cstdio>

#include "frame_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prism_frame_probe IMAGE\n");
    return 2;
  }
  prism_e2e::FrameImage image;
  if (!image.Load(argv[1])) {
    std::fprintf(stderr, "prism_frame_probe: cannot read %s\n", argv[1]);
    return 1;
  }
  int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (prism_e2e::IsBackground(image.At(x, y))) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  if (x1 < 0) {
    std::printf("blue_bbox none\n");
    return 1;
  }
  std::printf("blue_bbox %d %d %d %d\n", x0, y0, x1, y1);
  // FNV-1a over the background/object mask of the middle 200 x 200 pixels.
  uint64_t hash = 1469598103934665603ull;
  int object = 0;
  for (int y = y0 + 90; y < y0 + 290; ++y)
    for (int x = x0 + 150; x < x0 + 350; ++x) {
      bool isObject = !prism_e2e::IsBackground(image.At(x, y));
      object += isObject;
      hash = (hash ^ (isObject ? 1u : 0u)) * 1099511628211ull;
    }
  std::printf("silhouette %llu %d\n", static_cast<unsigned long long>(hash), object);
  return 0;
}
