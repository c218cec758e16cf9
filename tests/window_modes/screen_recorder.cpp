// window_screen_recorder: what the screen shows, grab after grab, for the
// window tests that must see every state a change passes through (a resize, a
// mode switch). Grabs the box X Y W H of the root window as fast as the X server
// answers, for SECONDS, and prints one line per grab that differs from the one before:
//   MS blue X0 Y0 X1 Y1 yellow TOP BOTTOM
// MS: milliseconds since the start; blue: the extent of the scene's pure blue
// background (inclusive, screen coordinates; "none" for none); yellow: the
// rows of overlay text in the top 60 rows of that extent (or "none"). With
// SAVE_DIR, each such grab is also written there as NNNN.png (at most 400).
// usage: window_screen_recorder SECONDS X Y W H [SAVE_DIR]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Grab {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

bool Take(Display* display, int x, int y, int w, int h, Grab& out) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  out.width = w;
  out.height = h;
  out.rgb.resize(static_cast<size_t>(w) * h * 3);
  uint8_t* p = out.rgb.data();
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const unsigned long pixel =
          direct ? reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(row) * image->bytes_per_line)[col]
                 : XGetPixel(image, col, row);
      *p++ = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
      *p++ = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
      *p++ = static_cast<uint8_t>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}

bool IsBackground(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; }
bool IsOverlayYellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 100; }

std::string Describe(const Grab& g, int originX, int originY) {
  int x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (IsBackground(g.At(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return "blue none yellow none";
  int top = -1, bottom = -1;
  for (int y = y0; y <= std::min(y1, y0 + 59); ++y)
    for (int x = x0; x <= x1; ++x)
      if (IsOverlayYellow(g.At(x, y))) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  char line[160];
  std::snprintf(line, sizeof line, "blue %d %d %d %d yellow ", x0 + originX, y0 + originY, x1 + originX, y1 + originY);
  std::string text = line;
  if (top < 0) return text + "none";
  std::snprintf(line, sizeof line, "%d %d", top + originY, bottom + originY);
  return text + line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: window_screen_recorder SECONDS X Y W H [SAVE_DIR]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const std::string saveDir = argc == 7 ? argv[6] : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display || w <= 0 || h <= 0) {
    std::fprintf(stderr, "window_screen_recorder: no display, or an empty box\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  Grab previous, grab;
  int saved = 0;
  for (;;) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > seconds * 1000) break;
    if (!Take(display, x, y, w, h, grab)) {
      std::fprintf(stderr, "window_screen_recorder: the grab failed\n");
      return 1;
    }
    if (grab.rgb == previous.rgb) continue;
    std::printf("%.1f %s\n", ms, Describe(grab, x, y).c_str());
    std::fflush(stdout);
    if (!saveDir.empty() && saved < 400) {
      char path[512];
      std::snprintf(path, sizeof path, "%s/%04d.png", saveDir.c_str(), saved++);
      stbi_write_png(path, grab.width, grab.height, 3, grab.rgb.data(), grab.width * 3);
    }
    std::swap(previous, grab);
  }
  XCloseDisplay(display);
  return 0;
}
