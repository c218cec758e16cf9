// ID3DXBuffer: a block of bytes owned by a COM object with exact reference counts.
#include "buffer.h"

#include <new>
#include <vector>

namespace prism::d3dx9 {
namespace {

class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(size_t size) : m_bytes(size) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObj) override {
    if (!ppvObj) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3DXBuffer) {
      *ppvObj = static_cast<ID3DXBuffer*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP_(LPVOID) GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  STDMETHODIMP_(DWORD) GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

  unsigned char* Bytes() { return m_bytes.data(); }

 private:
  ~Buffer() override = default;

  ULONG m_refs = 1;
  std::vector<unsigned char> m_bytes;
};

}  // namespace

ID3DXBuffer* MakeBuffer(const void* data, size_t size) {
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
