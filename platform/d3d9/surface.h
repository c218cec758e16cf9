// IDirect3DSurface9 in its forms: the device's back buffer and automatic
// depth-stencil surface (counts go to the device), an offscreen plain surface
// in memory (its own object), a texture level (counts go to the texture), and
// render targets and depth-stencil surfaces of their own (renderbuffer_surface.h).
#pragma once

#include <vector>

#include "d3d9/com_object.h"
#include "d3d9/framebuffer_cache.h"
#include "d3d9/resource_base.h"

namespace prism::d3d9 {

class Device;
class Texture;
struct FormatInfo;

// The part every surface shares: its description and the published defaults.
class SurfaceBase : public ResourceMethods<IDirect3DSurface9> {
 public:
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_SURFACE; }
  STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
  STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override;
  STDMETHOD(GetDC)(HDC* phdc) override;
  STDMETHOD(ReleaseDC)(HDC hdc) override;

  const D3DSURFACE_DESC& Desc() const { return m_desc; }
  // The GL image holding the pixels; none for surfaces held in memory only.
  virtual GLImage Image() const { return {}; }
  // The pixels in memory, rows PitchOf(format, width) apart, where the surface
  // keeps them (system-memory and lockable surfaces); null where GL alone does.
  virtual uint8_t* Memory() { return nullptr; }
  // The memory was written outside a lock: GL's copy, if any, takes it.
  virtual void MemoryChanged() {}
  // The device's back buffer (not counted among default-pool resources).
  virtual bool IsBackBuffer() const { return false; }
  bool IsRenderTarget() const { return (m_desc.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool IsDepthStencil() const { return (m_desc.Usage & D3DUSAGE_DEPTHSTENCIL) != 0; }

 protected:
  SurfaceBase() : m_desc{} {}
  explicit SurfaceBase(const D3DSURFACE_DESC& desc) : m_desc(desc) {}
  virtual IUnknown* Container() const { return OwnerDevice(); }
  D3DSURFACE_DESC m_desc;
};

// The surface behind an interface pointer, when `device` made it; null for
// any other object.
SurfaceBase* OwnSurface(IDirect3DSurface9* surface, IDirect3DDevice9* device);

// Points a lock at the rectangle of a level held in memory; false when the
// rectangle lies outside the level or cuts through compressed blocks.
bool LockInMemory(const FormatInfo& info, UINT width, UINT height, std::vector<uint8_t>& bytes, const RECT* rect,
                  D3DLOCKED_RECT* locked);

// The device's own surfaces: the back buffer, or the automatic depth-stencil
// surface. References the application takes are references on the device.
class ImplicitSurface final : public SurfaceBase {
 public:
  ImplicitSurface(Device* device, const D3DSURFACE_DESC& desc);
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)() override;

  GLImage Image() const override;
  bool IsBackBuffer() const override { return IsRenderTarget(); }

  // References the application holds (Reset refuses while any exist).
  ULONG ExternalRefs() const { return m_refs.External(); }
  void SetDesc(const D3DSURFACE_DESC& desc) { m_desc = desc; }
  void Destroy() { delete this; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override;

 private:
  ~ImplicitSurface() override = default;
  Device* m_device;
  DeviceOwnedRefs m_refs;
  std::vector<uint8_t> m_lockCopy;
  bool m_locked = false;
  DWORD m_lockFlags = 0;
};

class PlainSurface final : public DeviceChild<SurfaceBase> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  PlainSurface(Device* device, const D3DSURFACE_DESC& desc, const FormatInfo& info);
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)() override;

  uint8_t* Bits() { return m_bytes.data(); }
  uint8_t* Memory() override { return m_bytes.data(); }
  UINT Pitch() const;
  const FormatInfo& Info() const { return m_info; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override { return ParentDevice(); }

 private:
  ~PlainSurface() override;
  const FormatInfo& m_info;
  std::vector<uint8_t> m_bytes;
  bool m_locked = false;
};

class TextureLevelSurface final : public SurfaceBase {
 public:
  TextureLevelSurface(Texture* texture, UINT level, const D3DSURFACE_DESC& desc);
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)() override;
  GLImage Image() const override;
  uint8_t* Memory() override;
  void MemoryChanged() override;
  void Destroy();

 protected:
  IDirect3DDevice9* OwnerDevice() const override;
  IUnknown* Container() const override;

 private:
  ~TextureLevelSurface() override = default;
  Texture* m_texture;
  UINT m_level;
};

}  // namespace prism::d3d9
