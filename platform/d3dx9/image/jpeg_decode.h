// JPEG files decoded through libjpeg-turbo (the JPEG decoder of the stb_image
// copy we build against overruns its Huffman tables on hostile files).
#pragma once

#include <windows.h>

#include <vector>

namespace prism::d3dx9 {

// The image as B, G, R, A bytes (alpha 255). False for a broken or truncated
// file, or one larger than maxTexels.
bool DecodeJpeg(const BYTE* data, size_t size, unsigned long long maxTexels, UINT* width, UINT* height,
                std::vector<BYTE>* bgra);

}  // namespace prism::d3dx9
