// The IDirect3DResource9 methods every resource shares: GetDevice, private
// data, priority and PreLoad. The concrete class says who its device is.
#pragma once

#include <d3d9.h>

#include <cstring>
#include <vector>

namespace prism::d3d9 {

// Keeps what an application attaches to a resource: private data tagged by GUID, and a priority
// number. Each GUID has at most one entry, because SetPrivateData removes the old one through
// FreePrivateData before it appends the new one. An entry holds either copied bytes or a counted
// COM object, whose reference is dropped on replacement, removal or destruction. GetDevice asks
// the derived class for its device through OwnerDevice, which hands back an uncounted pointer, and
// adds the caller's reference itself.
template <class Interface>
class ResourceMethods : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = OwnerDevice();
    if (*ppDevice) (*ppDevice)->AddRef();
    return *ppDevice ? D3D_OK : D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData,
                                           DWORD Flags) override {
    if (!pData && SizeOfData) return D3DERR_INVALIDCALL;
    FreePrivateData(refguid);
    Entry entry{refguid, {}, nullptr};
    if (Flags & D3DSPD_IUNKNOWN) {
      if (SizeOfData != sizeof(IUnknown*)) return D3DERR_INVALIDCALL;
      // With D3DSPD_IUNKNOWN, pData is the interface pointer itself, not the address of one, so it
      // is stored and counted rather than copied from.
      entry.object = static_cast<IUnknown*>(const_cast<void*>(pData));
      if (entry.object) entry.object->AddRef();
    } else {
      const auto* bytes = static_cast<const unsigned char*>(pData);
      entry.bytes.assign(bytes, bytes + SizeOfData);
    }
    m_privateData.push_back(std::move(entry));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override {
    if (!pSizeOfData) return D3DERR_INVALIDCALL;
    for (Entry& entry : m_privateData) {
      if (entry.guid != refguid) continue;
      const DWORD size = entry.object ? sizeof(IUnknown*) : static_cast<DWORD>(entry.bytes.size());
      if (!pData) {
        *pSizeOfData = size;
        return D3D_OK;
      }
      // A short buffer is left untouched: with 16 bytes stored and *pSizeOfData at 8, the call
      // writes 16 there and returns D3DERR_MOREDATA.
      if (*pSizeOfData < size) {
        *pSizeOfData = size;
        return D3DERR_MOREDATA;
      }
      if (entry.object) {
        // The caller receives its own reference and must release it; the entry keeps the one taken
        // in SetPrivateData.
        entry.object->AddRef();
        std::memcpy(pData, &entry.object, sizeof(IUnknown*));
      } else if (size) {
        std::memcpy(pData, entry.bytes.data(), size);
      }
      *pSizeOfData = size;
      return D3D_OK;
    }
    return D3DERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override {
    for (auto it = m_privateData.begin(); it != m_privateData.end(); ++it) {
      if (it->guid != refguid) continue;
      if (it->object) it->object->Release();
      m_privateData.erase(it);
      return D3D_OK;
    }
    return D3DERR_NOTFOUND;
  }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD PriorityNew) override {
    const DWORD old = m_priority;
    m_priority = PriorityNew;
    return old;
  }
  DWORD STDMETHODCALLTYPE GetPriority() override { return m_priority; }
  void STDMETHODCALLTYPE PreLoad() override {}

 protected:
  virtual IDirect3DDevice9* OwnerDevice() const = 0;
  ~ResourceMethods() override {
    for (Entry& entry : m_privateData)
      if (entry.object) entry.object->Release();
  }

 private:
  struct Entry {
    GUID guid;
    std::vector<unsigned char> bytes;
    IUnknown* object;
  };
  std::vector<Entry> m_privateData;
  DWORD m_priority = 0;
};

}  // namespace prism::d3d9
