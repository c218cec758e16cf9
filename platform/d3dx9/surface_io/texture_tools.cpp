// D3DXCheckTextureRequirements, D3DXCreateTexture, D3DXFillTexture and
// D3DXFilterTexture: sizes, levels and formats rounded to what the device
// takes; levels filled from a callback or rebuilt from one level.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/com_object.h"
#include "image_resample.h"
#include "surface_pixels.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  for (; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++levels;
  return levels;
}

UINT RoundUpToPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Whether the device samples textures of the format with the usage.
bool DeviceTakes(IDirect3DDevice9* device, DWORD usage, D3DFORMAT format) {
  ComPtr<IDirect3D9> d3d;
  D3DDEVICE_CREATION_PARAMETERS created{};
  D3DDISPLAYMODE mode{};
  if (FAILED(device->GetDirect3D(d3d.ReleaseAndGetAddressOf())) || FAILED(device->GetCreationParameters(&created)) ||
      FAILED(device->GetDisplayMode(0, &mode)))
    return false;
  return SUCCEEDED(d3d->CheckDeviceFormat(created.AdapterOrdinal, created.DeviceType, mode.Format, usage,
                                          D3DRTYPE_TEXTURE, format));
}

// Every level's surface of a texture, from level first on.
template <class Visit>
HRESULT ForEachLevel(IDirect3DTexture9* texture, UINT first, Visit visit) {
  for (UINT level = first; level < texture->GetLevelCount(); ++level) {
    ComPtr<IDirect3DSurface9> surface;
    HRESULT hr = texture->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    if (FAILED(hr = visit(surface.Get(), desc))) return hr;
  }
  return D3D_OK;
}

BYTE Channel(float v) { return (BYTE)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace
}  // namespace prism::d3dx9

using namespace prism::d3dx9;

HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool) {
  (void)Pool;
  if (!pDevice) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps{};
  HRESULT hr = pDevice->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  auto given = [](const UINT* p) { return p && *p != 0 && *p != D3DX_DEFAULT; };
  UINT w = given(pWidth) ? *pWidth : given(pHeight) ? *pHeight : 256;
  UINT h = given(pHeight) ? *pHeight : w;
  if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) {
    w = RoundUpToPowerOfTwo(w);
    h = RoundUpToPowerOfTwo(h);
  }
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
  if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
  if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);

  const UINT full = FullChain(w, h);
  UINT levels = pNumMipLevels && *pNumMipLevels != 0 && *pNumMipLevels != D3DX_DEFAULT ? *pNumMipLevels : full;
  if (Usage & D3DUSAGE_AUTOGENMIPMAP) levels = (pNumMipLevels && *pNumMipLevels == 1) ? 1 : full;
  levels = std::min(levels, full);

  D3DFORMAT format = pFormat && *pFormat != D3DFMT_UNKNOWN ? *pFormat : D3DFMT_A8R8G8B8;
  if (!DeviceTakes(pDevice, Usage, format)) {
    // The nearest format the device takes, alpha kept where it was asked for.
    const D3DFORMAT withAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    const D3DFORMAT withoutAlpha[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8};
    const bool alpha = format == D3DFMT_A8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_A4R4G4B4 ||
                       format == D3DFMT_A1R5G5B5 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    for (D3DFORMAT candidate : alpha ? withAlpha : withoutAlpha) {
      if (DeviceTakes(pDevice, Usage, candidate)) {
        chosen = candidate;
        break;
      }
    }
    if (chosen == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;
    format = chosen;
  }
  if (pWidth) *pWidth = w;
  if (pHeight) *pHeight = h;
  if (pNumMipLevels) *pNumMipLevels = levels;
  if (pFormat) *pFormat = format;
  return D3D_OK;
}

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9* ppTexture) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (!pDevice) return D3DERR_INVALIDCALL;
  HRESULT hr = D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
  if (FAILED(hr)) return hr;
  return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
}

HRESULT WINAPI D3DXFillTexture(LPDIRECT3DTEXTURE9 pTexture, LPD3DXFILL2D pFunction, LPVOID pData) {
  if (!pTexture || !pFunction) return D3DERR_INVALIDCALL;
  return ForEachLevel(pTexture, 0, [&](IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
    std::vector<BYTE> bgra((size_t)desc.Width * desc.Height * 4);
    const D3DXVECTOR2 texel(1.0f / desc.Width, 1.0f / desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      for (UINT x = 0; x < desc.Width; ++x) {
        const D3DXVECTOR2 at((x + 0.5f) * texel.x, (y + 0.5f) * texel.y);
        D3DXVECTOR4 value(0, 0, 0, 0);
        pFunction(&value, &at, &texel, pData);
        BYTE* out = &bgra[((size_t)y * desc.Width + x) * 4];
        out[0] = Channel(value.z);
        out[1] = Channel(value.y);
        out[2] = Channel(value.x);
        out[3] = Channel(value.w);
      }
    }
    return WriteSurface(surface, RECT{0, 0, (LONG)desc.Width, (LONG)desc.Height}, bgra);
  });
}

HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 pBaseTexture, const PALETTEENTRY*, UINT SrcLevel,
                                 DWORD Filter) {
  if (!pBaseTexture) return D3DERR_INVALIDCALL;
  ComPtr<IDirect3DTexture9> texture;
  if (FAILED(pBaseTexture->QueryInterface(IID_IDirect3DTexture9,
                                          reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))))
    return D3DERR_INVALIDCALL;
  if (SrcLevel == D3DX_DEFAULT) SrcLevel = 0;
  if (SrcLevel >= texture->GetLevelCount()) return D3DERR_INVALIDCALL;
  const DWORD kind = Filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : (Filter & 0xFF);
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;
  if (kind == D3DX_FILTER_NONE) return D3D_OK;

  std::vector<BYTE> bgra;
  UINT width = 0, height = 0;
  return ForEachLevel(texture.Get(), SrcLevel, [&](IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
    const RECT whole = {0, 0, (LONG)desc.Width, (LONG)desc.Height};
    if (bgra.empty()) {  // the source level
      DecodedImage source;
      HRESULT hr = ReadSurface(surface, whole, &source);
      if (FAILED(hr)) return hr;
      bgra = ToBgra(source.format, source.levels[0]);
    } else {
      bgra = kind == D3DX_FILTER_BOX ? HalveBgra(bgra, width, height, desc.Width, desc.Height)
                                     : ResizeBgra(bgra, width, height, desc.Width, desc.Height, kind);
      HRESULT hr = WriteSurface(surface, whole, bgra);
      if (FAILED(hr)) return hr;
    }
    width = desc.Width;
    height = desc.Height;
    return D3D_OK;
  });
}
