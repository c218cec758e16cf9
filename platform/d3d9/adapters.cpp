// Adapter and mode lists. Desktop: one adapter per monitor, whose own mode is
// listed together with the standard smaller sizes at the monitor's refresh.
// Headless: one virtual adapter, desktop 1024x768 at 60 Hz in X8R8G8B8, with
// the modes 640x480, 800x600 and 1024x768 at 60 Hz in each display format.
#include "d3d9/adapters.h"

#include <algorithm>

#include "bridge/window_bridge.h"
#include "d3d9/formats.h"

namespace prism::d3d9 {
namespace {

constexpr AdapterMode kStandardSizes[] = {
    {640, 480, 0},    {720, 480, 0},    {720, 576, 0},    {800, 600, 0},    {1024, 768, 0},  {1152, 864, 0},
    {1280, 720, 0},   {1280, 768, 0},   {1280, 800, 0},   {1280, 960, 0},   {1280, 1024, 0}, {1360, 768, 0},
    {1366, 768, 0},   {1400, 1050, 0},  {1440, 900, 0},   {1600, 900, 0},   {1600, 1200, 0}, {1680, 1050, 0},
    {1920, 1080, 0},  {1920, 1200, 0},  {2048, 1536, 0},  {2560, 1440, 0},  {2560, 1600, 0}, {3840, 2160, 0}};

constexpr D3DDISPLAYMODE kHeadlessDesktop = {1024, 768, 60, D3DFMT_X8R8G8B8};

D3DFORMAT FormatOfDepth(int bitsPerPixel) {
  return bitsPerPixel == 16 ? D3DFMT_R5G6B5 : bitsPerPixel == 15 ? D3DFMT_X1R5G5B5 : D3DFMT_X8R8G8B8;
}

}  // namespace

std::vector<AdapterInfo> ListAdapters() {
  std::vector<AdapterInfo> adapters;
  if (bridge::IsHeadless()) {
    adapters.push_back({-1, "Headless virtual adapter", kHeadlessDesktop});
    return adapters;
  }
  const int count = bridge::MonitorCount();
  for (int i = 0; i < count; ++i) {
    bridge::MonitorInfo monitor{};
    if (!bridge::GetMonitor(i, &monitor)) continue;
    AdapterInfo info{i, monitor.name, {}};
    info.desktop = CurrentMode(info);
    adapters.push_back(info);
  }
  return adapters;
}

D3DDISPLAYMODE CurrentMode(const AdapterInfo& adapter) {
  if (adapter.monitorIndex < 0) return kHeadlessDesktop;
  bridge::MonitorInfo monitor{};
  if (!bridge::GetMonitor(adapter.monitorIndex, &monitor)) return adapter.desktop;
  return {static_cast<UINT>(monitor.width), static_cast<UINT>(monitor.height),
          static_cast<UINT>(monitor.refreshHz > 0 ? monitor.refreshHz : 60), FormatOfDepth(monitor.bitsPerPixel)};
}

std::vector<AdapterMode> ModesOf(const AdapterInfo& adapter, D3DFORMAT format) {
  std::vector<AdapterMode> modes;
  if (!IsDisplayFormat(format)) return modes;
  if (adapter.monitorIndex < 0) {
    modes = {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}};
    return modes;
  }
  const D3DDISPLAYMODE own = CurrentMode(adapter);
  for (const AdapterMode& size : kStandardSizes)
    if (size.width <= own.Width && size.height <= own.Height && !(size.width == own.Width && size.height == own.Height))
      modes.push_back({size.width, size.height, own.RefreshRate});
  modes.push_back({own.Width, own.Height, own.RefreshRate});
  std::sort(modes.begin(), modes.end(), [](const AdapterMode& a, const AdapterMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return modes;
}

}  // namespace prism::d3d9
