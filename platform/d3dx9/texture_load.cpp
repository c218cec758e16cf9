// D3DXCreateTextureFromFile(Ex)A and friends: decode the image, pick size,
// format and level count as D3DX does, build the mip chain (box filter) and
// fill a texture of the device level by level.
#include <d3dx9.h>

#include <algorithm>
#include <cstring>

#include "d3d9/com_object.h"
#include "file_bytes.h"
#include "image_decode.h"
#include "image_resample.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

// Makes Direct3D 9 textures from encoded images held in a file or in memory. The exported
// functions check their pointers, obtain the bytes and hand them to CreateFromBytes, or to
// ReadImageInfo when just the description is wanted. CreateFromBytes decodes, settles size, format
// and level count, and builds every level in memory before it creates a texture. FillTexture then
// copies the levels in, through a system-memory texture where the target cannot be locked.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

UINT TargetSize(UINT requested, UINT fileSize) {
  // Zero and D3DX_DEFAULT round the file's size up: 100 becomes 128, and 128 stays 128.
  if (requested == 0 || requested == D3DX_DEFAULT) return NextPowerOfTwo(fileSize);
  if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return fileSize;
  return requested;
}

UINT FullChain(UINT w, UINT h) {
  // The longer side decides the count: 8x2 goes 8x2, 4x1, 2x1, 1x1, which is 4 levels.
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++levels;
  }
  return levels;
}

// Expects each level already encoded in `format` with tightly packed rows, and no more levels than
// the texture has.
HRESULT FillTexture(IDirect3DTexture9* texture, D3DFORMAT format, const std::vector<ImageLevel>& levels) {
  for (UINT i = 0; i < levels.size(); ++i) {
    const ImageLevel& level = levels[i];
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(i, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    const size_t rowBytes = RowBytes(format, level.width);
    // Block formats store one row of blocks per 4 texel rows: a height of 10 gives 3 rows, and a
    // height of 2 still needs 1.
    const UINT rows = IsBlockCompressed(format) ? std::max(1u, (level.height + 3) / 4) : level.height;
    BYTE* dst = static_cast<BYTE*>(locked.pBits);
    // Rows are copied one at a time because the locked pitch may be larger than the packed row.
    for (UINT r = 0; r < rows; ++r) std::memcpy(dst + (size_t)r * locked.Pitch, &level.data[r * rowBytes], rowBytes);
    texture->UnlockRect(i);
  }
  return S_OK;
}

HRESULT CreateFromBytes(IDirect3DDevice9* device, const BYTE* data, size_t size, UINT width, UINT height,
                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                        DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, IDirect3DTexture9** out) {
  (void)mipFilter;  // every chain is box filtered
  DecodedImage image;
  HRESULT hr = DecodeImage(data, size, &image);
  if (FAILED(hr)) return hr;
  const ImageLevel& top = image.levels[0];

  UINT w = TargetSize(width, top.width), h = TargetSize(height, top.height);
  D3DCAPS9 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    while (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w = std::max(1u, w / 2);
    while (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h = std::max(1u, h / 2);
  }
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return D3DERR_INVALIDCALL;

  D3DFORMAT target = (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) ? image.format : format;
  if (colorKey != 0 && target == D3DFMT_X8R8G8B8) target = D3DFMT_A8R8G8B8;
  if (colorKey != 0 && target == D3DFMT_R5G6B5) target = D3DFMT_A1R5G5B5;
  if (RowBytes(target, 1) == 0) return D3DERR_NOTAVAILABLE;

  UINT levelCount;
  const UINT full = FullChain(w, h);
  if (mipLevels == 0 || mipLevels == D3DX_DEFAULT) levelCount = full;
  else if (mipLevels == D3DX_FROM_FILE) levelCount = std::min<UINT>((UINT)image.levels.size(), full);
  else levelCount = std::min(mipLevels, full);

  // Levels in the target format: the file's own when nothing changes,
  // otherwise converted, resized and box filtered from the top level.
  std::vector<ImageLevel> levels;
  const bool asIs = target == image.format && w == top.width && h == top.height && colorKey == 0;
  UINT fromFile = asIs ? std::min<UINT>(levelCount, (UINT)image.levels.size()) : 0;
  for (UINT i = 0; i < fromFile; ++i) levels.push_back(image.levels[i]);
  if (fromFile < levelCount) {
    std::vector<BYTE> bgra;
    UINT bw, bh;
    if (fromFile == 0) {
      bgra = ToBgra(image.format, top);
      if (colorKey != 0) {
        for (size_t i = 0; i < bgra.size(); i += 4) {
          DWORD texel;
          std::memcpy(&texel, &bgra[i], 4);
          if (texel == colorKey) std::memset(&bgra[i], 0, 4);
        }
      }
      bgra = ResizeBgra(bgra, top.width, top.height, w, h, filter);
      bw = w;
      bh = h;
      ImageLevel level{w, h, {}};
      if (!FromBgra(bgra, w, h, target, &level.data)) return D3DERR_NOTAVAILABLE;
      levels.push_back(std::move(level));
    } else {
      const ImageLevel& last = levels.back();
      bgra = ToBgra(target, last);
      bw = last.width;
      bh = last.height;
    }
    while (levels.size() < levelCount) {
      const UINT nw = std::max(1u, bw / 2), nh = std::max(1u, bh / 2);
      bgra = HalveBgra(bgra, bw, bh, nw, nh);
      bw = nw;
      bh = nh;
      ImageLevel level{nw, nh, {}};
      if (!FromBgra(bgra, nw, nh, target, &level.data)) return D3DERR_NOTAVAILABLE;
      levels.push_back(std::move(level));
    }
  }

  ComPtr<IDirect3DTexture9> texture;
  hr = device->CreateTexture(w, h, levelCount, usage, target, pool, texture.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) {
    // Default-pool textures are not lockable: fill a system-memory copy and
    // let the device upload it.
    ComPtr<IDirect3DTexture9> staging;
    hr = device->CreateTexture(w, h, levelCount, 0, target, D3DPOOL_SYSTEMMEM, staging.ReleaseAndGetAddressOf(),
                               nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = FillTexture(staging.Get(), target, levels))) return hr;
    if (FAILED(hr = device->UpdateTexture(staging.Get(), texture.Get()))) return hr;
  } else if (FAILED(hr = FillTexture(texture.Get(), target, levels))) {
    return hr;
  }

  if (srcInfo) DescribeImage(image, srcInfo);
  *out = texture.Detach();
  return S_OK;
}

}  // namespace
}  // namespace prism::d3dx9

