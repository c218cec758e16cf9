// Surfaces of their own on a GL renderbuffer: render targets made by
// CreateRenderTarget (lockable or not, multisampled where the driver offers
// it) and depth-stencil surfaces made by CreateDepthStencilSurface. Both are
// default-pool resources.
#pragma once

#include <vector>

#include "d3d9/surface.h"

namespace prism::d3d9 {

class RenderbufferSurface final : public DeviceChild<SurfaceBase> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  // Validated arguments; `samples` is the GL sample count (0: single-sampled).
  static HRESULT Create(Device* device, const D3DSURFACE_DESC& desc, int samples, bool lockable,
                        RenderbufferSurface** out);

  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)() override;
  GLImage Image() const override { return {GL_RENDERBUFFER, m_renderbuffer, 0}; }
  // Discard: the depth-stencil contents are undefined after each Present or
  // change of depth-stencil surface (kept as they are here).
  bool Discard() const { return m_discard; }
  void SetDiscard(bool discard) { m_discard = discard; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override { return ParentDevice(); }

 private:
  RenderbufferSurface(Device* device, const D3DSURFACE_DESC& desc, bool lockable);
  ~RenderbufferSurface() override;

  GLuint m_renderbuffer = 0;
  bool m_lockable;
  bool m_discard = false;
  bool m_locked = false;
  DWORD m_lockFlags = 0;
  std::vector<uint8_t> m_lockCopy;
};

}  // namespace prism::d3d9
