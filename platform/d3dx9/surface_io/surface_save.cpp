// D3DXSaveSurfaceToFile(InMemory) and D3DXSaveTextureToFile(InMemory): texels
// read from the surface or the texture's levels, written by the image writers.
#include "d3d9/com_object.h"
#include "d3dx9/buffer.h"
#include "d3dx9/file_bytes.h"
#include "image_encode.h"
#include "surface_pixels.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

HRESULT EncodeSurface(D3DXIMAGE_FILEFORMAT fileFormat, IDirect3DSurface9* surface, const RECT* srcRect,
                      std::vector<BYTE>* bytes) {
  if (!surface) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  RECT rect;
  if (!ResolveRect(desc, srcRect, &rect)) return D3DERR_INVALIDCALL;
  DecodedImage image;
  if (FAILED(hr = ReadSurface(surface, rect, &image))) return hr;
  return EncodeImage(fileFormat, image, bytes);
}

HRESULT EncodeTexture(D3DXIMAGE_FILEFORMAT fileFormat, IDirect3DBaseTexture9* base, std::vector<BYTE>* bytes) {
  if (!base) return D3DERR_INVALIDCALL;
  ComPtr<IDirect3DTexture9> texture;
  if (FAILED(base->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))))
    return D3DERR_INVALIDCALL;  // cube and volume textures are not made by this layer
  const UINT levels = fileFormat == D3DXIFF_DDS ? texture->GetLevelCount() : 1;
  DecodedImage image;
  for (UINT i = 0; i < levels; ++i) {
    ComPtr<IDirect3DSurface9> surface;
    HRESULT hr = texture->GetSurfaceLevel(i, surface.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    DecodedImage level;
    if (FAILED(hr = ReadSurface(surface.Get(), RECT{0, 0, (LONG)desc.Width, (LONG)desc.Height}, &level))) return hr;
    image.format = level.format;
    image.levels.push_back(std::move(level.levels[0]));
  }
  return EncodeImage(fileFormat, image, bytes);
}

HRESULT ToBuffer(HRESULT hr, const std::vector<BYTE>& bytes, LPD3DXBUFFER* buffer) {
  if (FAILED(hr)) return hr;
  *buffer = MakeBuffer(bytes.data(), bytes.size());
  return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT ToFile(HRESULT hr, const std::vector<BYTE>& bytes, LPCSTR file) {
  if (FAILED(hr)) return hr;
  return WriteFileBytes(file, bytes.data(), bytes.size());
}

}  // namespace
}  // namespace prism::d3dx9

using namespace prism::d3dx9;

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY*, const RECT* pSrcRect) {
  if (!pDestFile) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  return ToFile(EncodeSurface(DestFormat, pSrcSurface, pSrcRect, &bytes), bytes, pDestFile);
}

HRESULT WINAPI D3DXSaveSurfaceToFileInMemory(LPD3DXBUFFER* ppDestBuf, D3DXIMAGE_FILEFORMAT DestFormat,
                                             LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY*,
                                             const RECT* pSrcRect) {
  if (!ppDestBuf) return D3DERR_INVALIDCALL;
  *ppDestBuf = nullptr;
  std::vector<BYTE> bytes;
  return ToBuffer(EncodeSurface(DestFormat, pSrcSurface, pSrcRect, &bytes), bytes, ppDestBuf);
}

HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY*) {
  if (!pDestFile) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  return ToFile(EncodeTexture(DestFormat, pSrcTexture, &bytes), bytes, pDestFile);
}

HRESULT WINAPI D3DXSaveTextureToFileInMemory(LPD3DXBUFFER* ppDestBuf, D3DXIMAGE_FILEFORMAT DestFormat,
                                             LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY*) {
  if (!ppDestBuf) return D3DERR_INVALIDCALL;
  *ppDestBuf = nullptr;
  std::vector<BYTE> bytes;
  return ToBuffer(EncodeTexture(DestFormat, pSrcTexture, &bytes), bytes, ppDestBuf);
}
