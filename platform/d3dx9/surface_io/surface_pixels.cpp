// Reading and writing surface texels through LockRect.
#include "surface_pixels.h"

#include <algorithm>
#include <cstring>

#include "d3d9/com_object.h"

namespace prism::d3dx9 {

bool ResolveRect(const D3DSURFACE_DESC& desc, const RECT* rect, RECT* out) {
  *out = rect ? *rect : RECT{0, 0, (LONG)desc.Width, (LONG)desc.Height};
  return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
         out->right <= (LONG)desc.Width && out->bottom <= (LONG)desc.Height;
}

namespace {

// Rows of a locked rectangle into packed rows.
void CopyRows(const D3DLOCKED_RECT& locked, D3DFORMAT format, UINT width, UINT height, BYTE* out) {
  const size_t rowBytes = RowBytes(format, width);
  const UINT rows = IsBlockCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
  for (UINT r = 0; r < rows; ++r)
    std::memcpy(out + r * rowBytes, static_cast<const BYTE*>(locked.pBits) + (size_t)r * locked.Pitch, rowBytes);
}

}  // namespace

HRESULT ReadSurface(IDirect3DSurface9* surface, const RECT& rect, DecodedImage* out) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
  if (RowBytes(desc.Format, 1) == 0) return D3DERR_INVALIDCALL;  // a format without a texel converter
  out->format = desc.Format;
  out->levels.assign(1, ImageLevel{width, height, std::vector<BYTE>(LevelBytes(desc.Format, width, height))});

  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, &rect, D3DLOCK_READONLY))) {
    CopyRows(locked, desc.Format, width, height, out->levels[0].data.data());
    surface->UnlockRect();
    return D3D_OK;
  }
  // Not lockable: a render target copied into system memory first.
  d3d9::ComPtr<IDirect3DDevice9> device;
  if (FAILED(hr = surface->GetDevice(device.ReleaseAndGetAddressOf()))) return hr;
  d3d9::ComPtr<IDirect3DSurface9> copy;
  hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                           copy.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = device->GetRenderTargetData(surface, copy.Get()))) return hr;
  if (FAILED(hr = copy->LockRect(&locked, &rect, D3DLOCK_READONLY))) return hr;
  CopyRows(locked, desc.Format, width, height, out->levels[0].data.data());
  copy->UnlockRect();
  return D3D_OK;
}

HRESULT WriteSurface(IDirect3DSurface9* surface, const RECT& rect, const std::vector<BYTE>& bgra) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
  std::vector<BYTE> texels;
  if (!FromBgra(bgra, width, height, desc.Format, &texels)) return D3DERR_INVALIDCALL;
  if (IsBlockCompressed(desc.Format) && ((rect.left | rect.top) & 3)) return D3DERR_INVALIDCALL;
  const size_t rowBytes = RowBytes(desc.Format, width);
  const UINT rows = IsBlockCompressed(desc.Format) ? std::max(1u, (height + 3) / 4) : height;
  auto copyRows = [&](IDirect3DSurface9* into, const RECT* area) {
    D3DLOCKED_RECT locked{};
    if (FAILED(into->LockRect(&locked, area, 0))) return false;
    for (UINT r = 0; r < rows; ++r)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + (size_t)r * locked.Pitch, &texels[r * rowBytes], rowBytes);
    into->UnlockRect();
    return true;
  };
  if (copyRows(surface, &rect)) return D3D_OK;
  // Not lockable (a default-pool surface): written in system memory first,
  // then copied into place by the device.
  d3d9::ComPtr<IDirect3DDevice9> device;
  if (FAILED(hr = surface->GetDevice(device.ReleaseAndGetAddressOf()))) return hr;
  d3d9::ComPtr<IDirect3DSurface9> staging;
  hr = device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM,
                                           staging.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  if (!copyRows(staging.Get(), nullptr)) return D3DERR_INVALIDCALL;
  const POINT at = {rect.left, rect.top};
  return device->UpdateSurface(staging.Get(), nullptr, surface, &at);
}

}  // namespace prism::d3dx9
