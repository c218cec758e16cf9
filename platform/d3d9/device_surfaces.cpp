// Clearing the render targets and copying between surfaces: Clear (colour,
// depth, stencil, rectangles within the viewport), ColorFill, StretchRect,
// UpdateSurface, UpdateTexture and GetRenderTargetData, the path by which
// frames are read back; and the GL pixel transfers they share.
#include <algorithm>
#include <cstring>

#include "bridge/window_bridge.h"
#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/surface.h"
#include "d3d9/texture.h"

namespace prism::d3d9 {
namespace {

RECT WholeOf(const D3DSURFACE_DESC& desc) {
  return {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

// A rectangle given by a caller (null: the whole surface), which must be
// non-empty and inside the surface.
bool RectIn(const RECT* given, const D3DSURFACE_DESC& desc, RECT* out) {
  *out = given ? *given : WholeOf(desc);
  return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
         static_cast<UINT>(out->right) <= desc.Width && static_cast<UINT>(out->bottom) <= desc.Height;
}

// Where a rectangle starts in memory laid out as the format's locked rows.
size_t OffsetOf(const FormatInfo& info, UINT width, LONG left, LONG top) {
  if (info.kind == FormatKind::Compressed)
    return static_cast<size_t>(top / 4) * PitchOf(info, width) + static_cast<size_t>(left / 4) * info.blockBytes;
  return static_cast<size_t>(top) * PitchOf(info, width) + static_cast<size_t>(left) * info.bytesPerPixel;
}

bool BlockAligned(const FormatInfo& info, const RECT& rect, const D3DSURFACE_DESC& desc) {
  if (info.kind != FormatKind::Compressed) return true;
  auto edge = [](LONG value, UINT size) { return value % 4 == 0 || static_cast<UINT>(value) == size; };
  return rect.left % 4 == 0 && rect.top % 4 == 0 && edge(rect.right, desc.Width) && edge(rect.bottom, desc.Height);
}

void ClearColourOf(D3DCOLOR color) {
  glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
               ((color >> 24) & 0xff) / 255.0f);
}

}  // namespace

bool Device::ReadImage(const GLImage& image, const FormatInfo& info, const RECT& rect, uint8_t* pixels, UINT pitch) {
  if (!image || info.kind != FormatKind::Colour || !MakeCurrent()) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readScratch);
  AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / static_cast<UINT>(info.bytesPerPixel)));
  // Framebuffer rows are Direct3D rows (row 0 = top).
  glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, info.transferFormat,
               info.transferType, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, {});
  glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
  CheckGL("ReadImage");
  return true;
}

bool Device::WriteImage(const GLImage& image, const FormatInfo& info, const RECT& rect, const uint8_t* pixels,
                        UINT pitch) {
  if (!image || info.kind == FormatKind::Depth || !MakeCurrent()) return false;
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Compressed rows go to GL packed, one block row after another.
  std::vector<uint8_t> packed;
  if (info.kind == FormatKind::Compressed) {
    const UINT rowBytes = PitchOf(info, static_cast<UINT>(w)), rows = RowsOf(info, static_cast<UINT>(h));
    packed.resize(static_cast<size_t>(rowBytes) * rows);
    for (UINT row = 0; row < rows; ++row) std::memcpy(&packed[row * rowBytes], pixels + row * pitch, rowBytes);
    if (image.target != GL_TEXTURE_2D) return false;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH,
                info.kind == FormatKind::Compressed ? 0 : static_cast<GLint>(pitch / info.bytesPerPixel));
  auto upload = [&](GLint level, GLint x, GLint y) {
    if (info.kind == FormatKind::Compressed)
      glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, info.internalFormat,
                                static_cast<GLsizei>(packed.size()), packed.data());
    else
      glTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, info.transferFormat, info.transferType, pixels);
  };
  if (image.target == GL_TEXTURE_2D) {
    glBindTexture(GL_TEXTURE_2D, image.name);
    upload(image.level, rect.left, rect.top);
  } else {
    // Renderbuffers take no uploads: through a texture blitted into place.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), w, h, 0, info.transferFormat,
                 info.transferType, nullptr);
    upload(0, 0, 0);
    BlitImages({GL_TEXTURE_2D, texture, 0}, {0, 0, w, h}, image, rect, GL_COLOR_BUFFER_BIT, GL_NEAREST, false);
    glDeleteTextures(1, &texture);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  m_pipeline.ForgetGLState();
  CheckGL("WriteImage");
  return true;
}

