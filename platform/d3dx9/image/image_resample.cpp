// Texel resizing through stb_image_resize and by hand (point sampling, box halving).
#include "image_resample.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

namespace prism::d3dx9 {

std::vector<BYTE> HalveBgra(const std::vector<BYTE>& src, UINT w, UINT h, UINT nw, UINT nh) {
  std::vector<BYTE> out((size_t)nw * nh * 4);
  for (UINT y = 0; y < nh; ++y) {
    const UINT y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
    for (UINT x = 0; x < nw; ++x) {
      const UINT x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
      for (int c = 0; c < 4; ++c) {
        const unsigned sum = src[((size_t)y0 * w + x0) * 4 + c] + src[((size_t)y0 * w + x1) * 4 + c] +
                             src[((size_t)y1 * w + x0) * 4 + c] + src[((size_t)y1 * w + x1) * 4 + c];
        out[((size_t)y * nw + x) * 4 + c] = (BYTE)((sum + 2) / 4);
      }
    }
  }
  return out;
}

std::vector<BYTE> ResizeBgra(const std::vector<BYTE>& src, UINT w, UINT h, UINT nw, UINT nh, DWORD filter) {
  if (w == nw && h == nh) return src;
  std::vector<BYTE> out((size_t)nw * nh * 4);
  const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  if (kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT) {
    for (UINT y = 0; y < nh; ++y) {
      const UINT sy = (UINT)(((unsigned long long)y * h) / nh);
      for (UINT x = 0; x < nw; ++x) {
        const UINT sx = (UINT)(((unsigned long long)x * w) / nw);
        std::memcpy(&out[((size_t)y * nw + x) * 4], &src[((size_t)sy * w + sx) * 4], 4);
      }
    }
    return out;
  }
  const stbir_filter stbFilter = kind == D3DX_FILTER_BOX ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
  stbir_resize_uint8_generic(src.data(), (int)w, (int)h, 0, out.data(), (int)nw, (int)nh, 0, 4, 3, 0,
                             STBIR_EDGE_CLAMP, stbFilter, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

}  // namespace prism::d3dx9
