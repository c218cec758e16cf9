// The recording fake device of the text tests.
#include "fake_text_device.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace textfake {

// Answers the text code's device calls from plain memory and records them in order. Created
// textures, vertex buffers and state blocks write into their device's single log, so the order of
// calls across objects can be checked. Result fields set by the test make creation or locking
// fail, and a draw copies the vertices bound at that moment. Releasing an object only lowers its
// count; the memory is freed with the device, so tests can still inspect released objects. The
// text forms of the calls serve for readable comparison.
std::string Describe(const Call& call) {
  std::ostringstream out;
  out << call.name << "(" << call.a << "," << call.b << "," << call.c << "," << call.d << "," << call.e << ","
      << call.f << "," << call.p << ")";
  return out.str();
}

std::string Describe(const std::vector<Call>& calls) {
  std::string out;
  // One call per line, so a differing call stands out when two logs are compared as text.
  for (const Call& call : calls) out += Describe(call) + "\n";
  return out;
}

// The memory is sized by pitch, not width, so row padding is included. The 0xCD fill makes texels
// that were never written recognizable.
Texture::Texture(Device* device, UINT w, UINT h, INT pitchBytes)
    : width(w), height(h), pitch(pitchBytes), memory(static_cast<size_t>(h) * pitchBytes, 0xCD), m_device(device) {}

HRESULT Texture::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG Texture::Release() {
  m_device->Log({"Texture::Release", 0, 0, 0, 0, 0, 0, this});
  // Does not delete at zero: the device's destructor frees the texture, and a test can read the
  // final count until then.
  return --refCount;
}

HRESULT Texture::GetDevice(IDirect3DDevice9** ppDevice) {
  *ppDevice = m_device;
  // By COM convention the caller receives a reference of its own and must release it, or the
  // device count stays too high.
  m_device->AddRef();
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // Records only whether a rectangle was passed, as 1 or 0, not its coordinates.
  m_device->Log({"Texture::LockRect", level, flags, rect ? 1u : 0u, 0, 0, 0, this});
  // Counted before the scripted result is checked, so a failed lock raises locks with no matching
  // unlock.
  ++locks;
  if (FAILED(lockResult)) return lockResult;
  locked->pBits = memory.data();
  locked->Pitch = pitch;
  return S_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  m_device->Log({"Texture::UnlockRect", level, 0, 0, 0, 0, 0, this});
  ++unlocks;
  return S_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length) : memory(length, 0), m_device(device) {}

HRESULT VertexBuffer::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG VertexBuffer::Release() {
  m_device->Log({"VertexBuffer::Release", 0, 0, 0, 0, 0, 0, this});
  // As with textures, zero deletes nothing and the device keeps ownership.
  return --refCount;
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** ppDevice) {
  *ppDevice = m_device;
  m_device->AddRef();
  return S_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  m_device->Log({"VertexBuffer::Lock", offset, size, flags, 0, 0, 0, this});
  // Read from the device at each lock, so a test can make an existing buffer start failing. On
  // failure neither the locked flag nor the caller's pointer changes.
  if (FAILED(m_device->bufferLockResult)) return m_device->bufferLockResult;
  // Discard hands out fresh contents: stale vertices must never be drawn.
  if (flags & D3DLOCK_DISCARD) std::memset(memory.data(), 0xEE, memory.size());
  // DrawPrimitive reads this flag and copies no vertices while it is set.
  locked = true;
  *data = memory.data() + offset;
  return S_OK;
}

HRESULT VertexBuffer::Unlock() {
  m_device->Log({"VertexBuffer::Unlock", 0, 0, 0, 0, 0, 0, this});
  locked = false;
  return S_OK;
}

HRESULT StateBlock::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG StateBlock::Release() {
  // The id is logged beside the pointer, so a test can tell blocks apart by creation order.
  m_device->Log({"StateBlock::Release", static_cast<DWORD>(id), 0, 0, 0, 0, 0, this});
  return --refCount;
}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** ppDevice) {
  *ppDevice = m_device;
  m_device->AddRef();
  return S_OK;
}

HRESULT StateBlock::Capture() {
  // No state is saved here or restored by Apply; tests judge the pairing of the two by their log
  // entries.
  m_device->Log({"StateBlock::Capture", static_cast<DWORD>(id), 0, 0, 0, 0, 0, this});
  return S_OK;
}

HRESULT StateBlock::Apply() {
  m_device->Log({"StateBlock::Apply", static_cast<DWORD>(id), 0, 0, 0, 0, 0, this});
  return S_OK;
}

Device::Device() {
  // Default limits, which a test can overwrite before the text code asks for the caps.
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 4096;
}

