// Vertex and index buffers: Lock returns the memory copy; Unlock marks the
// range written as stale, and a draw uploads the part of it that it reads,
// into fresh GL storage after D3DLOCK_DISCARD.
#include "d3d9/buffer.h"

#include <algorithm>
#include <cstring>

#include "d3d9/device.h"

namespace prism::d3d9 {

namespace {

// GL storage a dynamic buffer may spend on its slices, and their most.
constexpr UINT kDynamicSliceBytes = 1u << 20;
constexpr UINT kMaxSlices = 16;

UINT SliceCount(UINT size, DWORD usage) {
  if (!(usage & D3DUSAGE_DYNAMIC) || size == 0) return 1;
  return std::clamp<UINT>(kDynamicSliceBytes / size, 1, kMaxSlices);
}

}  // namespace

void WriteUnread(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  void* at = glMapBufferRange(target, offset, size,
                              GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (!at) {
    glBufferSubData(target, offset, size, data);
    return;
  }
  std::memcpy(at, data, size_t(size));
  glUnmapBuffer(target);
}

bool BufferStore::Init(Device* device, UINT size, GLenum target, DWORD usage) {
  m_bytes.assign(size, 0);
  m_target = target;
  m_usage = usage;
  m_slices = SliceCount(size, usage);
  m_sliceOffset = 0;
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenBuffers(1, &m_name);
  // Element buffers bind to the VAO; use the copy-write target so no VAO of
  // the pipeline is touched.
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  if (m_slices == 1) {
    // Storage only: the zeros are stale until a draw reads them, by when the
    // program has usually written its data over them.
    glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    m_staleBegin = 0;
    m_staleEnd = size;
  } else {
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size) * m_slices, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, size, m_bytes.data());
  }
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

void BufferStore::UploadStale(UINT readBegin, UINT readEnd, UINT alignment) {
  readEnd = std::min(readEnd, Size());
  UINT begin = std::max(readBegin, m_staleBegin);
  UINT end = std::min(readEnd, m_staleEnd);
  if (!m_orphan && begin >= end) {
    NoteRead(readBegin, readEnd);
    return;
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  if (m_orphan) {
    // The next slice, at a multiple of the draw's alignment (its vertex
    // stride, so that draws can reach it by vertex number); past the last,
    // fresh storage. Either way a draw still reading the old contents never waits.
    const size_t capacity = size_t(Size()) * m_slices;
    size_t next = m_sliceOffset + Size();
    if (alignment > 1) next = (next + alignment - 1) / alignment * alignment;
    if (m_slices == 1 || next + Size() > capacity) {
      next = 0;
      glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    m_sliceOffset = next;
    m_orphan = false;
    m_readBegin = m_readEnd = 0;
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
    const GLintptr at = GLintptr(m_sliceOffset) + begin;
    const GLsizeiptr size = end - begin;
    // Bytes no draw has read since the slice became current are written at
    // once; the others wait for the draws reading them.
    if (end <= m_readBegin || begin >= m_readEnd)
      WriteUnread(GL_COPY_WRITE_BUFFER, at, size, m_bytes.data() + begin);
    else
      glBufferSubData(GL_COPY_WRITE_BUFFER, at, size, m_bytes.data() + begin);
    m_bytesUploaded += end - begin;
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  NoteRead(readBegin, readEnd);
  CheckGL("buffer upload");
}

void BufferStore::NoteRead(UINT begin, UINT end) {
  if (begin >= end) return;
  if (m_readBegin >= m_readEnd) {
    m_readBegin = begin;
    m_readEnd = end;
  } else {
    m_readBegin = std::min(m_readBegin, begin);
    m_readEnd = std::max(m_readEnd, end);
  }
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