using prism::d3dx9::CreateFromBytes;

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo) {
  if (!pSrcFile || !pSrcInfo) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  HRESULT hr = prism::d3dx9::ReadFileBytes(pSrcFile, &bytes, prism::d3dx9::StartsLikeImage);
  if (FAILED(hr)) return hr;
  return prism::d3dx9::ReadImageInfo(bytes.data(), bytes.size(), pSrcInfo);
}

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) {
  if (!pSrcData || !SrcDataSize || !pSrcInfo) return D3DERR_INVALIDCALL;
  return prism::d3dx9::ReadImageInfo(static_cast<const BYTE*>(pSrcData), SrcDataSize, pSrcInfo);
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture) {
  // These defaults ask for power-of-two sides, the file's format and a full mip chain. The managed
  // pool is lockable, so the texture is filled directly.
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE9* ppTexture) {
  (void)pPalette;  // no palettised formats are produced
  if (!pDevice || !pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  HRESULT hr = prism::d3dx9::ReadFileBytes(pSrcFile, &bytes, prism::d3dx9::StartsLikeImage);
  if (FAILED(hr)) return hr;
  return CreateFromBytes(pDevice, bytes.data(), bytes.size(), Width, Height, MipLevels, Usage, Format, Pool, Filter,
                         MipFilter, ColorKey, pSrcInfo, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE9* ppTexture) {
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture) {
  (void)pPalette;
  // An empty buffer is refused here, before the decoder is called.
  if (!pDevice || !pSrcData || !SrcDataSize || !ppTexture) return D3DERR_INVALIDCALL;
  return CreateFromBytes(pDevice, static_cast<const BYTE*>(pSrcData), SrcDataSize, Width, Height, MipLevels, Usage,
                         Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, ppTexture);
}
