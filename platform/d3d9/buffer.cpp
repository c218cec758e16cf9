// Vertex and index buffers: Lock returns the memory copy; Unlock marks the
// range written as stale, and a draw uploads the part of it that it reads,
// into fresh GL storage after D3DLOCK_DISCARD.
#include "d3d9/buffer.h"

#include <algorithm>

#include "d3d9/device.h"

namespace prism::d3d9 {

bool BufferStore::Init(Device* device, UINT size, GLenum target, DWORD usage) {
  m_bytes.assign(size, 0);
  m_target = target;
  m_usage = usage;
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenBuffers(1, &m_name);
  // Element buffers bind to the VAO; use the copy-write target so no VAO of
  // the pipeline is touched.
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  glBufferData(GL_COPY_WRITE_BUFFER, size, m_bytes.data(), (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  device->GetPipeline().ForgetGLState();
  return glGetError() == GL_NO_ERROR;
}

void BufferStore::Release(Device* device) {
  if (m_name && device->MakeCurrent()) {
    glDeleteBuffers(1, &m_name);
    device->GetPipeline().ForgetGLState();
  }
  m_name = 0;
}

HRESULT BufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const UINT total = Size();
  if (offset > total || (size && size > total - offset)) return D3DERR_INVALIDCALL;
  if (size == 0) size = total - offset;  // 0 locks the rest of the buffer
  *data = m_bytes.data() + offset;
  if (flags & D3DLOCK_READONLY) {
    ++m_locks;
    return D3D_OK;
  }
  if ((flags & D3DLOCK_DISCARD) && (m_usage & D3DUSAGE_DYNAMIC)) m_discard = true;
  if (m_locks == 0 || m_dirtyEnd == m_dirtyBegin) {
    m_dirtyBegin = offset;
    m_dirtyEnd = offset + size;
  } else {
    m_dirtyBegin = std::min(m_dirtyBegin, offset);
    m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
  }
  ++m_locks;
  return D3D_OK;
}

HRESULT BufferStore::Unlock() {
  if (m_locks == 0) return D3DERR_INVALIDCALL;
  if (--m_locks > 0) return D3D_OK;
  if (m_discard) {
    m_orphan = true;
    m_staleBegin = 0;
    m_staleEnd = Size();
  } else if (m_dirtyEnd > m_dirtyBegin) {
    if (m_staleEnd > m_staleBegin) {
      m_staleBegin = std::min(m_staleBegin, m_dirtyBegin);
      m_staleEnd = std::max(m_staleEnd, m_dirtyEnd);
    } else {
      m_staleBegin = m_dirtyBegin;
      m_staleEnd = m_dirtyEnd;
    }
  }
  m_dirtyBegin = m_dirtyEnd = 0;
  m_discard = false;
  return D3D_OK;
}

void BufferStore::Upload(UINT begin, UINT end) {
  begin = std::max(begin, m_staleBegin);
  end = std::min(end, m_staleEnd);
  if (!m_orphan && begin >= end) return;
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  if (m_orphan) {
    // Fresh storage, so a draw still reading the old contents never waits.
    glBufferData(GL_COPY_WRITE_BUFFER, Size(), nullptr, GL_DYNAMIC_DRAW);
    m_orphan = false;
  }
  if (begin < end) {
    // The stale bytes stay one range: a read from inside it uploads through
    // to its end.
    if (begin > m_staleBegin) {
      end = m_staleEnd;
      m_staleEnd = begin;
    } else {
      m_staleBegin = end;
    }
    if (m_staleBegin >= m_staleEnd) m_staleBegin = m_staleEnd = 0;
    glBufferSubData(GL_COPY_WRITE_BUFFER, begin, end - begin, m_bytes.data() + begin);
    m_bytesUploaded += end - begin;
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  CheckGL("buffer upload");
}

template <class Interface, class Desc, D3DRESOURCETYPE kType>
void BufferResource<Interface, Desc, kType>::Register(Device* device) {
  if (m_desc.Pool == D3DPOOL_DEFAULT) {
    device->AddDefaultPoolResource();
    m_registered = true;
  }
}

template <class Interface, class Desc, D3DRESOURCETYPE kType>
BufferResource<Interface, Desc, kType>::~BufferResource() {
  Device* device = DeviceOf(this->ParentDevice());
  device->GetPipeline().ForgetObject(static_cast<Interface*>(this));
  m_store.Release(device);
  if (m_registered) device->RemoveDefaultPoolResource();
}

template <class Interface, class Desc, D3DRESOURCETYPE kType>
STDMETHODIMP BufferResource<Interface, Desc, kType>::Unlock() {
  return m_store.Unlock();
}

template class BufferResource<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC, D3DRTYPE_VERTEXBUFFER>;
template class BufferResource<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC, D3DRTYPE_INDEXBUFFER>;

HRESULT VertexBuffer::Create(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out) {
  *out = nullptr;
  const D3DVERTEXBUFFER_DESC desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  return Finish(new VertexBuffer(device, desc), device, GL_ARRAY_BUFFER, out);
}

HRESULT IndexBuffer::Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IndexBuffer** out) {
  *out = nullptr;
  const D3DINDEXBUFFER_DESC desc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  return Finish(new IndexBuffer(device, desc), device, GL_ELEMENT_ARRAY_BUFFER, out);
}

}  // namespace prism::d3d9