void Device::BlitImages(const GLImage& from, const RECT& fromRect, const GLImage& to, const RECT& toRect,
                        GLbitfield mask, GLenum filter, bool depthHasStencil) {
  const GLenum attachment = (mask & GL_COLOR_BUFFER_BIT) ? GL_COLOR_ATTACHMENT0
                            : depthHasStencil           ? GL_DEPTH_STENCIL_ATTACHMENT
                                                        : GL_DEPTH_ATTACHMENT;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readScratch);
  AttachImage(GL_READ_FRAMEBUFFER, attachment, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawScratch);
  AttachImage(GL_DRAW_FRAMEBUFFER, attachment, to);
  const bool colour = attachment == GL_COLOR_ATTACHMENT0;
  glReadBuffer(colour ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  glDrawBuffer(colour ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  // Blits obey the scissor test and the write masks: all off and open.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glBlitFramebuffer(fromRect.left, fromRect.top, fromRect.right, fromRect.bottom, toRect.left, toRect.top,
                    toRect.right, toRect.bottom, mask, filter);
  AttachImage(GL_READ_FRAMEBUFFER, attachment, {});
  AttachImage(GL_DRAW_FRAMEBUFFER, attachment, {});
  glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
  m_pipeline.ForgetGLState();
  CheckGL("StretchRect");
}

STDMETHODIMP Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
  if (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
  const FormatInfo* depth = m_depthStencil ? FindFormat(m_depthStencil->Desc().Format) : nullptr;
  if ((Flags & D3DCLEAR_ZBUFFER) && !depth) return D3DERR_INVALIDCALL;
  if ((Flags & D3DCLEAR_STENCIL) && !(depth && depth->hasStencil)) return D3DERR_INVALIDCALL;
  if (Flags == 0) return D3D_OK;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  const GLuint framebuffer = DrawFramebuffer();
  if (!framebuffer) return D3DERR_INVALIDCALL;

  GLbitfield mask = 0;
  if (Flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ClearColourOf(Color);
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(Z, 0.0f, 1.0f));
  }
  if (Flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFFFFFFFFu);
    glClearStencil(static_cast<GLint>(Stencil & 0xFF));
  }

  // The cleared area is the viewport, cut by the scissor rectangle when the
  // scissor test is on, and by each rectangle given.
  D3DVIEWPORT9 viewport{};
  m_pipeline.GetViewport(&viewport);
  LONG left = static_cast<LONG>(viewport.X), top = static_cast<LONG>(viewport.Y);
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
  m_pipeline.UseFramebuffer(framebuffer);
  glEnable(GL_SCISSOR_TEST);
  auto clearArea = [&](LONG l, LONG t, LONG r, LONG b) {
    l = std::max(l, left);
    t = std::max(t, top);
    r = std::min(r, right);
    b = std::min(b, bottom);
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
  m_pipeline.ForgetClearedState();
  CheckGL("Clear");
  return D3D_OK;
}

STDMETHODIMP Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  // A render target (single-sampled, or the back buffer, resolved) into a
  // system-memory surface of its size and format: an offscreen plain surface
  // or a level of a system-memory texture.
  SurfaceBase* source = OwnSurface(pRenderTarget, this);
  SurfaceBase* dest = OwnSurface(pDestSurface, this);
  if (!source || !dest || !source->IsRenderTarget()) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& s = source->Desc();
  const D3DSURFACE_DESC& d = dest->Desc();
  uint8_t* memory = dest->Memory();
  if (d.Pool != D3DPOOL_SYSTEMMEM || !memory || d.Format != s.Format || d.Width != s.Width || d.Height != s.Height)
    return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(d.Format);
  if (!info) return D3DERR_INVALIDCALL;
  bool read = false;
  if (source->IsBackBuffer())
    read = ReadBackBuffer(info->transferFormat, info->transferType, memory, PitchOf(*info, d.Width));
  else if (s.MultiSampleType == D3DMULTISAMPLE_NONE)
    read = ReadImage(source->Image(), *info, WholeOf(s), memory, PitchOf(*info, d.Width));
  else
    return D3DERR_INVALIDCALL;
  if (!read) return D3DERR_DRIVERINTERNALERROR;
  dest->MemoryChanged();
  return D3D_OK;
}

bool Device::WriteBackBuffer(const FormatInfo& info, const void* pixels) {
  if (m_samples > 0) return false;
  return WriteImage(ImplicitImage(false), info, WholeOf(m_backBuffer->Desc()), static_cast<const uint8_t*>(pixels),
                    PitchOf(info, m_pp.BackBufferWidth));
}

