// Presentation, device loss and Reset: Present makes the back buffer the front
// buffer and shows it where the window backend says (a GL window surface, the
// backend's frame memory, or nowhere until a capture asks), honouring the
// present interval; a fullscreen device that loses
// the focus or is minimised is lost until it is active again and reset.
#include <algorithm>
#include <utility>

#include "bridge/window_bridge.h"
#include "d3d9/device.h"
#include "d3d9/direct3d.h"
#include "d3d9/formats.h"
#include "d3d9/frame_copies.h"
#include "d3d9/surface.h"
#include "diagnostics/layer_messages.h"

namespace prism::d3d9 {

void Device::UpdateLoss() {
  if (m_forcedLoss) {
    m_loss = Loss::Lost;
    return;
  }
  const bool active = m_pp.Windowed || (bridge::WindowHasFocus(m_focus ? m_focus : m_window) &&
                                        !bridge::IsWindowMinimized(m_window));
  if (!active)
    m_loss = Loss::Lost;
  else if (m_loss == Loss::Lost)
    m_loss = Loss::NotReset;
}

void Device::ForceLoss() {
  m_forcedLoss = true;
  m_loss = Loss::Lost;
}

void Device::EndForcedLoss() {
  m_forcedLoss = false;
  if (m_loss == Loss::Lost) UpdateLoss();
}

STDMETHODIMP Device::TestCooperativeLevel() {
  UpdateLoss();
  switch (m_loss) {
    case Loss::Lost:
      return D3DERR_DEVICELOST;
    case Loss::NotReset:
      return D3DERR_DEVICENOTRESET;
    default:
      return D3D_OK;
  }
}

void Device::FlipToFront() {
  const GLint w = static_cast<GLint>(m_pp.BackBufferWidth), h = static_cast<GLint>(m_pp.BackBufferHeight);
  if (m_samples == 0 && m_pp.SwapEffect != D3DSWAPEFFECT_COPY) {
    // The back buffer's content after Present is undefined (DISCARD) or the
    // old front buffer (FLIP): the two colour buffers trade places, nothing is copied.
    std::swap(m_colour, m_frontColour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frontFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_frontColour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  } else {
    // COPY keeps the back buffer as it is, so the front gets a copy; a
    // multisampled back buffer is resolved into it (the display needs one sample).
    CountFrameBytesCopiedOnGpu(static_cast<size_t>(w) * h * FindFormat(m_pp.BackBufferFormat)->bytesPerPixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frontFbo);
    // The blit obeys the scissor test; put it back as the pipeline left it.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  // Framebuffers holding the back buffer now hold the other colour buffer.
  InvalidateDrawFramebuffer();
  m_presentPending = true;
  ReleaseHeldFront();
}

void Device::HoldFrontAcrossReset() {
  // Only a frame nobody has read yet is worth keeping; one held already is the newest.
  if (!m_presentPending || m_heldFrontFbo) return;
  m_heldFrontFbo = m_frontFbo;
  m_heldFrontColour = m_frontColour;
  m_frontFbo = m_frontColour = 0;
}

void Device::ReleaseHeldFront() {
  if (!m_heldFrontFbo) return;
  glDeleteFramebuffers(1, &m_heldFrontFbo);
  glDeleteRenderbuffers(1, &m_heldFrontColour);
  m_heldFrontFbo = m_heldFrontColour = 0;
}

void Device::ReadFrontPixels(const FrontBuffer& front, void* pixels, int pitch) const {
  const UINT w = front.width, h = front.height;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, front.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  CountFrameBytesReadBack(static_cast<size_t>(w) * h * 4);
  // The display shows colour only: the front buffer reads back opaque.
  if (front.opaque) return;
  for (UINT y = 0; y < h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch;
    for (UINT x = 0; x < w; ++x) row[x * 4 + 3] = 0xFF;
  }
}

Device::FrontBuffer Device::OwnFront() const {
  return {m_heldFrontFbo ? m_heldFrontFbo : m_frontFbo, m_lastFrameWidth, m_lastFrameHeight, m_lastFrameOpaque};
}

void Device::ReadPresentedFrame() const {
  if (!m_presentPending || !(m_heldFrontFbo || m_frontFbo) || !MakeCurrent()) return;
  m_presentPending = false;
  m_lastFrame.resize(static_cast<size_t>(m_lastFrameWidth) * m_lastFrameHeight * 4);
  ReadFrontPixels(OwnFront(), m_lastFrame.data(), static_cast<int>(m_lastFrameWidth * 4));
}

const std::vector<uint8_t>& Device::LastFrame() const {
  ReadPresentedFrame();
  return m_lastFrame;
}

namespace {

// Says once per path how frames reach the screen.
void LogPresentPath(bool windowSurface) {
  static bool saidSurface = false, saidReadBack = false;
  bool& said = windowSurface ? saidSurface : saidReadBack;
  if (said) return;
  said = true;
  diag::Report(windowSurface ? diag::Message::PresentWindowSurface : diag::Message::PresentReadBack);
}

}  // namespace

int DisplayFramesOf(UINT interval) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
      return 0;
    case D3DPRESENT_INTERVAL_TWO:
      return 2;
    case D3DPRESENT_INTERVAL_THREE:
      return 3;
    case D3DPRESENT_INTERVAL_FOUR:
      return 4;
    default:
      return 1;  // DEFAULT and ONE
  }
}

bool Device::ShowInWindowSurface(HWND target, const FrontBuffer& front, const bridge::NativeWindowSurface& native,
                                 int interval) {
  WindowSurface* surface = WindowSurface::For(*m_driver, target, native);
  if (!surface) return false;
  // Display frames the swap does not wait for itself are waited for by the clock.
  for (int i = surface->SwapWaits(interval); i < interval; ++i) bridge::WaitForVerticalBlank(target);
  bool bound = false;
  const bool shown = surface->Show(m_context, front.framebuffer, static_cast<int>(front.width),
                                   static_cast<int>(front.height), native, interval, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  m_pipeline.ForgetFramebuffer();  // the draws' framebuffer may be another
  // The viewport and scissor GL gave the context with the surface are not the device's.
  if (bound) m_pipeline.ForgetGLState();
  if (!shown) WindowSurface::Discard(surface);
  return shown;
}

void Device::ShowThroughFrameMemory(HWND target, const FrontBuffer& front) {
  // Straight into the window's frame memory where the backend offers it.
  const int w = static_cast<int>(front.width), h = static_cast<int>(front.height);
  void* pixels = nullptr;
  int pitch = 0;
  if (bridge::BeginShowFrame(target, w, h, &pixels, &pitch)) {
    ReadFrontPixels(front, pixels, pitch);
    bridge::EndShowFrame(target);
    return;
  }
  std::vector<uint8_t> frame;
  const uint8_t* bytes = nullptr;
  if (front.framebuffer == OwnFront().framebuffer) {
    ReadPresentedFrame();
    bytes = m_lastFrame.data();
  } else {
    frame.resize(static_cast<size_t>(w) * h * 4);
    ReadFrontPixels(front, frame.data(), w * 4);
    bytes = frame.data();
  }
  bridge::ShowFrame(target, bytes, w, h, w * 4);
  CountFrameBytesReadBack(static_cast<size_t>(w) * h * 4);
}

const char* Device::ShowFront(HWND target, const FrontBuffer& front, int interval) {
  bridge::NativeWindowSurface native{};
  const bridge::PresentRoute route =
      bridge::IsWindowAlive(target) ? bridge::RouteOfPresent(target, &native) : bridge::PresentRoute::Keep;
  const char* path = "kept";
  if (route == bridge::PresentRoute::NativeWindow && ShowInWindowSurface(target, front, native, interval)) {
    LogPresentPath(true);
    path = "window surface";
  } else {
    for (int i = 0; i < interval; ++i) bridge::WaitForVerticalBlank(target);
    // Nothing shows the frame, so nothing else waits for it: the frame is
    // complete when the driver has finished it. Without the wait frames queue
    // up in the driver (the software rasteriser holds each one's binned scene).
    if (route == bridge::PresentRoute::Keep) glFinish();
    if (route != bridge::PresentRoute::Keep) {
      ShowThroughFrameMemory(target, front);
      LogPresentPath(false);
      path = "frame memory";
    }
  }
  CheckGL("Present");
  bridge::NotifyFramePresented(target);
  return path;
}

STDMETHODIMP Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                             const RGNDATA* pDirtyRegion) {
  // Only the whole back buffer into the device window is offered.
  if (pSourceRect || pDestRect || pDirtyRegion) return D3DERR_INVALIDCALL;
  HWND target = hDestWindowOverride ? hDestWindowOverride : m_window;
  if (!m_pp.Windowed && hDestWindowOverride) return D3DERR_INVALIDCALL;
  UpdateLoss();
  if (m_loss != Loss::None) return D3DERR_DEVICELOST;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;

  m_lastFrameWidth = m_pp.BackBufferWidth;
  m_lastFrameHeight = m_pp.BackBufferHeight;
  m_lastFrameOpaque = FindFormat(m_pp.BackBufferFormat)->internalFormat == GL_RGB8;
  FlipToFront();

  m_lastPresentPath = ShowFront(target, OwnFront(), DisplayFramesOf(m_pp.PresentationInterval));
  return D3D_OK;
}

STDMETHODIMP Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  UpdateLoss();
  if (m_loss == Loss::Lost) return D3DERR_DEVICELOST;
  // Volatile objects must be gone: default-pool resources, state blocks, and
  // application references to the back buffer and the automatic depth-stencil surface.
  if (m_defaultPoolResources > 0 || m_pipeline.HasLiveStateBlocks() || m_backBuffer->ExternalRefs() > 0 ||
      m_autoDepth->ExternalRefs() > 0) {
    m_loss = Loss::NotReset;
    return D3DERR_INVALIDCALL;
  }
  D3DPRESENT_PARAMETERS pp = *pPresentationParameters;
  if (!pp.hDeviceWindow) pp.hDeviceWindow = m_pp.hDeviceWindow;
  auto* d3d = static_cast<Direct3D9*>(m_d3d.Get());
  HRESULT hr = d3d->CompletePresentParameters(m_adapter, m_type, m_focus, &pp);
  if (FAILED(hr)) {
    m_loss = Loss::NotReset;
    return hr;
  }
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  const bool wasFullscreen = !m_pp.Windowed;
  // The presented frame stays on the GPU for GetFrontBufferData and the
  // capture until the next Present replaces it; nothing is read back here.
  HoldFrontAcrossReset();
  DestroyFramebuffer();
  const D3DPRESENT_PARAMETERS old = m_pp;
  m_pp = pp;
  m_window = pp.hDeviceWindow ? pp.hDeviceWindow : m_focus;
  hr = CreateFramebuffer();
  if (FAILED(hr)) {
    // Keep a working device in the old configuration; the caller must reset again.
    DestroyFramebuffer();
    m_pp = old;
    CreateFramebuffer();
    UseImplicitTargets();
    m_loss = Loss::NotReset;
    return hr;
  }
  m_pipeline.ResetState(m_pp.BackBufferWidth, m_pp.BackBufferHeight, m_pp.EnableAutoDepthStencil != FALSE);
  UseImplicitTargets();
  m_inScene = false;
  if (wasFullscreen && m_pp.Windowed) {
    bridge::LeaveFullscreen(m_window);
    m_fullscreenShown = false;
  } else if (!m_pp.Windowed) {
    bridge::EnterFullscreen(m_window, static_cast<int>(m_adapter));
    m_fullscreenShown = true;
  }
  m_loss = Loss::None;
  *pPresentationParameters = pp;
  CheckGL("Reset");
  return D3D_OK;
}

}  // namespace prism::d3d9
