// Test interface of the device's draw path: how many draw calls a device made,
// what the last one drew and how much of the stage constants they uploaded.
#pragma once

#include <d3d9.h>

namespace prism::test {

// A copy of the device's own record.
struct DrawCounters {
  unsigned drawCalls = 0;   // Draw* calls that reached GL since the last reset
  unsigned primitives = 0;  // primitives of those calls together
  unsigned lastPrimitiveCount = 0;
  D3DPRIMITIVETYPE lastPrimitiveType = D3DPT_FORCE_DWORD;  // none yet
  unsigned constantUploads = 0;  // ranges of stage constants uploaded to GL by those calls
  unsigned long long constantBytes = 0;  // and their bytes
};

// The counters of a device made by this layer; all zero for any other device.
DrawCounters GetDrawCounters(IDirect3DDevice9* device);
void ResetDrawCounters(IDirect3DDevice9* device);

}  // namespace prism::test
