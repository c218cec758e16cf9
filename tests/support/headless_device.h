// The pieces shared by the tests that draw on a real headless device: a window
// to own the device, windowed presentation parameters, the back buffer read back.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

namespace prism_test {

// A top-level window of the given outer size; its class is registered on first use.
HWND CreateTestWindow(int width, int height);

// Windowed, one discarded back buffer, presented immediately; with a D24S8
// depth/stencil buffer unless told otherwise.
D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8,
                                     bool depthStencil = true);

// The back buffer copied into a system-memory surface by GetRenderTargetData:
// the raw value of each pixel (16-bit formats widened), top row first. Each
// failing step is reported to the running test; what could not be read is left out.
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device);

// A pixel of the frame last shown in `window`, at (x, y) of its client area,
// read through GetFrontBufferData (of `chain`, or of the device when null)
// into a surface of the display mode's size, as windowed programs pass; 0
// when any step fails (reported to the running test).
uint32_t FrontBufferPixel(IDirect3DDevice9* device, IDirect3DSwapChain9* chain, HWND window, UINT x, UINT y);

}  // namespace prism_test
