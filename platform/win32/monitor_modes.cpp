// What a backend offers by default: the monitor's own mode and the standard
// smaller sizes, at its refresh, and the window layer's own focus state.
#include <algorithm>

#include "win32/backend.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

constexpr SIZE kStandardSizes[] = {
    {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},
    {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050}, {1440, 900},  {1600, 900},
    {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2048, 1536}, {2560, 1440}, {2560, 1600}, {3840, 2160}};

}  // namespace

std::vector<SIZE> Backend::ModeSizes(int monitorIndex) {
  std::vector<SIZE> sizes;
  bridge::MonitorInfo monitor{};
  if (!GetMonitor(monitorIndex, &monitor)) return sizes;
  for (const SIZE& size : kStandardSizes)
    if (size.cx <= monitor.width && size.cy <= monitor.height && !(size.cx == monitor.width && size.cy == monitor.height))
      sizes.push_back(size);
  sizes.push_back(SIZE{monitor.width, monitor.height});
  std::sort(sizes.begin(), sizes.end(),
            [](const SIZE& a, const SIZE& b) { return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy; });
  return sizes;
}

bool Backend::ApplicationHasFocus() { return AppHasFocus(); }

}  // namespace prism::win32
