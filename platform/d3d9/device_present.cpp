// Presentation, device loss and Reset: Present hands the frame to the window
// backend and honours the present interval; a fullscreen device that loses
// the focus or is minimised is lost until it is active again and reset.
#include <algorithm>
#include <cstdlib>

#include "bridge/window_bridge.h"
#include "d3d9/device.h"
#include "d3d9/direct3d.h"
#include "d3d9/surface.h"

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

void Device::KeepPresentedFrame() {
  const GLsizei w = static_cast<GLsizei>(m_pp.BackBufferWidth), h = static_cast<GLsizei>(m_pp.BackBufferHeight);
  if (!m_presentFbo) {
    glGenFramebuffers(1, &m_presentFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_presentFbo);
    glGenRenderbuffers(1, &m_presentColour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_presentColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_presentColour);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  }
  ResolveToSingleSample();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_presentFbo);
  // The blit obeys the scissor test; put it back as the pipeline left it.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFlush();
  m_presentPending = true;
}

void Device::ReadPresentedPixels(void* pixels, int pitch) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_presentFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
  // An RGB8 source reads back with alpha 0xFF: the display shows colour only.
  glReadPixels(0, 0, static_cast<GLsizei>(m_lastFrameWidth), static_cast<GLsizei>(m_lastFrameHeight), GL_BGRA,
               GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
}

void Device::ReadPresentedFrame() const {
  if (!m_presentPending || !m_presentFbo || !MakeCurrent()) return;
  m_presentPending = false;
  m_lastFrame.resize(static_cast<size_t>(m_lastFrameWidth) * m_lastFrameHeight * 4);
  ReadPresentedPixels(m_lastFrame.data(), static_cast<int>(m_lastFrameWidth * 4));
}

const std::vector<uint8_t>& Device::LastFrame() const {
  ReadPresentedFrame();
  return m_lastFrame;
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

  const UINT w = m_pp.BackBufferWidth, h = m_pp.BackBufferHeight;
  KeepPresentedFrame();
  m_lastFrameWidth = w;
  m_lastFrameHeight = h;
  // The frame is read back only when asked for (GetFrontBufferData), or every
  // frame when a capture is due at exit (the GL driver may be gone by then).
  if (const char* capture = std::getenv("PRISM_CAPTURE"); capture && *capture) ReadPresentedFrame();

  const UINT interval = m_pp.PresentationInterval;
  int waits = 1;
  if (interval == D3DPRESENT_INTERVAL_IMMEDIATE) waits = 0;
  else if (interval == D3DPRESENT_INTERVAL_TWO) waits = 2;
  else if (interval == D3DPRESENT_INTERVAL_THREE) waits = 3;
  else if (interval == D3DPRESENT_INTERVAL_FOUR) waits = 4;
  for (int i = 0; i < waits; ++i) bridge::WaitForVerticalBlank(target);

  if (!bridge::IsHeadless() && bridge::IsWindowAlive(target)) {
    // Straight into the window's frame memory where the backend offers it.
    void* pixels = nullptr;
    int pitch = 0;
    if (bridge::BeginShowFrame(target, static_cast<int>(w), static_cast<int>(h), &pixels, &pitch)) {
      ReadPresentedPixels(pixels, pitch);
      bridge::EndShowFrame(target);
    } else {
      ReadPresentedFrame();
      bridge::ShowFrame(target, m_lastFrame.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w * 4));
    }
  }
  CheckGL("Present");
  bridge::NotifyFramePresented(target);
  return D3D_OK;
}

STDMETHODIMP Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  UpdateLoss();
  if (m_loss == Loss::Lost) return D3DERR_DEVICELOST;
  // Volatile objects must be gone: default-pool resources, state blocks, and
  // application references to the back buffer.
  if (m_defaultPoolResources > 0 || m_pipeline.HasLiveStateBlocks() || m_backBuffer->ExternalRefs() > 0) {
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
    m_loss = Loss::NotReset;
    return hr;
  }
  m_pipeline.ResetState(m_pp.BackBufferWidth, m_pp.BackBufferHeight, m_pp.EnableAutoDepthStencil != FALSE);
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
