// Clearing the back buffer and copying between surfaces: Clear (colour, depth,
// stencil, rectangles within the viewport) and GetRenderTargetData, the path
// by which frames are read back.
#include <algorithm>
#include <cstring>

#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/surface.h"
#include "d3d9/texture.h"

namespace prism::d3d9 {

// Clears, reads and writes the device's single back buffer, and copies presented frames and
// texture levels into resources the application holds. Clear and WriteBackBuffer change GL state
// directly, behind the back of m_pipeline, so each ends by telling it what to forget; without that
// its record would no longer match the context. ColorFill with a rectangle borrows Clear under a
// temporary viewport. GetFrontBufferData works from the last presented frame, which LastFrame
// fetches from the GPU on demand.
STDMETHODIMP Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
  if (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
  // Null when the device has no automatic depth buffer, which makes the two tests below refuse
  // depth and stencil clears.
  const FormatInfo* depth = m_pp.EnableAutoDepthStencil ? FindFormat(m_pp.AutoDepthStencilFormat) : nullptr;
  if ((Flags & D3DCLEAR_ZBUFFER) && !depth) return D3DERR_INVALIDCALL;
  if ((Flags & D3DCLEAR_STENCIL) && !(depth && depth->hasStencil)) return D3DERR_INVALIDCALL;
  // Comes after the checks, so a call with nothing to clear still fails on a null rectangle list
  // with a nonzero Count.
  if (Flags == 0) return D3D_OK;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;

  GLbitfield mask = 0;
  if (Flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    // glClear obeys the colour, depth and stencil write masks, which may still be closed from the
    // last draw. Each buffer's mask is opened before it is cleared, or the clear would leave parts
    // of it untouched.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // D3DCOLOR is packed as ARGB, one byte each: 0x80FF0000 gives red 1.0, green and blue 0, and
    // alpha 128/255, about 0.5.
    glClearColor(((Color >> 16) & 0xff) / 255.0f, ((Color >> 8) & 0xff) / 255.0f, (Color & 0xff) / 255.0f,
                 ((Color >> 24) & 0xff) / 255.0f);
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(Z, 0.0f, 1.0f));
  }
  if (Flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFFFFFFFFu);
    // Only the low eight bits count, so a Stencil of 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(Stencil & 0xFF));
  }

  // The cleared area is the viewport, cut by the scissor rectangle when the
  // scissor test is on, and by each rectangle given.
  D3DVIEWPORT9 viewport{};
  m_pipeline.GetViewport(&viewport);
  LONG left = static_cast<LONG>(viewport.X), top = static_cast<LONG>(viewport.Y);
  // From here on the area is held as edges, with right and bottom exclusive, so cutting it down is
  // a plain max and min.
  LONG right = left + static_cast<LONG>(viewport.Width), bottom = top + static_cast<LONG>(viewport.Height);
  DWORD scissorOn = FALSE;
  m_pipeline.GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorOn);
  if (scissorOn) {
    RECT scissor{};
    m_pipeline.GetScissorRect(&scissor);
    left = std::max(left, scissor.left);
    top = std::max(top, scissor.top);
    right = std::min(right, scissor.right);
    bottom = std::min(bottom, scissor.bottom);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  // glClear ignores the GL viewport but obeys the scissor test, so the test is switched on even
  // when the application has it off: it is what confines the clear to the area.
  glEnable(GL_SCISSOR_TEST);
  auto clearArea = [&](LONG l, LONG t, LONG r, LONG b) {
    l = std::max(l, left);
    t = std::max(t, top);
    r = std::min(r, right);
    b = std::min(b, bottom);
    // An empty overlap must stop here. glScissor rejects a negative width or height and keeps its
    // old rectangle, and the clear would then hit that area. With a 640x480 viewport, the
    // rectangle (600,400)-(800,600) is cut to (600,400)-(640,480), while one starting at x 700 is
    // dropped.
    if (l >= r || t >= b) return;
    // Framebuffer rows are D3D rows, so D3D y is used unchanged.
    glScissor(l, t, r - l, b - t);
    glClear(mask);
  };
  if (Count == 0) {
    clearArea(left, top, right, bottom);
  } else {
    for (DWORD i = 0; i < Count; ++i) clearArea(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
  }
  // The masks, clear values and scissor set above are GL's now, not the ones the pipeline last
  // applied.
  m_pipeline.ForgetClearedState();
  CheckGL("Clear");
  return D3D_OK;
}

STDMETHODIMP Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  if (!pRenderTarget || !pDestSurface || pRenderTarget != m_backBuffer) return D3DERR_INVALIDCALL;
  // The cast admits plain surfaces only; other surface classes give null and are refused.
  auto* dest = dynamic_cast<PlainSurface*>(pDestSurface);
  if (!dest) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& d = dest->Desc();
  // Size and format must equal the back buffer's, since the read neither scales nor converts
  // between D3D formats.
  if (d.Pool != D3DPOOL_SYSTEMMEM || d.Format != m_pp.BackBufferFormat || d.Width != m_pp.BackBufferWidth ||
      d.Height != m_pp.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  const FormatInfo& info = dest->Info();
  if (!ReadBackBuffer(info.transferFormat, info.transferType, dest->Bits(), dest->Pitch()))
    return D3DERR_DRIVERINTERNALERROR;
  return D3D_OK;
}

bool Device::WriteBackBuffer(const FormatInfo& info, const void* pixels) {
  if (m_samples > 0 || !MakeCurrent()) return false;
  const GLsizei w = static_cast<GLsizei>(m_pp.BackBufferWidth), h = static_cast<GLsizei>(m_pp.BackBufferHeight);
  // Through a texture blitted onto the colour buffer: renderbuffers take no uploads.
  GLuint texture = 0, fbo = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows of pixels are taken as tightly packed apart from padding to four bytes: a 16-bit row
  // three pixels wide holds 6 bytes and takes 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), w, h, 0, info.transferFormat,
               info.transferType, pixels);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
  // The blit obeys the scissor test, so a scissor left on would let only part of the image
  // through.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glDeleteFramebuffers(1, &fbo);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  // The texture binding, unpack settings, scissor test and colour mask have all changed here.
  m_pipeline.ForgetGLState();
  CheckGL("UnlockRect (back buffer)");
  return true;
}

