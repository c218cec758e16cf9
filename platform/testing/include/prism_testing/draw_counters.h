// Test interface of the device's draw path: how many draw calls a device made,
// what the last one drew and how many effect constant blocks they uploaded.
#pragma once

#include <d3d9.h>

// The device's own record, reached by its place beside this folder: only this
// one internal header is exposed to the tests, not the layer's include path.
#include "../../../d3d9/draw_counters.h"

namespace prism::test {

using DrawCounters = d3d9::DrawCounters;

// The counters of a device made by this layer; all zero for any other device.
DrawCounters GetDrawCounters(IDirect3DDevice9* device);
void ResetDrawCounters(IDirect3DDevice9* device);

}  // namespace prism::test
