// The implicit swap chain and additional ones (see swap_chain.h).
#include "d3d9/swap_chain.h"

#include <cstring>
#include <vector>
#include <utility>

#include "d3d9/direct3d.h"
#include "d3d9/formats.h"
#include "d3d9/frame_copies.h"

namespace prism::d3d9 {

// The implicit swap chain: the device's methods for swap chain 0.

STDMETHODIMP ImplicitSwapChain::QueryInterface(REFIID riid, void** ppvObj) {
  return QueryOwnInterface<IDirect3DSwapChain9>(this, riid, ppvObj);
}
STDMETHODIMP_(ULONG) ImplicitSwapChain::AddRef() { return m_refs.AddRef(m_device); }
STDMETHODIMP_(ULONG) ImplicitSwapChain::Release() { return m_refs.Release(m_device); }
STDMETHODIMP ImplicitSwapChain::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                        const RGNDATA* pDirtyRegion, DWORD) {
  return m_device->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion);
}
STDMETHODIMP ImplicitSwapChain::GetFrontBufferData(IDirect3DSurface9* pDestSurface) {
  return m_device->GetFrontBufferData(0, pDestSurface);
}
STDMETHODIMP ImplicitSwapChain::GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                              IDirect3DSurface9** ppBackBuffer) {
  return m_device->GetBackBuffer(0, iBackBuffer, Type, ppBackBuffer);
}
STDMETHODIMP ImplicitSwapChain::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) {
  return m_device->GetRasterStatus(0, pRasterStatus);
}
STDMETHODIMP ImplicitSwapChain::GetDisplayMode(D3DDISPLAYMODE* pMode) { return m_device->GetDisplayMode(0, pMode); }
STDMETHODIMP ImplicitSwapChain::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *ppDevice = m_device;
  return D3D_OK;
}
STDMETHODIMP ImplicitSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  *pPresentationParameters = m_device->PresentParameters();
  return D3D_OK;
}

// An additional swap chain's back buffer.

STDMETHODIMP ChainBackBuffer::QueryInterface(REFIID riid, void** ppvObj) {
  return QueryOwnInterface<IDirect3DSurface9>(this, riid, ppvObj);
}
STDMETHODIMP_(ULONG) ChainBackBuffer::AddRef() { return m_chain->AddRef(); }
STDMETHODIMP_(ULONG) ChainBackBuffer::Release() { return m_chain->Release(); }
STDMETHODIMP ChainBackBuffer::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT*, DWORD) {
  if (pLockedRect) *pLockedRect = {0, nullptr};
  return D3DERR_INVALIDCALL;
}
GLImage ChainBackBuffer::Image() const { return {GL_RENDERBUFFER, m_chain->Colour(), 0}; }
IDirect3DDevice9* ChainBackBuffer::OwnerDevice() const {
  IDirect3DDevice9* device = nullptr;
  m_chain->GetDevice(&device);
  if (device) device->Release();
  return device;
}
IUnknown* ChainBackBuffer::Container() const { return m_chain; }

// Additional swap chains.

AdditionalSwapChain::AdditionalSwapChain(Device* device, const D3DPRESENT_PARAMETERS& pp)
    : DeviceChild(device), m_pp(pp) {
  device->AddDefaultPoolResource();
}

HRESULT AdditionalSwapChain::Create(Device* device, const D3DPRESENT_PARAMETERS& pp, AdditionalSwapChain** out) {
  *out = nullptr;
  const FormatInfo* info = FindFormat(pp.BackBufferFormat);
  if (!info) return D3DERR_INVALIDCALL;
  auto* chain = new AdditionalSwapChain(device, pp);
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLsizei w = static_cast<GLsizei>(pp.BackBufferWidth), h = static_cast<GLsizei>(pp.BackBufferHeight);
  for (GLuint* renderbuffer : {&chain->m_colour, &chain->m_front}) {
    glGenRenderbuffers(1, renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, info->internalFormat, w, h);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &chain->m_frontFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, chain->m_frontFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, chain->m_front);
  glBindFramebuffer(GL_FRAMEBUFFER, device->DrawFramebuffer());
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    chain->Release();
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_NOTAVAILABLE;
  }
  D3DSURFACE_DESC desc{};
  desc.Format = pp.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.Width = pp.BackBufferWidth;
  desc.Height = pp.BackBufferHeight;
  chain->m_backBuffer = new ChainBackBuffer(chain, desc);
  CheckGL("CreateAdditionalSwapChain");
  *out = chain;
  return D3D_OK;
}

