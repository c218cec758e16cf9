// Where the device draws: render targets 0-3 and the depth-stencil surface,
// with the published rules (render target 0 is never null and resets the
// viewport and scissor rectangle; a depth buffer smaller than render target 0
// is refused), and the one cached lookup of the GL framebuffer that the draws
// and clears ask for.
#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/surface.h"

namespace prism::d3d9 {
namespace {

bool SameSamples(const D3DSURFACE_DESC& a, const D3DSURFACE_DESC& b) {
  return a.MultiSampleType == b.MultiSampleType && a.MultiSampleQuality == b.MultiSampleQuality;
}

}  // namespace

GLImage Device::ImplicitImage(bool depth) const { return {GL_RENDERBUFFER, depth ? m_depth : m_colour, 0}; }

SurfaceBase* Device::RenderTarget0() const { return m_targets[0] ? m_targets[0] : m_backBuffer; }

void Device::UseImplicitTargets() {
  m_targets[0] = m_backBuffer;
  for (int i = 1; i < kMaxRenderTargets; ++i) m_targets[i] = nullptr;
  m_depthStencil = m_pp.EnableAutoDepthStencil ? m_autoDepth : nullptr;
  InvalidateDrawFramebuffer();
}

void Device::FitViewportToTarget() {
  const D3DSURFACE_DESC& desc = RenderTarget0()->Desc();
  const D3DVIEWPORT9 viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  m_pipeline.SetViewport(&viewport);
  const RECT scissor = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  m_pipeline.SetScissorRect(&scissor);
}

GLuint Device::DrawFramebuffer() {
  if (m_drawFramebufferKnown) return m_drawFramebuffer;
  m_drawFramebufferKnown = true;
  m_drawFramebuffer = 0;
  const D3DSURFACE_DESC& first = RenderTarget0()->Desc();
  // Every target has render target 0's size and sample count; the depth
  // buffer is at least as large, with the same sample count.
  for (int i = 1; i < kMaxRenderTargets; ++i) {
    if (!m_targets[i]) continue;
    const D3DSURFACE_DESC& desc = m_targets[i]->Desc();
    if (desc.Width != first.Width || desc.Height != first.Height || !SameSamples(desc, first)) return 0;
  }
  if (m_depthStencil) {
    const D3DSURFACE_DESC& depth = m_depthStencil->Desc();
    if (depth.Width < first.Width || depth.Height < first.Height || !SameSamples(depth, first)) return 0;
  }
  const bool implicit = RenderTarget0() == m_backBuffer && !m_targets[1] && !m_targets[2] && !m_targets[3] &&
                        m_depthStencil == (m_pp.EnableAutoDepthStencil ? m_autoDepth : nullptr);
  if (implicit) {
    m_drawFramebuffer = m_fbo;
    return m_drawFramebuffer;
  }
  FramebufferKey key;
  for (int i = 0; i < kMaxRenderTargets; ++i)
    if (SurfaceBase* target = i == 0 ? RenderTarget0() : m_targets[i]) key.colour[i] = target->Image();
  if (m_depthStencil) {
    key.depth = m_depthStencil->Image();
    const FormatInfo* info = FindFormat(m_depthStencil->Desc().Format);
    key.depthHasStencil = info && info->hasStencil;
  }
  m_drawFramebuffer = m_framebuffers.Get(key);
  return m_drawFramebuffer;
}

void Device::ForgetGLImage(const GLImage& image) {
  if (!image || !MakeCurrent()) return;
  m_framebuffers.DropUsing(image);
  InvalidateDrawFramebuffer();
}

void Device::ForgetSurface(SurfaceBase* surface) {
  if (m_targets[0] == surface) {
    m_targets[0] = m_backBuffer;
    FitViewportToTarget();
  }
  for (int i = 1; i < kMaxRenderTargets; ++i)
    if (m_targets[i] == surface) m_targets[i] = nullptr;
  if (m_depthStencil == surface) m_depthStencil = nullptr;
  ForgetGLImage(surface->Image());
  InvalidateDrawFramebuffer();
}

STDMETHODIMP Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  if (RenderTargetIndex >= kMaxRenderTargets) return D3DERR_INVALIDCALL;
  SurfaceBase* surface = nullptr;
  if (pRenderTarget) {
    surface = OwnSurface(pRenderTarget, this);
    if (!surface || !surface->IsRenderTarget()) return D3DERR_INVALIDCALL;
  } else if (RenderTargetIndex == 0) {
    return D3DERR_INVALIDCALL;
  }
  m_targets[RenderTargetIndex] = surface;
  InvalidateDrawFramebuffer();
  if (RenderTargetIndex == 0) FitViewportToTarget();
  return D3D_OK;
}

STDMETHODIMP Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  if (!ppRenderTarget) return D3DERR_INVALIDCALL;
  *ppRenderTarget = nullptr;
  if (RenderTargetIndex >= kMaxRenderTargets) return D3DERR_INVALIDCALL;
  SurfaceBase* surface = RenderTargetIndex == 0 ? RenderTarget0() : m_targets[RenderTargetIndex];
  if (!surface) return D3DERR_NOTFOUND;
  surface->AddRef();
  *ppRenderTarget = surface;
  return D3D_OK;
}

STDMETHODIMP Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  SurfaceBase* surface = nullptr;
  if (pNewZStencil) {
    surface = OwnSurface(pNewZStencil, this);
    if (!surface || !surface->IsDepthStencil()) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = RenderTarget0()->Desc();
    if (surface->Desc().Width < target.Width || surface->Desc().Height < target.Height) return D3DERR_INVALIDCALL;
  }
  m_depthStencil = surface;
  InvalidateDrawFramebuffer();
  return D3D_OK;
}

STDMETHODIMP Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
  *ppZStencilSurface = nullptr;
  if (!m_depthStencil) return D3DERR_NOTFOUND;
  m_depthStencil->AddRef();
  *ppZStencilSurface = m_depthStencil;
  return D3D_OK;
}

}  // namespace prism::d3d9
