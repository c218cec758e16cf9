// IDirect3DVertexBuffer9 and IDirect3DIndexBuffer9: a GL buffer and a copy of
// its contents in memory; Lock hands out the copy, and what changed reaches GL
// when a draw reads it.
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
  HRESULT Unlock();
  // Brings bytes begin .. end - 1 of the GL storage up to date with the copy,
  // for a draw about to read them; the device's context is current.
  void Upload(UINT begin, UINT end);
  GLuint Name() const { return m_name; }
  UINT Size() const { return static_cast<UINT>(m_bytes.size()); }
  unsigned long long BytesUploaded() const { return m_bytesUploaded; }  // since creation

 private:
  std::vector<uint8_t> m_bytes;
  GLuint m_name = 0;
  GLenum m_target = 0;
  DWORD m_usage = 0;
  int m_locks = 0;
  UINT m_dirtyBegin = 0, m_dirtyEnd = 0;  // written under the open locks
  bool m_discard = false;
  // The bytes of the copy the GL storage lacks, one range; after a discard,
  // fresh GL storage is made at the next upload and all of it is stale.
  UINT m_staleBegin = 0, m_staleEnd = 0;
  bool m_orphan = false;
  unsigned long long m_bytesUploaded = 0;
};

// A buffer resource of either kind: its description, its store and its place
// among the device's default-pool resources. The kinds differ only in their
// interface, description and creation arguments.
template <class Interface, class Desc, D3DRESOURCETYPE kType>
class BufferResource : public DeviceChild<ResourceMethods<Interface>> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return kType; }
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
    return m_store.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  }
  STDMETHOD(Unlock)() override;
  STDMETHOD(GetDesc)(Desc* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
  }
  GLuint GLName() const { return m_store.Name(); }
  unsigned long long BytesUploaded() const { return m_store.BytesUploaded(); }
  // The GL buffer with bytes begin .. end - 1 up to date, for a draw.
  GLuint GLNameForDraw(UINT begin, UINT end) {
    m_store.Upload(begin, end);
    return m_store.Name();
  }

 protected:
  BufferResource(Device* device, const Desc& desc) : DeviceChild<ResourceMethods<Interface>>(device), m_desc(desc) {}
  ~BufferResource() override;
  IDirect3DDevice9* OwnerDevice() const override { return this->ParentDevice(); }
  // Makes the GL storage of a new buffer and hands it out through out; when GL
  // has no room the only reference is dropped instead.
  template <class Kind>
  static HRESULT Finish(Kind* buffer, Device* device, GLenum target, Kind** out) {
    BufferResource* base = buffer;
    if (!base->m_store.Init(device, base->m_desc.Size, target, base->m_desc.Usage)) {
      buffer->Release();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    base->Register(device);
    *out = buffer;
    return D3D_OK;
  }

  Desc m_desc;

 private:
  void Register(Device* device);
  BufferStore m_store;
  bool m_registered = false;  // counted among the device's default-pool resources
};

class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC, D3DRTYPE_VERTEXBUFFER> {
 public:
  static HRESULT Create(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out);

 private:
  using BufferResource::BufferResource;
  ~VertexBuffer() override = default;
};

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC, D3DRTYPE_INDEXBUFFER> {
 public:
  static HRESULT Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IndexBuffer** out);
  D3DFORMAT Format() const { return m_desc.Format; }

 private:
  using BufferResource::BufferResource;
  ~IndexBuffer() override = default;
};

}  // namespace prism::d3d9
