// COM plumbing shared by every object of the layer: exact AddRef/Release
// counts, QueryInterface over the published interface chain, the device
// reference each device child holds, and a small smart pointer.
#pragma once

#include <d3d9.h>

#include <utility>

namespace prism::d3d9 {

// Interfaces answered by QueryInterface for an object implementing I: I and
// its published bases. Objects of other interface families (effects, meshes)
// override ComObject::HasInterface instead.
inline bool InterfaceChainHas(REFIID riid, IDirect3D9*) { return riid == IID_IDirect3D9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DDevice9*) { return riid == IID_IDirect3DDevice9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DResource9*) { return riid == IID_IDirect3DResource9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DBaseTexture9*) {
  return riid == IID_IDirect3DBaseTexture9 || riid == IID_IDirect3DResource9;
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DTexture9*) {
  return riid == IID_IDirect3DTexture9 || InterfaceChainHas(riid, static_cast<IDirect3DBaseTexture9*>(nullptr));
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DSurface9*) {
  return riid == IID_IDirect3DSurface9 || riid == IID_IDirect3DResource9;
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DVertexBuffer9*) {
  return riid == IID_IDirect3DVertexBuffer9 || riid == IID_IDirect3DResource9;
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DIndexBuffer9*) {
  return riid == IID_IDirect3DIndexBuffer9 || riid == IID_IDirect3DResource9;
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DStateBlock9*) { return riid == IID_IDirect3DStateBlock9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DSwapChain9*) { return riid == IID_IDirect3DSwapChain9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DVertexDeclaration9*) {
  return riid == IID_IDirect3DVertexDeclaration9;
}
inline bool InterfaceChainHas(REFIID riid, IDirect3DQuery9*) { return riid == IID_IDirect3DQuery9; }
inline bool InterfaceChainHas(REFIID, const void*) { return false; }

// QueryInterface for objects that count their references elsewhere (on their
// device or container): the interface chain of Interface and IUnknown.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (riid == IID_IUnknown || InterfaceChainHas(riid, static_cast<Interface*>(nullptr))) {
    self->AddRef();
    *ppvObj = self;
    return S_OK;
  }
  return E_NOINTERFACE;
}

// The references the application holds on an object the device owns (its
// back buffer, its automatic depth buffer, its implicit swap chain): each is
// a reference on the device.
class DeviceOwnedRefs {
 public:
  ULONG AddRef(IDirect3DDevice9* device) {
    device->AddRef();
    return ++m_external;
  }
  ULONG Release(IDirect3DDevice9* device) {
    if (m_external == 0) return 0;
    const ULONG left = --m_external;
    device->Release();  // may destroy the device, and the object with it
    return left;
  }
  ULONG External() const { return m_external; }

 private:
  ULONG m_external = 0;
};

// Implements IUnknown for Interface. The object starts with one reference
// (the creator's) and deletes itself when the last one is released.
template <class Interface>
class ComObject : public Interface {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override {
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    if (riid == IID_IUnknown || InterfaceChainHas(riid, static_cast<Interface*>(nullptr)) || HasInterface(riid)) {
      this->AddRef();
      *ppvObj = static_cast<Interface*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }

  ULONG RefCount() const { return m_refCount; }

 protected:
  ~ComObject() override = default;
  // Further interface ids this object answers (beyond IUnknown and the chain).
  virtual bool HasInterface(REFIID) const { return false; }

 private:
  ULONG m_refCount = 1;
};

// A COM object created from a device: it holds one reference on the device
// from construction to destruction, so a device released while children live
// reports a count above 0.
template <class Interface>
class DeviceChild : public ComObject<Interface> {
 public:
  explicit DeviceChild(IDirect3DDevice9* device) : m_device(device) {
    if (m_device) m_device->AddRef();
  }

  // The published GetDevice: the caller receives a new reference.
  HRESULT GetDeviceRef(IDirect3DDevice9** ppDevice) const {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = m_device;
    if (!m_device) return D3DERR_INVALIDCALL;
    m_device->AddRef();
    return D3D_OK;
  }
  IDirect3DDevice9* Device() const { return m_device; }
  IDirect3DDevice9* ParentDevice() const { return m_device; }

 protected:
  ~DeviceChild() override {
    if (m_device) m_device->Release();
  }

 private:
  IDirect3DDevice9* m_device;
};

// Holds one reference on a COM object.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference on p.
  explicit ComPtr(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& other) {
    if (this != &other) {
      if (other.m_p) other.m_p->AddRef();
      Reset();
      m_p = other.m_p;
    }
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }

  // Adopts a reference the caller already owns (e.g. a fresh object).
  static ComPtr Adopt(T* p) {
    ComPtr result;
    result.m_p = p;
    return result;
  }
  void Attach(T* p) {
    Reset();
    m_p = p;
  }
  T* Detach() { return std::exchange(m_p, nullptr); }
  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // For out parameters that return a new reference.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &m_p;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace prism::d3d9
