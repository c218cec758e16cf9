// Resource creation on the device: textures, vertex and index buffers,
// render targets, depth-stencil surfaces and offscreen plain surfaces, with
// the published argument checks.
#include "d3d9/buffer.h"
#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/renderbuffer_surface.h"
#include "d3d9/surface.h"
#include "d3d9/texture.h"

namespace prism::d3d9 {

namespace {

D3DSURFACE_DESC SurfaceDesc(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality) {
  D3DSURFACE_DESC desc{};
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = usage;
  desc.Pool = pool;
  desc.MultiSampleType = multiSample;
  desc.MultiSampleQuality = quality;
  desc.Width = width;
  desc.Height = height;
  return desc;
}

}  // namespace

// Checks the arguments of each creation call, then passes the work to the resource class's own
// Create, or answers "not available" for kinds the device does not offer. The methods share one
// order: the out pointer is tested and set to null first, so a later failure leaves the caller
// with null, and the other checks follow. Textures and buffers then make the GL context current
// just before the object is created. Offscreen plain surfaces are built directly from a filled
// descriptor, without asking for the context.
STDMETHODIMP Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                   IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (pSharedHandle) return D3DERR_INVALIDCALL;
  if (Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(Format);
  // FindFormat gives null for a format it does not know, so that test must come before info->kind
  // is read. Depth formats are refused here whatever the usage, in line with CheckDeviceFormat,
  // which offers them as surfaces only.
  if (!info || info->kind == FormatKind::Depth || !m_driver->IsTexturable(Format)) return D3DERR_INVALIDCALL;
  if (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM && Pool != D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  constexpr DWORD kAllowed = D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP |
                             D3DUSAGE_SOFTWAREPROCESSING;
  if (Usage & ~kAllowed) return D3DERR_INVALIDCALL;
  // A render target needs both the default pool and a format the driver can render to; being
  // texturable, as tested above, is not enough.
  if ((Usage & D3DUSAGE_RENDERTARGET) && (Pool != D3DPOOL_DEFAULT || !m_driver->IsRenderable(Format)))
    return D3DERR_INVALIDCALL;
  if ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // Automatic mip generation is not offered: CheckDeviceFormat says so.
  if (Usage & D3DUSAGE_AUTOGENMIPMAP) return D3DERR_INVALIDCALL;
  // The limit holds for each side separately: with a maximum of 8192, 8192x16 passes and 8193x16
  // fails.
  const UINT maxSize = static_cast<UINT>(m_driver->MaxTextureSize());
  if (Width > maxSize || Height > maxSize) return D3DERR_INVALIDCALL;
  const UINT full = FullMipCount(Width, Height);
  // Zero asks for the whole chain down to 1x1. For 256x64 that is nine levels (256, 128, ... 1),
  // so 0 becomes 9 and a request for 10 is refused below.
  if (Levels == 0) Levels = full;
  if (Levels > full) return D3DERR_INVALIDCALL;
  // Made current only after the argument checks, so a refused call leaves the thread's GL context
  // alone.
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  Texture* texture = nullptr;
  const HRESULT hr = Texture::Create(this, Width, Height, Levels, Usage, Format, Pool, &texture);
  if (FAILED(hr)) return hr;
  *ppTexture = texture;
  return D3D_OK;
}

STDMETHODIMP Device::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                         IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*) {
  // The out pointer is cleared even though the call fails, so a caller that ignores the result
  // finds null and not an old value.
  if (ppVolumeTexture) *ppVolumeTexture = nullptr;
  return D3DERR_NOTAVAILABLE;
}

STDMETHODIMP Device::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9** ppCubeTexture,
                                       HANDLE*) {
  if (ppCubeTexture) *ppCubeTexture = nullptr;
  return D3DERR_NOTAVAILABLE;
}

STDMETHODIMP Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                        IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) {
  if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
  *ppVertexBuffer = nullptr;
  if (pSharedHandle || Length == 0) return D3DERR_INVALIDCALL;
  // Buffers take three pools; D3DPOOL_SCRATCH, which textures and plain surfaces accept, is
  // refused here and for index buffers.
  if (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  VertexBuffer* buffer = nullptr;
  // FVF and the remaining usage bits go to Create as they came; this method tests only the dynamic
  // and managed pair.
  const HRESULT hr = VertexBuffer::Create(this, Length, Usage, FVF, Pool, &buffer);
  if (FAILED(hr)) return hr;
  *ppVertexBuffer = buffer;
  return D3D_OK;
}

STDMETHODIMP Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                       IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) {
  if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
  *ppIndexBuffer = nullptr;
  if (pSharedHandle || Length == 0) return D3DERR_INVALIDCALL;
  // An index is 16 or 32 bits wide, and no other format describes an index buffer.
  if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  if (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  IndexBuffer* buffer = nullptr;
  const HRESULT hr = IndexBuffer::Create(this, Length, Usage, Format, Pool, &buffer);
  if (FAILED(hr)) return hr;
  *ppIndexBuffer = buffer;
  return D3D_OK;
}

HRESULT Device::CreateRenderbufferSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, bool lockable,
                                          IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  const bool depth = usage == D3DUSAGE_DEPTHSTENCIL;
  const FormatInfo* info = FindFormat(format);
  if (!info || info->kind != (depth ? FormatKind::Depth : FormatKind::Colour) ||
      !(depth ? m_driver->IsDepthRenderable(format) : m_driver->IsRenderable(format)))
    return D3DERR_INVALIDCALL;
  const UINT maxSize = static_cast<UINT>(m_driver->MaxRenderbufferSize());
  if (width > maxSize || height > maxSize) return D3DERR_INVALIDCALL;
  const int samples = GLSamplesOf(*m_driver, format, multiSample, quality);
  // A multisampled render target is never lockable.
  if (samples < 0 || (lockable && samples > 0)) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  RenderbufferSurface* surface = nullptr;
  const HRESULT hr = RenderbufferSurface::Create(
      this, SurfaceDesc(width, height, format, usage, D3DPOOL_DEFAULT, multiSample, quality), samples, lockable,
      &surface);
  if (FAILED(hr)) return hr;
  *out = surface;
  return D3D_OK;
}

STDMETHODIMP Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                        DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                        HANDLE* pSharedHandle) {
  if (pSharedHandle) {
    if (ppSurface) *ppSurface = nullptr;
    return D3DERR_INVALIDCALL;
  }
  return CreateRenderbufferSurface(Width, Height, Format, D3DUSAGE_RENDERTARGET, MultiSample, MultisampleQuality,
                                   Lockable != FALSE, ppSurface);
}

STDMETHODIMP Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                               BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  if (pSharedHandle) {
    if (ppSurface) *ppSurface = nullptr;
    return D3DERR_INVALIDCALL;
  }
  const HRESULT hr = CreateRenderbufferSurface(Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, MultiSample,
                                               MultisampleQuality, false, ppSurface);
  if (SUCCEEDED(hr)) static_cast<RenderbufferSurface*>(*ppSurface)->SetDiscard(Discard != FALSE);
  return hr;
}

STDMETHODIMP Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                 IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  if (!ppSurface) return D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  if (pSharedHandle || Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
  if (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_SYSTEMMEM && Pool != D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(Format);
  if (!info || info->kind == FormatKind::Depth) return D3DERR_INVALIDCALL;
  *ppSurface = new PlainSurface(this, SurfaceDesc(Width, Height, Format, 0, Pool, D3DMULTISAMPLE_NONE, 0), *info);
  return D3D_OK;
}

}  // namespace prism::d3d9
