// Presented-frame data the layer itself moves, counted so tests can hold the
// present path to none: read-backs into memory, where the CPU touches every
// pixel (capture, GetFrontBufferData, the read-back present path), and
// whole-frame copies on the GPU (the COPY swap effect, the resolve of a
// multisampled back buffer). Copies the GL driver makes on its own are not seen here.
#pragma once

#include <cstddef>

namespace prism::d3d9 {

void CountFrameBytesReadBack(size_t bytes);
void CountFrameBytesCopiedOnGpu(size_t bytes);
unsigned long long FrameBytesReadBack();
unsigned long long FrameBytesCopiedOnGpu();

}  // namespace prism::d3d9