bool Device::CopyFrameToScreenSurface(HWND window, const uint8_t* frame, UINT width, UINT height,
                                      IDirect3DSurface9* surface) {
  // An A8R8G8B8 system-memory surface of the display mode's size: windowed,
  // the frame lands where the window's client area is on the adapter's
  // screen and the rest is black; fullscreen, the frame is the screen.
  auto* dest = dynamic_cast<PlainSurface*>(surface);
  D3DDISPLAYMODE mode{};
  if (!dest || dest->Desc().Format != D3DFMT_A8R8G8B8 || dest->Desc().Pool != D3DPOOL_SYSTEMMEM ||
      FAILED(GetDisplayMode(0, &mode)) || dest->Desc().Width != mode.Width || dest->Desc().Height != mode.Height)
    return false;
  POINT origin = {0, 0};
  if (m_pp.Windowed) {
    ClientToScreen(window, &origin);
    bridge::MonitorInfo monitor{};
    if (bridge::GetMonitor(static_cast<int>(m_adapter), &monitor)) {
      origin.x -= monitor.x;
      origin.y -= monitor.y;
    }
  }
  const UINT pitch = dest->Pitch();
  for (UINT y = 0; y < mode.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dest->Bits() + static_cast<size_t>(y) * pitch);
    for (UINT x = 0; x < mode.Width; ++x) row[x] = 0xFF000000u;
  }
  const LONG left = std::max<LONG>(0, origin.x), top = std::max<LONG>(0, origin.y);
  const LONG right = std::min<LONG>(static_cast<LONG>(mode.Width), origin.x + static_cast<LONG>(width));
  const LONG bottom = std::min<LONG>(static_cast<LONG>(mode.Height), origin.y + static_cast<LONG>(height));
  for (LONG y = top; y < bottom; ++y)
    if (left < right)
      std::memcpy(dest->Bits() + static_cast<size_t>(y) * pitch + static_cast<size_t>(left) * 4,
                  frame + (static_cast<size_t>(y - origin.y) * width + static_cast<size_t>(left - origin.x)) * 4,
                  static_cast<size_t>(right - left) * 4);
  return true;
}

STDMETHODIMP Device::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  // The front buffer is the last presented frame.
  if (iSwapChain != 0 || LastFrame().empty()) return D3DERR_INVALIDCALL;
  return CopyFrameToScreenSurface(m_window, m_lastFrame.data(), m_lastFrameWidth, m_lastFrameHeight, pDestSurface)
             ? D3D_OK
             : D3DERR_INVALIDCALL;
}

STDMETHODIMP Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                 IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                 D3DTEXTUREFILTERTYPE Filter) {
  SurfaceBase* from = OwnSurface(pSourceSurface, this);
  SurfaceBase* to = OwnSurface(pDestSurface, this);
  if (!from || !to || from == to) return D3DERR_INVALIDCALL;
  if (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT && Filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& fd = from->Desc();
  const D3DSURFACE_DESC& td = to->Desc();
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  if (from->IsDepthStencil() || to->IsDepthStencil()) {
    // Depth-stencil copies: whole surfaces of one format, size and sample
    // count, outside a scene.
    if (!from->IsDepthStencil() || !to->IsDepthStencil() || pSourceRect || pDestRect || m_inScene ||
        fd.Format != td.Format || fd.Width != td.Width || fd.Height != td.Height ||
        fd.MultiSampleType != td.MultiSampleType)
      return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(fd.Format);
    const bool stencil = info && info->hasStencil;
    BlitImages(from->Image(), WholeOf(fd), to->Image(), WholeOf(td),
               GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0), GL_NEAREST, stencil);
    return D3D_OK;
  }
  RECT fromRect{}, toRect{};
  if (!RectIn(pSourceRect, fd, &fromRect) || !RectIn(pDestRect, td, &toRect)) return D3DERR_INVALIDCALL;
  // Into render targets (surfaces, render-target texture levels, the back
  // buffer), single-sampled.
  if (!to->IsRenderTarget() || !to->Image() || td.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  const bool sameSize = fromRect.right - fromRect.left == toRect.right - toRect.left &&
                        fromRect.bottom - fromRect.top == toRect.bottom - toRect.top;
  if (!from->IsRenderTarget()) {
    // From an offscreen plain surface in the default pool: unscaled, in the
    // destination's format.
    const FormatInfo* info = FindFormat(fd.Format);
    if (fd.Pool != D3DPOOL_DEFAULT || !from->Memory() || !info || fd.Format != td.Format || !sameSize ||
        dynamic_cast<TextureLevelSurface*>(from))
      return D3DERR_INVALIDCALL;
    return WriteImage(to->Image(), *info, toRect, from->Memory() + OffsetOf(*info, fd.Width, fromRect.left, fromRect.top),
                      PitchOf(*info, fd.Width))
               ? D3D_OK
               : D3DERR_DRIVERINTERNALERROR;
  }
  // A multisampled source is resolved, unscaled.
  const bool multisampled = fd.MultiSampleType != D3DMULTISAMPLE_NONE;
  if (multisampled && !sameSize) return D3DERR_INVALIDCALL;
  BlitImages(from->Image(), fromRect, to->Image(), toRect, GL_COLOR_BUFFER_BIT,
             Filter == D3DTEXF_LINEAR && !multisampled ? GL_LINEAR : GL_NEAREST, false);
  return D3D_OK;
}

STDMETHODIMP Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) {
  // Render targets and offscreen plain surfaces of the default pool; the
  // viewport and scissor rectangle play no part.
  SurfaceBase* surface = OwnSurface(pSurface, this);
  if (!surface) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& desc = surface->Desc();
  auto* plain = dynamic_cast<PlainSurface*>(surface);
  if (!surface->IsRenderTarget() && !(plain && desc.Pool == D3DPOOL_DEFAULT)) return D3DERR_INVALIDCALL;
  RECT rect{};
  if (!RectIn(pRect, desc, &rect)) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(desc.Format);
  if (!info || info->kind != FormatKind::Colour) return D3DERR_INVALIDCALL;
  if (plain) {
    uint8_t texel[16];
    EncodeColour(*info, color, texel);
    const UINT pitch = PitchOf(*info, desc.Width);
    for (LONG y = rect.top; y < rect.bottom; ++y)
      for (LONG x = rect.left; x < rect.right; ++x)
        std::memcpy(plain->Bits() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * info->bytesPerPixel,
                    texel, static_cast<size_t>(info->bytesPerPixel));
    return D3D_OK;
  }
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  glBindFramebuffer(GL_FRAMEBUFFER, m_drawScratch);
  AttachImage(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, surface->Image());
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  ClearColourOf(color);
  glClear(GL_COLOR_BUFFER_BIT);
  AttachImage(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, {});
  glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
  m_pipeline.ForgetClearedState();
  CheckGL("ColorFill");
  return D3D_OK;
}

