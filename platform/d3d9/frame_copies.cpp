// The counts of presented-frame bytes the layer moves (see frame_copies.h).
#include "d3d9/frame_copies.h"

namespace prism::d3d9 {
namespace {
unsigned long long g_frameBytesReadBack = 0;
unsigned long long g_frameBytesCopiedOnGpu = 0;
}  // namespace

void CountFrameBytesReadBack(size_t bytes) { g_frameBytesReadBack += bytes; }
void CountFrameBytesCopiedOnGpu(size_t bytes) { g_frameBytesCopiedOnGpu += bytes; }
unsigned long long FrameBytesReadBack() { return g_frameBytesReadBack; }
unsigned long long FrameBytesCopiedOnGpu() { return g_frameBytesCopiedOnGpu; }

}  // namespace prism::d3d9
