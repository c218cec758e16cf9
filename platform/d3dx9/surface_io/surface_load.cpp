// D3DXLoadSurfaceFromMemory, FromSurface, FromFileInMemory and FromFile: the
// source rectangle as A8R8G8B8 texels, colour-keyed, scaled by the filter to
// the destination rectangle and written in the destination's format.
#include <algorithm>
#include <cstring>

#include "d3dx9/file_bytes.h"
#include "image_resample.h"
#include "surface_pixels.h"

namespace prism::d3dx9 {
namespace {

bool ValidFilter(DWORD filter) {
  if (filter == D3DX_DEFAULT) return true;
  const DWORD kind = filter & 0xFF;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX;
}

// Texels of rect cut from a level of texels (rows packed, block rows for DXT).
bool CutLevel(D3DFORMAT format, const BYTE* data, size_t pitch, size_t available, const RECT& rect, ImageLevel* out) {
  const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
  const bool blocks = IsBlockCompressed(format);
  if (blocks && ((rect.left | rect.top) & 3)) return false;
  const size_t rowBytes = RowBytes(format, width);
  const size_t skip = blocks ? RowBytes(format, (UINT)rect.left) : RowBytes(format, 1) * (size_t)rect.left;
  const UINT rows = blocks ? std::max(1u, (height + 3) / 4) : height;
  const size_t firstRow = blocks ? (size_t)rect.top / 4 : (size_t)rect.top;
  if (rowBytes == 0 || (firstRow + rows - 1) * pitch + skip + rowBytes > available) return false;
  out->width = width;
  out->height = height;
  out->data.resize(rows * rowBytes);
  for (UINT r = 0; r < rows; ++r) std::memcpy(&out->data[r * rowBytes], data + (firstRow + r) * pitch + skip, rowBytes);
  return true;
}

HRESULT LoadTexels(IDirect3DSurface9* dest, const RECT* destRect, D3DFORMAT format, const ImageLevel& source,
                   DWORD filter, D3DCOLOR colorKey) {
  if (!ValidFilter(filter)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = dest->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  RECT rect;
  if (!ResolveRect(desc, destRect, &rect)) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bgra = ToBgra(format, source);
  if (bgra.size() != (size_t)source.width * source.height * 4) return D3DERR_INVALIDCALL;
  if (colorKey != 0) {
    for (size_t i = 0; i < bgra.size(); i += 4) {
      DWORD texel;
      std::memcpy(&texel, &bgra[i], 4);
      if (texel == colorKey) std::memset(&bgra[i], 0, 4);
    }
  }
  const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
  if (filter != D3DX_DEFAULT && (filter & 0xFF) == D3DX_FILTER_NONE) {
    // No scaling: the source's corner at the rectangle's, beyond it transparent black.
    std::vector<BYTE> placed((size_t)width * height * 4, 0);
    for (UINT y = 0; y < std::min(height, source.height); ++y)
      std::memcpy(&placed[(size_t)y * width * 4], &bgra[(size_t)y * source.width * 4],
                  (size_t)std::min(width, source.width) * 4);
    bgra.swap(placed);
  } else {
    bgra = ResizeBgra(bgra, source.width, source.height, width, height, filter);
  }
  return WriteSurface(dest, rect, bgra);
}

HRESULT LoadFromFileBytes(IDirect3DSurface9* dest, const RECT* destRect, const BYTE* data, size_t size,
                          const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info) {
  DecodedImage image;
  HRESULT hr = DecodeImage(data, size, &image);
  if (FAILED(hr)) return hr;
  const ImageLevel& top = image.levels[0];
  D3DSURFACE_DESC whole{};
  whole.Width = top.width;
  whole.Height = top.height;
  RECT rect;
  if (!ResolveRect(whole, srcRect, &rect)) return D3DERR_INVALIDCALL;
  ImageLevel cut;
  const size_t pitch = RowBytes(image.format, top.width);
  if (!CutLevel(image.format, top.data.data(), pitch, top.data.size(), rect, &cut)) return D3DERR_INVALIDCALL;
  if (FAILED(hr = LoadTexels(dest, destRect, image.format, cut, filter, colorKey))) return hr;
  if (info) DescribeImage(image, info);
  return D3D_OK;
}

}  // namespace
}  // namespace prism::d3dx9

using namespace prism::d3dx9;

HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                         LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         const PALETTEENTRY*, const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey) {
  if (!pDestSurface || !pSrcMemory || !pSrcRect || pSrcRect->left < 0 || pSrcRect->top < 0 ||
      pSrcRect->right <= pSrcRect->left || pSrcRect->bottom <= pSrcRect->top || pSrcRect->right > 16384 ||
      pSrcRect->bottom > 16384)
    return D3DERR_INVALIDCALL;
  // The memory holds rows up to the rectangle's bottom (block rows for DXT).
  const size_t rows = IsBlockCompressed(SrcFormat) ? (size_t)(pSrcRect->bottom + 3) / 4 : (size_t)pSrcRect->bottom;
  if (RowBytes(SrcFormat, (UINT)pSrcRect->right) > SrcPitch) return D3DERR_INVALIDCALL;
  ImageLevel cut;
  if (!CutLevel(SrcFormat, static_cast<const BYTE*>(pSrcMemory), SrcPitch, rows * SrcPitch, *pSrcRect, &cut))
    return D3DERR_INVALIDCALL;
  return LoadTexels(pDestSurface, pDestRect, SrcFormat, cut, Filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*,
                                          const RECT* pDestRect, LPDIRECT3DSURFACE9 pSrcSurface,
                                          const PALETTEENTRY*, const RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey) {
  if (!pDestSurface || !pSrcSurface) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = pSrcSurface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  RECT rect;
  if (!ResolveRect(desc, pSrcRect, &rect)) return D3DERR_INVALIDCALL;
  DecodedImage source;
  if (FAILED(hr = ReadSurface(pSrcSurface, rect, &source))) return hr;
  return LoadTexels(pDestSurface, pDestRect, source.format, source.levels[0], Filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*,
                                               const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                               const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                               D3DXIMAGE_INFO* pSrcInfo) {
  if (!pDestSurface || !pSrcData || !SrcDataSize) return D3DERR_INVALIDCALL;
  return LoadFromFileBytes(pDestSurface, pDestRect, static_cast<const BYTE*>(pSrcData), SrcDataSize, pSrcRect, Filter,
                           ColorKey, pSrcInfo);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                        LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo) {
  if (!pDestSurface || !pSrcFile) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  HRESULT hr = ReadFileBytes(pSrcFile, &bytes);
  if (FAILED(hr)) return hr;
  return LoadFromFileBytes(pDestSurface, pDestRect, bytes.data(), bytes.size(), pSrcRect, Filter, ColorKey, pSrcInfo);
}
