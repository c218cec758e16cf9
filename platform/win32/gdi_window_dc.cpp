// Window device contexts: GetDC gives a client-sized buffer in the class
// background (white); ReleaseDC shows it in the window through the window layer.
#include "bridge/window_bridge.h"
#include "gdi_objects.h"

#include <algorithm>
#include <map>

namespace {

struct ShownImage {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

std::map<HWND, ShownImage>& ShownImages() {
  static std::map<HWND, ShownImage> images;
  return images;
}

}  // namespace

using namespace prism::gdi;

HDC WINAPI GetDC(HWND hWnd) {
  if (!hWnd) return NewDc(DcKind::Screen, nullptr);
  RECT client = {};
  if (!GetClientRect(hWnd, &client)) return nullptr;
  HDC hdc = NewDc(DcKind::Window, hWnd);
  Dc* dc = FindDc(hdc);
  dc->windowWidth = std::max<int>(0, client.right - client.left);
  dc->windowHeight = std::max<int>(0, client.bottom - client.top);
  dc->windowPixels.assign(static_cast<size_t>(dc->windowWidth) * dc->windowHeight, 0xFFFFFFFFu);
  return hdc;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  Dc* dc = FindDc(hDC);
  if (!dc || dc->kind == DcKind::Memory || dc->hwnd != hWnd) return 0;
  if (dc->kind == DcKind::Window && !dc->windowPixels.empty()) {
    // GDI leaves the top byte 0; the window shows the pixels as opaque.
    for (uint32_t& pixel : dc->windowPixels) pixel |= 0xFF000000u;
    prism::bridge::ShowFrame(hWnd, dc->windowPixels.data(), dc->windowWidth, dc->windowHeight,
                             dc->windowWidth * 4);
    ShownImage& shown = ShownImages()[hWnd];
    shown.pixels = dc->windowPixels;
    shown.width = dc->windowWidth;
    shown.height = dc->windowHeight;
  }
  DestroyDc(hDC);
  return 1;
}

bool prism::gdi::LastWindowImage(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  auto it = ShownImages().find(hwnd);
  if (it == ShownImages().end() || !pixels || !width || !height) return false;
  *pixels = it->second.pixels;
  *width = it->second.width;
  *height = it->second.height;
  return true;
}