AdditionalSwapChain::~AdditionalSwapChain() {
  Device* device = OwnDevice();
  if (m_backBuffer) {
    device->ForgetSurface(m_backBuffer);
    m_backBuffer->Destroy();
  }
  // Either renderbuffer may be in a cached framebuffer: they trade places.
  device->ForgetGLImage({GL_RENDERBUFFER, m_colour, 0});
  device->ForgetGLImage({GL_RENDERBUFFER, m_front, 0});
  if (device->MakeCurrent()) {
    glDeleteFramebuffers(1, &m_frontFbo);
    const GLuint renderbuffers[] = {m_colour, m_front};
    glDeleteRenderbuffers(2, renderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, device->DrawFramebuffer());
    CheckGL("Release (swap chain)");
  }
  device->RemoveDefaultPoolResource();
}

STDMETHODIMP AdditionalSwapChain::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                          const RGNDATA* pDirtyRegion, DWORD) {
  // The whole back buffer into the chain's window (or the one given).
  if (pSourceRect || pDestRect || pDirtyRegion) return D3DERR_INVALIDCALL;
  Device* device = OwnDevice();
  if (device->TestCooperativeLevel() != D3D_OK) return D3DERR_DEVICELOST;
  if (!device->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  const GLint w = static_cast<GLint>(m_pp.BackBufferWidth), h = static_cast<GLint>(m_pp.BackBufferHeight);
  if (m_pp.SwapEffect == D3DSWAPEFFECT_COPY) {
    // COPY keeps the back buffer: the front gets a copy.
    CountFrameBytesCopiedOnGpu(static_cast<size_t>(w) * h * FindFormat(m_pp.BackBufferFormat)->bytesPerPixel);
    device->BlitImages({GL_RENDERBUFFER, m_colour, 0}, {0, 0, w, h}, {GL_RENDERBUFFER, m_front, 0}, {0, 0, w, h},
                       GL_COLOR_BUFFER_BIT, GL_NEAREST, false);
  } else {
    // DISCARD and FLIP: back and front trade places.
    std::swap(m_colour, m_front);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_front);
    device->InvalidateDrawFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, device->DrawFramebuffer());
  }
  m_presented = true;
  const bool opaque = FindFormat(m_pp.BackBufferFormat)->internalFormat == GL_RGB8;
  const HWND target = hDestWindowOverride ? hDestWindowOverride : m_pp.hDeviceWindow;
  device->ShowFront(target, {m_frontFbo, m_pp.BackBufferWidth, m_pp.BackBufferHeight, opaque},
                    DisplayFramesOf(m_pp.PresentationInterval));
  return D3D_OK;
}

STDMETHODIMP AdditionalSwapChain::GetFrontBufferData(IDirect3DSurface9* pDestSurface) {
  // The last presented frame, where the chain's window shows it.
  Device* device = OwnDevice();
  if (!m_presented || !pDestSurface || !device->MakeCurrent()) return D3DERR_INVALIDCALL;
  const bool opaque = FindFormat(m_pp.BackBufferFormat)->internalFormat == GL_RGB8;
  std::vector<uint8_t> frame(static_cast<size_t>(m_pp.BackBufferWidth) * m_pp.BackBufferHeight * 4);
  device->ReadFrontPixels({m_frontFbo, m_pp.BackBufferWidth, m_pp.BackBufferHeight, opaque}, frame.data(),
                          static_cast<int>(m_pp.BackBufferWidth * 4));
  glBindFramebuffer(GL_FRAMEBUFFER, device->DrawFramebuffer());
  return device->CopyFrameToScreenSurface(m_pp.hDeviceWindow, frame.data(), m_pp.BackBufferWidth,
                                          m_pp.BackBufferHeight, pDestSurface)
             ? D3D_OK
             : D3DERR_INVALIDCALL;
}

STDMETHODIMP AdditionalSwapChain::GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                                IDirect3DSurface9** ppBackBuffer) {
  if (!ppBackBuffer) return D3DERR_INVALIDCALL;
  *ppBackBuffer = nullptr;
  if (iBackBuffer >= m_pp.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  m_backBuffer->AddRef();
  *ppBackBuffer = m_backBuffer;
  return D3D_OK;
}

STDMETHODIMP AdditionalSwapChain::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) {
  return OwnDevice()->GetRasterStatus(0, pRasterStatus);
}

STDMETHODIMP AdditionalSwapChain::GetDisplayMode(D3DDISPLAYMODE* pMode) {
  // Windowed: the adapter's mode.
  return OwnDevice()->GetDisplayMode(0, pMode);
}

STDMETHODIMP AdditionalSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  *pPresentationParameters = m_pp;
  return D3D_OK;
}

}  // namespace prism::d3d9
