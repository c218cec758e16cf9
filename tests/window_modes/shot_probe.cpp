// window_shot_probe: measurements on screenshots of the viewer for the window
// tests. Prints one line per command:
//   blue IMAGE                      -> "blue x0 y0 x1 y1" (background extent, inclusive) or "blue none"
//   yellow IMAGE x0 y0 x1 y1        -> "yellow top bottom" rows of overlay text in the box, or "yellow none"
//   object IMAGE x0 y0 x1 y1        -> "object x0 y0 x1 y1" extent of what is not background in the box
//   band IMAGE x0 y0 x1 y1          -> "band ROW" where the golden lustre runs across the box, or "band none"
//   diff IMAGE IMAGE x0 y0 x1 y1    -> "diff N" pixels in the box that differ by more than 24 in a channel
//   edges IMAGE y x0 x1             -> "edges L R": on row y, the first and last columns in [x0, x1) darker
//                                      by more than 24 than the pixel at x0 (a frame's lines), or "edges none"
//   bands IMAGE x0 y0 x1 y1         -> "bands T0 B0 T1 B1 ...": runs of rows in the box holding ink (a pixel
//                                      of luma below 160: text, a highlighted row), or "bands none"
// Boxes are half-open: [x0, x1) x [y0, y1), clipped to the image.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

struct Image {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  const unsigned char* At(int x, int y) const { return pixels.get() + (static_cast<size_t>(y) * width + x) * 3; }
};

bool Load(const char* path, Image& image) {
  int channels = 0;
  image.pixels.reset(stbi_load(path, &image.width, &image.height, &channels, 3));
  if (!image.pixels) std::fprintf(stderr, "window_shot_probe: cannot read %s\n", path);
  return image.pixels != nullptr;
}

struct Box {
  int x0, y0, x1, y1;
};

bool ParseBox(char** argv, const Image& image, Box& box) {
  box = {std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
  box.x0 = std::clamp(box.x0, 0, image.width);
  box.x1 = std::clamp(box.x1, 0, image.width);
  box.y0 = std::clamp(box.y0, 0, image.height);
  box.y1 = std::clamp(box.y1, 0, image.height);
  return box.x0 < box.x1 && box.y0 < box.y1;
}

bool IsBackground(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; }
bool IsOverlayYellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 100; }

int Blue(const Image& image) {
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (IsBackground(image.At(x, y))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::printf("blue none\n"), 1;
  std::printf("blue %d %d %d %d\n", x0, y0, x1, y1);
  return 0;
}

int Yellow(const Image& image, const Box& box) {
  int top = -1, bottom = -1;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      if (IsOverlayYellow(image.At(x, y))) {
        if (top < 0) top = y;
        bottom = y;
      }
  if (top < 0) return std::printf("yellow none\n"), 1;
  std::printf("yellow %d %d\n", top, bottom);
  return 0;
}

int Object(const Image& image, const Box& box) {
  int x0 = box.x1, y0 = box.y1, x1 = -1, y1 = -1;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      if (!IsBackground(image.At(x, y))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::printf("object none\n"), 1;
  std::printf("object %d %d %d %d\n", x0, y0, x1, y1);
  return 0;
}

// The lustre tints the white glaze orange (blue channel cut to a third), which
// the glaze and its cobalt pattern never are; the row with the most such pixels
// is where the band crosses. Gilt parts are orange too, so the box should hold
// glazed body only.
int Band(const Image& image, const Box& box) {
  int bestRow = -1, best = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    int n = 0;
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned char* p = image.At(x, y);
      n += p[0] > 150 && p[2] * 2 < p[0] && !IsOverlayYellow(p);
    }
    if (n > best) best = n, bestRow = y;
  }
  if (best * 6 < box.x1 - box.x0) return std::printf("band none\n"), 1;
  std::printf("band %d\n", bestRow);
  return 0;
}

int Diff(const Image& a, const Image& b, const Box& box) {
  if (a.width != b.width || a.height != b.height) return std::fprintf(stderr, "window_shot_probe: sizes differ\n"), 2;
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned char *p = a.At(x, y), *q = b.At(x, y);
      n += std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24;
    }
  std::printf("diff %d\n", n);
  return 0;
}

int Luma(const unsigned char* p) { return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000; }

int Edges(const Image& image, int y, int x0, int x1) {
  x0 = std::clamp(x0, 0, image.width - 1);
  x1 = std::clamp(x1, x0, image.width);
  if (y < 0 || y >= image.height) return std::printf("edges none\n"), 1;
  const int background = Luma(image.At(x0, y));
  int left = -1, right = -1;
  for (int x = x0; x < x1; ++x)
    if (Luma(image.At(x, y)) < background - 24) {
      if (left < 0) left = x;
      right = x;
    }
  if (left < 0) return std::printf("edges none\n"), 1;
  std::printf("edges %d %d\n", left, right);
  return 0;
}

int Bands(const Image& image, const Box& box) {
  std::string out;
  int top = -1;
  for (int y = box.y0; y <= box.y1; ++y) {
    bool ink = false;
    for (int x = box.x0; y < box.y1 && x < box.x1 && !ink; ++x) ink = Luma(image.At(x, y)) < 160;
    if (ink && top < 0) top = y;
    if (!ink && top >= 0) {
      out += " " + std::to_string(top) + " " + std::to_string(y - 1);
      top = -1;
    }
  }
  if (out.empty()) return std::printf("bands none\n"), 1;
  std::printf("bands%s\n", out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  Image image, other;
  Box box{};
  if (command == "blue" && argc == 3 && Load(argv[2], image)) return Blue(image);
  if (command == "yellow" && argc == 7 && Load(argv[2], image) && ParseBox(argv + 3, image, box)) return Yellow(image, box);
  if (command == "object" && argc == 7 && Load(argv[2], image) && ParseBox(argv + 3, image, box)) return Object(image, box);
  if (command == "band" && argc == 7 && Load(argv[2], image) && ParseBox(argv + 3, image, box)) return Band(image, box);
  if (command == "diff" && argc == 8 && Load(argv[2], image) && Load(argv[3], other) && ParseBox(argv + 4, image, box))
    return Diff(image, other, box);
  if (command == "edges" && argc == 6 && Load(argv[2], image))
    return Edges(image, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (command == "bands" && argc == 7 && Load(argv[2], image) && ParseBox(argv + 3, image, box)) return Bands(image, box);
  std::fprintf(stderr, "usage: window_shot_probe blue IMAGE | yellow IMAGE x0 y0 x1 y1 | object IMAGE x0 y0 x1 y1 | band IMAGE x0 y0 x1 y1 |"
                       " diff IMAGE IMAGE x0 y0 x1 y1 | edges IMAGE y x0 x1 | bands IMAGE x0 y0 x1 y1\n");
  return 2;
}