STDMETHODIMP Device::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  // The front buffer is the last presented frame, as A8R8G8B8 of the back buffer's size.
  auto* dest = dynamic_cast<PlainSurface*>(pDestSurface);
  // The size compared is that of the last presented frame, so after a Reset to another size the
  // old one is still wanted until the next Present. LastFrame stands last because it may read back
  // from the GPU: the cheap checks refuse first. An empty result means no frame is there to copy.
  if (iSwapChain != 0 || !dest || dest->Desc().Format != D3DFMT_A8R8G8B8 || dest->Desc().Pool != D3DPOOL_SYSTEMMEM ||
      dest->Desc().Width != m_lastFrameWidth || dest->Desc().Height != m_lastFrameHeight || LastFrame().empty())
    return D3DERR_INVALIDCALL;
  // Row by row, because the surface has its own pitch while m_lastFrame is packed at width times 4
  // bytes, 400 for a width of 100.
  for (UINT y = 0; y < m_lastFrameHeight; ++y)
    std::memcpy(dest->Bits() + y * dest->Pitch(), m_lastFrame.data() + y * m_lastFrameWidth * 4, m_lastFrameWidth * 4);
  return D3D_OK;
}

STDMETHODIMP Device::StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) {
  return D3DERR_INVALIDCALL;
}

STDMETHODIMP Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) {
  if (pSurface != m_backBuffer) return D3DERR_INVALIDCALL;
  if (!pRect) return Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
  const D3DRECT rect = {pRect->left, pRect->top, pRect->right, pRect->bottom};
  // ColorFill ignores the viewport: fill through a full-surface viewport.
  D3DVIEWPORT9 saved{};
  m_pipeline.GetViewport(&saved);
  D3DVIEWPORT9 full = {0, 0, m_pp.BackBufferWidth, m_pp.BackBufferHeight, 0.0f, 1.0f};
  m_pipeline.SetViewport(&full);
  const HRESULT hr = Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
  // Put back whether or not Clear succeeded, so the application's viewport survives a failed fill.
  m_pipeline.SetViewport(&saved);
  return hr;
}

STDMETHODIMP Device::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) {
  return D3DERR_INVALIDCALL;
}

STDMETHODIMP Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) {
  // System-memory texture to default-pool texture, level by level; the
  // source's extra top levels are skipped.
  auto* source = dynamic_cast<Texture*>(pSourceTexture);
  auto* dest = dynamic_cast<Texture*>(pDestinationTexture);
  if (!source || !dest || source == dest || source->Pool() != D3DPOOL_SYSTEMMEM || dest->Pool() != D3DPOOL_DEFAULT ||
      source->GetLevelCount() < dest->GetLevelCount())
    return D3DERR_INVALIDCALL;
  // With 10 source levels and 8 in the destination, skip is 2: source level 2 goes to level 0 and
  // source level 9 to level 7.
  const UINT skip = source->GetLevelCount() - dest->GetLevelCount();
  for (UINT level = 0; level < dest->GetLevelCount(); ++level)
    if (FAILED(dest->CopyLevelFrom(level, *source, level + skip))) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

}  // namespace prism::d3d9
