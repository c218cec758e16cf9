// Render targets and depth-stencil surfaces on GL renderbuffers. A lockable
// render target is read into memory when locked and written back when
// unlocked (unless the lock was read-only); depth-stencil surfaces are not lockable.
#include "d3d9/renderbuffer_surface.h"

#include "d3d9/device.h"
#include "d3d9/formats.h"

namespace prism::d3d9 {

RenderbufferSurface::RenderbufferSurface(Device* device, const D3DSURFACE_DESC& desc, bool lockable)
    : DeviceChild<SurfaceBase>(device), m_lockable(lockable) {
  m_desc = desc;
  device->AddDefaultPoolResource();
}

HRESULT RenderbufferSurface::Create(Device* device, const D3DSURFACE_DESC& desc, int samples, bool lockable,
                                    RenderbufferSurface** out) {
  *out = nullptr;
  const FormatInfo* info = FindFormat(desc.Format);
  if (!info) return D3DERR_INVALIDCALL;
  auto* surface = new RenderbufferSurface(device, desc, lockable);
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &surface->m_renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, surface->m_renderbuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, info->internalFormat, static_cast<GLsizei>(desc.Width),
                                   static_cast<GLsizei>(desc.Height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    surface->Release();
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_NOTAVAILABLE;
  }
  CheckGL("CreateRenderTarget");
  *out = surface;
  return D3D_OK;
}

RenderbufferSurface::~RenderbufferSurface() {
  Device* device = DeviceOf(ParentDevice());
  device->ForgetSurface(this);
  if (m_renderbuffer && device->MakeCurrent()) {
    glDeleteRenderbuffers(1, &m_renderbuffer);
    CheckGL("Release (surface)");
  }
  device->RemoveDefaultPoolResource();
}

STDMETHODIMP RenderbufferSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  *pLockedRect = {0, nullptr};
  if (m_locked || !m_lockable || IsDepthStencil() || m_desc.MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(m_desc.Format);
  if (!info) return D3DERR_INVALIDCALL;
  m_lockCopy.assign(LevelBytes(*info, m_desc.Width, m_desc.Height), 0);
  const RECT whole = {0, 0, static_cast<LONG>(m_desc.Width), static_cast<LONG>(m_desc.Height)};
  if (!LockInMemory(*info, m_desc.Width, m_desc.Height, m_lockCopy, pRect, pLockedRect)) return D3DERR_INVALIDCALL;
  if (!(Flags & D3DLOCK_DISCARD) &&
      !DeviceOf(ParentDevice())->ReadImage(Image(), *info, whole, m_lockCopy.data(), PitchOf(*info, m_desc.Width))) {
    *pLockedRect = {0, nullptr};
    return D3DERR_DRIVERINTERNALERROR;
  }
  m_locked = true;
  m_lockFlags = Flags;
  return D3D_OK;
}

STDMETHODIMP RenderbufferSurface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  const FormatInfo* info = FindFormat(m_desc.Format);
  const RECT whole = {0, 0, static_cast<LONG>(m_desc.Width), static_cast<LONG>(m_desc.Height)};
  HRESULT hr = D3D_OK;
  if (!(m_lockFlags & D3DLOCK_READONLY) && info &&
      !DeviceOf(ParentDevice())->WriteImage(Image(), *info, whole, m_lockCopy.data(), PitchOf(*info, m_desc.Width)))
    hr = D3DERR_DRIVERINTERNALERROR;
  std::vector<uint8_t>().swap(m_lockCopy);
  return hr;
}

}  // namespace prism::d3d9
