// Adapter and mode lists: one adapter per monitor of the window backend (the
// headless backend has one virtual monitor), with the sizes the backend offers
// at the monitor's refresh.
#include "d3d9/adapters.h"

#include "bridge/window_bridge.h"
#include "d3d9/formats.h"

namespace prism::d3d9 {
namespace {

D3DFORMAT FormatOfDepth(int bitsPerPixel) {
  return bitsPerPixel == 16 ? D3DFMT_R5G6B5 : bitsPerPixel == 15 ? D3DFMT_X1R5G5B5 : D3DFMT_X8R8G8B8;
}

}  // namespace

std::vector<AdapterInfo> ListAdapters() {
  std::vector<AdapterInfo> adapters;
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
  bridge::MonitorInfo monitor{};
  if (!bridge::GetMonitor(adapter.monitorIndex, &monitor)) return adapter.desktop;
  return {static_cast<UINT>(monitor.width), static_cast<UINT>(monitor.height),
          static_cast<UINT>(monitor.refreshHz > 0 ? monitor.refreshHz : 60), FormatOfDepth(monitor.bitsPerPixel)};
}

std::vector<AdapterMode> ModesOf(const AdapterInfo& adapter, D3DFORMAT format) {
  std::vector<AdapterMode> modes;
  if (!IsDisplayFormat(format)) return modes;
  const UINT refresh = CurrentMode(adapter).RefreshRate;
  for (const SIZE& size : bridge::MonitorModeSizes(adapter.monitorIndex))
    modes.push_back({static_cast<UINT>(size.cx), static_cast<UINT>(size.cy), refresh});
  return modes;
}

}  // namespace prism::d3d9
