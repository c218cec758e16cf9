// Swap chains as objects. The implicit one (swap chain 0) is the device's own
// back buffer and presentation, its counts the device's. Additional swap
// chains (CreateAdditionalSwapChain) present into a window of their own: each
// has its back buffer and front buffer, shown through that window's GL
// surface on the desktop and kept for GetFrontBufferData headless. They are
// windowed, single-sampled and without a depth buffer of their own, default-
// pool objects (Reset waits until they are released) and lost with the device.
#pragma once

#include "d3d9/com_object.h"
#include "d3d9/device.h"
#include "d3d9/surface.h"

namespace prism::d3d9 {

class ImplicitSwapChain final : public IDirect3DSwapChain9 {
 public:
  explicit ImplicitSwapChain(Device* device) : m_device(device) {}
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion, DWORD dwFlags) override;
  STDMETHOD(GetFrontBufferData)(IDirect3DSurface9* pDestSurface) override;
  STDMETHOD(GetBackBuffer)(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
  STDMETHOD(GetRasterStatus)(D3DRASTER_STATUS* pRasterStatus) override;
  STDMETHOD(GetDisplayMode)(D3DDISPLAYMODE* pMode) override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
  STDMETHOD(GetPresentParameters)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  void Destroy() { delete this; }

 private:
  virtual ~ImplicitSwapChain() = default;
  Device* m_device;
  DeviceOwnedRefs m_refs;
};

class AdditionalSwapChain;

// An additional swap chain's back buffer: its counts are the chain's.
class ChainBackBuffer final : public SurfaceBase {
 public:
  ChainBackBuffer(AdditionalSwapChain* chain, const D3DSURFACE_DESC& desc) : SurfaceBase(desc), m_chain(chain) {}
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT*, DWORD) override;
  STDMETHOD(UnlockRect)() override { return D3DERR_INVALIDCALL; }
  GLImage Image() const override;
  void Destroy() { delete this; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override;
  IUnknown* Container() const override;

 private:
  ~ChainBackBuffer() override = default;
  AdditionalSwapChain* m_chain;
};

class AdditionalSwapChain final : public DeviceChild<IDirect3DSwapChain9> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  // `pp` completed by the caller (window, sizes, format).
  static HRESULT Create(Device* device, const D3DPRESENT_PARAMETERS& pp, AdditionalSwapChain** out);

  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion, DWORD dwFlags) override;
  STDMETHOD(GetFrontBufferData)(IDirect3DSurface9* pDestSurface) override;
  STDMETHOD(GetBackBuffer)(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
  STDMETHOD(GetRasterStatus)(D3DRASTER_STATUS* pRasterStatus) override;
  STDMETHOD(GetDisplayMode)(D3DDISPLAYMODE* pMode) override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override { return GetDeviceRef(ppDevice); }
  STDMETHOD(GetPresentParameters)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;

  GLuint Colour() const { return m_colour; }

 private:
  AdditionalSwapChain(Device* device, const D3DPRESENT_PARAMETERS& pp);
  ~AdditionalSwapChain() override;
  Device* OwnDevice() const { return DeviceOf(ParentDevice()); }

  D3DPRESENT_PARAMETERS m_pp;
  GLuint m_colour = 0, m_front = 0;  // renderbuffers: they trade places at Present
  GLuint m_frontFbo = 0;
  bool m_presented = false;
  ChainBackBuffer* m_backBuffer = nullptr;
};

}  // namespace prism::d3d9
