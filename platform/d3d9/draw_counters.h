// What a device's draw path counts: its draw calls and what the last one drew.
#pragma once

#include <d3d9.h>

namespace prism::d3d9 {

struct DrawCounters {
  unsigned drawCalls = 0;   // Draw* calls that reached GL since the last reset
  unsigned primitives = 0;  // primitives of those calls together
  unsigned lastPrimitiveCount = 0;
  D3DPRIMITIVETYPE lastPrimitiveType = D3DPT_FORCE_DWORD;  // none yet
  unsigned constantUploads = 0;  // ranges of stage constants uploaded to GL by those calls
  unsigned long long constantBytes = 0;  // and their bytes
};

}  // namespace prism::d3d9
