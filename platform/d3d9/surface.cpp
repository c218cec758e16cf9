// Surfaces: descriptions, locking of memory-held surfaces, and the reference
// counting of back-buffer and texture-level surfaces, which belong to their
// device or texture.
#include "d3d9/surface.h"

#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/texture.h"

namespace prism::d3d9 {

// Serves three kinds of surface behind one interface. A back buffer forwards its references to the
// device and locks by way of a temporary copy of the framebuffer; a plain surface keeps its bytes
// for its whole life; a texture level passes references and locks to its texture. The first two
// share LockInMemory for the rectangle check and the pointer, and both use m_locked to refuse a
// second lock or an unmatched unlock.
STDMETHODIMP SurfaceBase::GetContainer(REFIID riid, void** ppContainer) {
  if (!ppContainer) return D3DERR_INVALIDCALL;
  *ppContainer = nullptr;
  IUnknown* container = Container();
  if (!container) return E_NOINTERFACE;
  return container->QueryInterface(riid, ppContainer);
}

STDMETHODIMP SurfaceBase::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = m_desc;
  return D3D_OK;
}

// GDI drawing onto Direct3D surfaces is not offered.
STDMETHODIMP SurfaceBase::GetDC(HDC* phdc) {
  if (phdc) *phdc = nullptr;
  return D3DERR_INVALIDCALL;
}
STDMETHODIMP SurfaceBase::ReleaseDC(HDC) { return D3DERR_INVALIDCALL; }

SurfaceBase* OwnSurface(IDirect3DSurface9* surface, IDirect3DDevice9* device) {
  auto* own = dynamic_cast<SurfaceBase*>(surface);
  if (!own) return nullptr;
  IDirect3DDevice9* owner = nullptr;
  if (FAILED(own->GetDevice(&owner))) return nullptr;
  owner->Release();
  return owner == device ? own : nullptr;
}

// Points locked at the first byte of rect inside bytes, or at the start when rect is null. Right
// and bottom are exclusive, and an empty, inverted or overhanging rectangle returns false with
// locked unchanged. The pitch is that of the full width even for a small rectangle.
bool LockInMemory(const FormatInfo& info, UINT width, UINT height, std::vector<uint8_t>& bytes, const RECT* rect,
                  D3DLOCKED_RECT* locked) {
  const UINT pitch = PitchOf(info, width);
  size_t offset = 0;
  if (rect) {
    // The sign and order tests come first, so the casts to UINT see no negative values: right and
    // bottom exceed left and top, which are at least 0.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > width || static_cast<UINT>(rect->bottom) > height)
      return false;
    if (info.kind == FormatKind::Compressed) {
      // Compressed data is addressed in blocks of 4 by 4 texels, so the corner must lie on a block
      // boundary. With a pitch of 32 and 8-byte blocks, left 8 and top 4 give 1 * 32 + 2 * 8 = 48.
      if ((rect->left % 4) || (rect->top % 4)) return false;
      offset = static_cast<size_t>(rect->top / 4) * pitch + static_cast<size_t>(rect->left / 4) * info.blockBytes;
    } else {
      offset = static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * info.bytesPerPixel;
    }
  }
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = bytes.data() + offset;
  return true;
}

// Implicit surfaces: the application's references are references on the device.

ImplicitSurface::ImplicitSurface(Device* device, const D3DSURFACE_DESC& desc)
    : SurfaceBase(desc), m_device(device) {}

IDirect3DDevice9* ImplicitSurface::OwnerDevice() const { return m_device; }

GLImage ImplicitSurface::Image() const { return m_device->ImplicitImage(IsDepthStencil()); }

STDMETHODIMP ImplicitSurface::QueryInterface(REFIID riid, void** ppvObj) {
  return QueryOwnInterface<IDirect3DSurface9>(this, riid, ppvObj);
}

STDMETHODIMP_(ULONG) ImplicitSurface::AddRef() { return m_refs.AddRef(m_device); }
STDMETHODIMP_(ULONG) ImplicitSurface::Release() { return m_refs.Release(m_device); }