Device::~Device() {
  // Deletes whatever the reference counts say, so no pointer to these objects may be used after
  // the device is gone.
  for (Texture* t : textures) delete t;
  for (VertexBuffer* b : buffers) delete b;
  for (StateBlock* s : blocks) delete s;
}

std::vector<Call> Device::CallsNamed(std::initializer_list<const char*> names) const {
  std::vector<Call> out;
  // Walks the log on the outside, so the result keeps call order whatever the order of the names.
  for (const Call& call : calls) {
    for (const char* name : names) {
      if (call.name == name) out.push_back(call);
    }
  }
  return out;
}

HRESULT Device::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps) {
  Log({"GetDeviceCaps"});
  *pCaps = caps;
  return S_OK;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE*) {
  Log({"CreateTexture", Width, Height, Levels, Usage, static_cast<DWORD>(Format), static_cast<DWORD>(Pool)});
  *ppTexture = nullptr;
  // The call is already logged and the output already null here, so a failed creation is visible
  // and leaves no stale pointer.
  if (FAILED(createTextureResult)) return createTextureResult;
  // Two bytes per texel plus the test's padding: width 256 with padding 16 gives a pitch of 528,
  // which exposes code that assumes width * 2.
  auto* texture = new Texture(this, Width, Height, static_cast<INT>(Width * 2) + texturePitchPadding);
  // Copied once at creation. Changing the device's value later affects new textures only; an
  // existing one is changed through its own lockResult.
  texture->lockResult = textureLockResult;
  textures.push_back(texture);
  *ppTexture = texture;
  return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
  Log({"CreateVertexBuffer", Length, Usage, FVF, static_cast<DWORD>(Pool)});
  *ppVertexBuffer = nullptr;
  // Same order as for textures: log, null the output, then fail if scripted.
  if (FAILED(createVertexBufferResult)) return createVertexBufferResult;
  auto* buffer = new VertexBuffer(this, Length);
  buffers.push_back(buffer);
  *ppVertexBuffer = buffer;
  return S_OK;
}

HRESULT Device::BeginStateBlock() {
  Log({"BeginStateBlock"});
  return S_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** ppSB) {
  Log({"EndStateBlock"});
  // The id is taken when recording ends, so blocks are numbered by their EndStateBlock calls.
  auto* block = new StateBlock(this, m_nextBlockId++);
  blocks.push_back(block);
  *ppSB = block;
  return S_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  // Binding takes no reference, so the counts show only the explicit AddRef and Release calls.
  Log({"SetTexture", Stage, 0, 0, 0, 0, 0, pTexture});
  return S_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  Log({"SetRenderState", static_cast<DWORD>(State), Value});
  return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  Log({"SetTextureStageState", Stage, static_cast<DWORD>(Type), Value});
  return S_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  Log({"SetSamplerState", Sampler, static_cast<DWORD>(Type), Value});
  return S_OK;
}

HRESULT Device::SetFVF(DWORD FVF) {
  Log({"SetFVF", FVF});
  return S_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* pShader) {
  Log({"SetPixelShader", 0, 0, 0, 0, 0, 0, pShader});
  return S_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                UINT Stride) {
  Log({"SetStreamSource", StreamNumber, OffsetInBytes, Stride, 0, 0, 0, pStreamData});
  if (StreamNumber == 0) {
    stream0 = nullptr;
    // Finds the buffer by address among those made here, which avoids a downcast. Null or a
    // foreign buffer leaves stream0 null.
    for (VertexBuffer* b : buffers)
      if (b == pStreamData) stream0 = b;
  }
  return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport) {
  Log({"GetViewport"});
  *pViewport = viewport;
  return S_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  Log({"DrawPrimitive", static_cast<DWORD>(PrimitiveType), StartVertex, PrimitiveCount});
  Draw draw{PrimitiveType, StartVertex, PrimitiveCount, {}};
  // Vertices are only valid in an unlocked buffer.
  if (stream0 && !stream0->locked) {
    // Three vertices per primitive, as in a triangle list, capped by what the buffer holds: 2
    // triangles ask for 6, but a buffer with room for 4 yields 4.
    const size_t count = std::min<size_t>(PrimitiveCount * 3, stream0->memory.size() / sizeof(GlyphVertex));
    draw.vertices.resize(count);
    // A copy is needed because a later discard lock overwrites the buffer.
    std::memcpy(draw.vertices.data(), stream0->memory.data(), count * sizeof(GlyphVertex));
  }
  // Recorded even without a usable buffer; the empty vertex list then shows that nothing valid was
  // bound.
  draws.push_back(std::move(draw));
  return S_OK;
}

}  // namespace textfake
