// Adapters and display modes: the monitors of the window backend (one virtual
// monitor headless), their current mode and the modes the backend offers.
#pragma once

#include <d3d9.h>

#include <string>
#include <vector>

namespace prism::d3d9 {

struct AdapterMode {
  UINT width;
  UINT height;
  UINT refreshHz;
};

struct AdapterInfo {
  int monitorIndex;      // bridge monitor
  std::string name;      // the backend's name for the monitor
  D3DDISPLAYMODE desktop;  // current mode, re-read by CurrentMode
};

// The adapters as seen now (Direct3DCreate9 takes this list once).
std::vector<AdapterInfo> ListAdapters();
// The adapter's current desktop mode, read again from the backend.
D3DDISPLAYMODE CurrentMode(const AdapterInfo& adapter);
// Every mode offered in a display format, ascending by width then height;
// empty for a format the layer does not emulate.
std::vector<AdapterMode> ModesOf(const AdapterInfo& adapter, D3DFORMAT format);

}  // namespace prism::d3d9
