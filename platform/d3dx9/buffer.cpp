// ID3DXBuffer: a block of bytes owned by a COM object with exact reference counts.
#include "buffer.h"

#include "d3d9/com_object.h"

#include <new>
#include <cstring>
#include <vector>

namespace prism::d3dx9 {
namespace {

// Keeps the bytes in a vector inside a COM object, so the pointer handed out stays good until the
// last Release. MakeBuffer constructs it for both MakeTextBuffer and D3DXCreateBuffer, which see a
// failure as a null result.
class Buffer final : public d3d9::ComObject<ID3DXBuffer> {
 public:
  explicit Buffer(size_t size) : m_bytes(size) {}

  STDMETHODIMP_(LPVOID) GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  STDMETHODIMP_(DWORD) GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

  unsigned char* Bytes() { return m_bytes.data(); }

 private:
  bool HasInterface(REFIID riid) const override { return riid == IID_ID3DXBuffer; }

  std::vector<unsigned char> m_bytes;
};

}  // namespace

ID3DXBuffer* MakeBuffer(const void* data, size_t size) {
  // The size is reported as a DWORD, so GetBufferSize would cut off a larger one.
  if (size > 0xFFFFFFFFu) return nullptr;
  Buffer* buffer = nullptr;
  try {
    buffer = new Buffer(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (data && size) std::memcpy(buffer->Bytes(), data, size);
  return buffer;
}

ID3DXBuffer* MakeTextBuffer(std::string_view text) {
  // The vector starts zeroed, so the extra byte is already the terminator: "abc" gives 4 bytes, of
  // which 3 are copied.
  ID3DXBuffer* buffer = MakeBuffer(nullptr, text.size() + 1);
  if (buffer) std::memcpy(buffer->GetBufferPointer(), text.data(), text.size());
  return buffer;
}

}  // namespace prism::d3dx9

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  *ppBuffer = nullptr;
  ID3DXBuffer* buffer = prism::d3dx9::MakeBuffer(nullptr, NumBytes);
  if (!buffer) return E_OUTOFMEMORY;
  *ppBuffer = buffer;
  return S_OK;
}
