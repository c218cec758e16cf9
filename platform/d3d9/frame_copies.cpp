// The count of presented-frame bytes the layer copies (see frame_copies.h).
#include "d3d9/frame_copies.h"

namespace prism::d3d9 {
namespace {
unsigned long long g_frameBytesCopied = 0;
}  // namespace

void CountFrameBytesCopied(size_t bytes) { g_frameBytesCopied += bytes; }
unsigned long long FrameBytesCopied() { return g_frameBytesCopied; }

}  // namespace prism::d3d9