// A back buffer is lockable only when created with
// D3DPRESENTFLAG_LOCKABLE_BACKBUFFER (never multisampled): the lock reads the
// framebuffer into memory and the unlock writes it back unless read-only.
STDMETHODIMP ImplicitSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  *pLockedRect = {0, nullptr};
  if (m_locked || !IsBackBuffer() || !(m_device->PresentParameters().Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
    return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(m_desc.Format);
  if (!info) return D3DERR_INVALIDCALL;
  m_lockCopy.assign(LevelBytes(*info, m_desc.Width, m_desc.Height), 0);
  if (!m_device->ReadBackBuffer(info->transferFormat, info->transferType, m_lockCopy.data(),
                                PitchOf(*info, m_desc.Width)))
    return D3DERR_DRIVERINTERNALERROR;
  if (!LockInMemory(*info, m_desc.Width, m_desc.Height, m_lockCopy, pRect, pLockedRect)) return D3DERR_INVALIDCALL;
  m_locked = true;
  m_lockFlags = Flags;
  return D3D_OK;
}

STDMETHODIMP ImplicitSurface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  const FormatInfo* info = FindFormat(m_desc.Format);
  if (!(m_lockFlags & D3DLOCK_READONLY) && info &&
      !m_device->WriteBackBuffer(*info, m_lockCopy.data()))
    return D3DERR_DRIVERINTERNALERROR;
  std::vector<uint8_t>().swap(m_lockCopy);
  return D3D_OK;
}

// Offscreen plain surfaces live in memory.

PlainSurface::PlainSurface(Device* device, const D3DSURFACE_DESC& desc, const FormatInfo& info)
    : DeviceChild<SurfaceBase>(device), m_info(info) {
  m_desc = desc;
  m_bytes.assign(LevelBytes(info, desc.Width, desc.Height), 0);
  // Counted on the device until the destructor, which tests the same pool and takes the count
  // back.
  if (desc.Pool == D3DPOOL_DEFAULT) device->AddDefaultPoolResource();
}

PlainSurface::~PlainSurface() {
  if (m_desc.Pool == D3DPOOL_DEFAULT) DeviceOf(ParentDevice())->RemoveDefaultPoolResource();
}

UINT PlainSurface::Pitch() const { return PitchOf(m_info, m_desc.Width); }

STDMETHODIMP PlainSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD) {
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  *pLockedRect = {0, nullptr};
  if (m_locked) return D3DERR_INVALIDCALL;
  if (!LockInMemory(m_info, m_desc.Width, m_desc.Height, m_bytes, pRect, pLockedRect)) return D3DERR_INVALIDCALL;
  m_locked = true;
  return D3D_OK;
}

STDMETHODIMP PlainSurface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

// Texture levels: references go to the texture; locks are the texture's.

TextureLevelSurface::TextureLevelSurface(Texture* texture, UINT level, const D3DSURFACE_DESC& desc)
    : SurfaceBase(desc), m_texture(texture), m_level(level) {}

IDirect3DDevice9* TextureLevelSurface::OwnerDevice() const {
  IDirect3DDevice9* device = nullptr;
  m_texture->GetDevice(&device);
  // GetDevice added a reference; it is dropped at once because OwnerDevice returns an uncounted
  // pointer.
  if (device) device->Release();
  return device;
}

IUnknown* TextureLevelSurface::Container() const { return m_texture; }

STDMETHODIMP TextureLevelSurface::QueryInterface(REFIID riid, void** ppvObj) {
  return QueryOwnInterface<IDirect3DSurface9>(this, riid, ppvObj);
}

// The surface has no count of its own, so a held level keeps the whole texture alive and the
// returned numbers are the texture's.
STDMETHODIMP_(ULONG) TextureLevelSurface::AddRef() { return m_texture->AddRef(); }
STDMETHODIMP_(ULONG) TextureLevelSurface::Release() { return m_texture->Release(); }

STDMETHODIMP TextureLevelSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  return m_texture->LockRect(m_level, pLockedRect, pRect, Flags);
}
STDMETHODIMP TextureLevelSurface::UnlockRect() { return m_texture->UnlockRect(m_level); }

GLImage TextureLevelSurface::Image() const {
  if (!m_texture->GLName()) return {};
  return {GL_TEXTURE_2D, m_texture->GLName(), static_cast<GLint>(m_level)};
}

uint8_t* TextureLevelSurface::Memory() { return m_texture->LevelMemory(m_level); }
void TextureLevelSurface::MemoryChanged() { m_texture->LevelChanged(m_level); }

void TextureLevelSurface::Destroy() {
  if (IsRenderTarget()) DeviceOf(OwnerDevice())->ForgetSurface(this);
  delete this;
}

}  // namespace prism::d3d9
