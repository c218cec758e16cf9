// Bytes of presented-frame data the layer itself copies (read-backs into
// memory, GPU copies of a whole frame), counted so tests can hold the present
// path to none. Copies the GL driver makes on its own are not seen here.
#pragma once

#include <cstddef>

namespace prism::d3d9 {

void CountFrameBytesCopied(size_t bytes);
unsigned long long FrameBytesCopied();

}  // namespace prism::d3d9