STDMETHODIMP Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                   IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) {
  // A system-memory surface into a default-pool one of the same format,
  // unscaled; the rectangle lands at the point given, or at its own place.
  SurfaceBase* from = OwnSurface(pSourceSurface, this);
  SurfaceBase* to = OwnSurface(pDestinationSurface, this);
  if (!from || !to) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& fd = from->Desc();
  const D3DSURFACE_DESC& td = to->Desc();
  const FormatInfo* info = FindFormat(fd.Format);
  if (fd.Pool != D3DPOOL_SYSTEMMEM || td.Pool != D3DPOOL_DEFAULT || fd.Format != td.Format || !info ||
      info->kind == FormatKind::Depth || td.MultiSampleType != D3DMULTISAMPLE_NONE || !from->Memory())
    return D3DERR_INVALIDCALL;
  RECT fromRect{};
  if (!RectIn(pSourceRect, fd, &fromRect) || !BlockAligned(*info, fromRect, fd)) return D3DERR_INVALIDCALL;
  const POINT at = pDestPoint ? *pDestPoint : POINT{fromRect.left, fromRect.top};
  const RECT toRect = {at.x, at.y, at.x + (fromRect.right - fromRect.left), at.y + (fromRect.bottom - fromRect.top)};
  RECT checked{};
  if (!RectIn(&toRect, td, &checked) || !BlockAligned(*info, toRect, td)) return D3DERR_INVALIDCALL;
  const uint8_t* source = from->Memory() + OffsetOf(*info, fd.Width, fromRect.left, fromRect.top);
  const UINT sourcePitch = PitchOf(*info, fd.Width);
  if (uint8_t* memory = to->Memory()) {
    // A destination that keeps a memory copy (dynamic textures) takes the rows there first.
    const UINT pitch = PitchOf(*info, td.Width);
    const UINT width = static_cast<UINT>(toRect.right - toRect.left);
    const UINT rowBytes = info->kind == FormatKind::Compressed ? PitchOf(*info, width)
                                                               : width * static_cast<UINT>(info->bytesPerPixel);
    const UINT rows = RowsOf(*info, static_cast<UINT>(toRect.bottom - toRect.top));
    uint8_t* dest = memory + OffsetOf(*info, td.Width, toRect.left, toRect.top);
    for (UINT row = 0; row < rows; ++row)
      std::memcpy(dest + static_cast<size_t>(row) * pitch, source + static_cast<size_t>(row) * sourcePitch,
                  rowBytes);
    to->MemoryChanged();
    return D3D_OK;
  }
  return WriteImage(to->Image(), *info, toRect, source, sourcePitch) ? D3D_OK : D3DERR_INVALIDCALL;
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
