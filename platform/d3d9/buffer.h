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

// Writes size bytes of data at offset into the GL buffer bound to target at
// once, without waiting for the draws still reading the buffer: for bytes none
// of them reads.
void WriteUnread(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);

// Storage and locking rules shared by both buffer kinds.
//
// A dynamic buffer keeps several copies of its contents ("slices") in one GL
// buffer. A discard moves on to the next slice, so the bytes written after it
// go into storage that no draw has read: they are written without waiting for
// the draws still reading the previous slice, and without new GL storage for
// every discard. The storage is renewed only when the slices run out.
class BufferStore {
 public:
  bool Init(Device* device, UINT size, GLenum target, DWORD usage);
  void Release(Device* device);
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  // Brings bytes begin .. end - 1 of the GL storage up to date with the copy,
  // for a draw about to read them; the device's context is current. A new
  // slice starts at a multiple of alignment.
  void Upload(UINT begin, UINT end, UINT alignment = 1) {
    // The common case of a draw: nothing stale, and bytes already read since the slice began.
    if (!m_orphan && m_staleBegin >= m_staleEnd && m_readBegin < m_readEnd && begin >= m_readBegin &&
        (end < Size() ? end : Size()) <= m_readEnd)
      return;
    UploadStale(begin, end, alignment);
  }
  GLuint Name() const { return m_name; }
  // Where the current contents start in the GL buffer.
  size_t SliceOffset() const { return m_sliceOffset; }
  UINT Size() const { return static_cast<UINT>(m_bytes.size()); }
  unsigned long long BytesUploaded() const { return m_bytesUploaded; }  // since creation

 private:
  void UploadStale(UINT begin, UINT end, UINT alignment);
  void NoteRead(UINT begin, UINT end);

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
  UINT m_slices = 1;
  size_t m_sliceOffset = 0;
  // The bytes of the current slice handed to draws since it became current,
  // as one range: only bytes outside it are written without synchronising.
  UINT m_readBegin = 0, m_readEnd = 0;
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
  // The GL buffer with bytes begin .. end - 1 up to date, for a draw, and
  // where in it the contents start (a multiple of alignment when they move).
  GLuint GLNameForDraw(UINT begin, UINT end, size_t* offset, UINT alignment) {
    m_store.Upload(begin, end, alignment);
    if (offset) *offset = m_store.SliceOffset();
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
