// IDirect3DVertexBuffer9 and IDirect3DIndexBuffer9: a GL buffer and a copy of
// its contents in memory; Lock hands out the copy, Unlock uploads what changed.
#pragma once

#include <vector>

#include "d3d9/com_object.h"
#include "d3d9/gl_driver.h"
#include "d3d9/resource_base.h"

namespace prism::d3d9 {

class Device;

// Storage and locking rules shared by both buffer kinds.
class BufferStore {
 public:
  bool Init(Device* device, UINT size, GLenum target, DWORD usage);
  void Release(Device* device);
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock(Device* device);
  GLuint Name() const { return m_name; }
  UINT Size() const { return static_cast<UINT>(m_bytes.size()); }

 private:
  std::vector<uint8_t> m_bytes;
  GLuint m_name = 0;
  GLenum m_target = 0;
  DWORD m_usage = 0;
  int m_locks = 0;
  UINT m_dirtyBegin = 0, m_dirtyEnd = 0;
  bool m_discard = false;
};

class VertexBuffer final : public DeviceChild<ResourceMethods<IDirect3DVertexBuffer9>> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  static HRESULT Create(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out);
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_VERTEXBUFFER; }
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  STDMETHOD(Unlock)() override;
  STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC* pDesc) override;
  GLuint GLName() const { return m_store.Name(); }

 protected:
  IDirect3DDevice9* OwnerDevice() const override { return ParentDevice(); }

 private:
  VertexBuffer(Device* device, const D3DVERTEXBUFFER_DESC& desc);
  ~VertexBuffer() override;
  D3DVERTEXBUFFER_DESC m_desc;
  BufferStore m_store;
  bool m_registered = false;  // counted among the device's default-pool resources
};

class IndexBuffer final : public DeviceChild<ResourceMethods<IDirect3DIndexBuffer9>> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  static HRESULT Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IndexBuffer** out);
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_INDEXBUFFER; }
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  STDMETHOD(Unlock)() override;
  STDMETHOD(GetDesc)(D3DINDEXBUFFER_DESC* pDesc) override;
  GLuint GLName() const { return m_store.Name(); }
  D3DFORMAT Format() const { return m_desc.Format; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override { return ParentDevice(); }

 private:
  IndexBuffer(Device* device, const D3DINDEXBUFFER_DESC& desc);
  ~IndexBuffer() override;
  D3DINDEXBUFFER_DESC m_desc;
  BufferStore m_store;
  bool m_registered = false;  // counted among the device's default-pool resources
};

}  // namespace prism::d3d9
