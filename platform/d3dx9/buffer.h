// ID3DXBuffer: a block of bytes with exact reference counts, and helpers the
// layer uses to hand out arrays and text through it.
#pragma once

#include <d3dx9/core.h>

#include <string_view>

namespace prism::d3dx9 {

// A new buffer holding a copy of size bytes of data (data may be null: zeroed).
// Null when memory runs out.
ID3DXBuffer* MakeBuffer(const void* data, size_t size);

// A buffer holding the text and its terminating zero.
ID3DXBuffer* MakeTextBuffer(std::string_view text);

}  // namespace prism::d3dx9
