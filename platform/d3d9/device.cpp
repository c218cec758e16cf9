// Device creation and lifetime, its framebuffer, and the methods it forwards
// to the pipeline or answers with the published defaults.
#include "d3d9/device.h"

#include <algorithm>
#include <cstring>

#include "bridge/window_bridge.h"
#include "d3d9/direct3d.h"
#include "d3d9/formats.h"
#include "d3d9/query.h"
#include "d3d9/surface.h"
#include "d3d9/swap_chain.h"

namespace prism::d3d9 {

// Runs a Direct3D 9 device on a GL context and draws into an off-screen framebuffer built from
// renderbuffers. Create makes the context, the pipeline and the framebuffer in that order, and the
// destructor takes them down. Draw calls bind m_fbo and go on to m_pipeline, as do most state
// calls; reads of the image pass through ResolveToSingleSample first when it is multisampled. The
// pipeline is told through ForgetGLState when GL state has been changed behind its back, and code
// added here that changes bindings must do the same. Other methods give fixed answers.
void RegisterForCapture(Device* device);
void UnregisterFromCapture(Device* device);

// Makes no GL calls: the new context is not current yet, and Create does the steps that can fail
// afterwards, when Release can clean up.
Device::Device(Direct3D9* d3d, GLDriver* driver, EGLContext context, UINT adapter, D3DDEVTYPE type, HWND focus,
               DWORD behavior)
    : m_d3d(d3d), m_driver(driver), m_context(context), m_adapter(adapter), m_type(type), m_focus(focus),
      m_behavior(behavior) {
  // The starting value; after this, SetSoftwareVertexProcessing changes it on devices created for
  // mixed processing.
  m_softwareVertexProcessing = (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
}

HRESULT Device::Create(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                       const D3DPRESENT_PARAMETERS& pp, Device** out) {
  *out = nullptr;
  GLDriver* driver = GLDriver::For(type);
  if (!driver) return D3DERR_NOTAVAILABLE;
  EGLContext context = driver->CreateContext();
  if (context == EGL_NO_CONTEXT) return D3DERR_OUTOFVIDEOMEMORY;
  Device* device = new Device(d3d, driver, context, adapter, type, focus, behavior);
  device->m_pp = pp;
  device->m_implicitChain = new ImplicitSwapChain(device);
  device->m_window = pp.hDeviceWindow ? pp.hDeviceWindow : focus;
  if (!device->MakeCurrent()) {
    device->Release();
    return D3DERR_DRIVERINTERNALERROR;
  }
  InstallGLDebugOutput();
  device->m_pipeline.SetDevice(device);
  device->m_pipeline.InitGL();
  const HRESULT hr = device->CreateFramebuffer();
  if (FAILED(hr)) {
    device->Release();
    return hr;
  }
  device->m_pipeline.ResetState(pp.BackBufferWidth, pp.BackBufferHeight, pp.EnableAutoDepthStencil != FALSE);
  device->UseImplicitTargets();
  if (!pp.Windowed) {
    bridge::EnterFullscreen(device->m_window, static_cast<int>(device->m_adapter));
    device->m_fullscreenShown = true;
  }
  CheckGL("CreateDevice");
  RegisterForCapture(device);
  *out = device;
  return D3D_OK;
}

Device::~Device() {
  UnregisterFromCapture(this);
  if (m_fullscreenShown) bridge::LeaveFullscreen(m_window);
  if (MakeCurrent()) {
    m_pipeline.ReleaseGL();
    DestroyFramebuffer();
    ReleaseHeldFront();
    CheckGL("Release (device)");
  }
  if (m_backBuffer) m_backBuffer->Destroy();
  if (m_autoDepth) m_autoDepth->Destroy();
  if (m_implicitChain) m_implicitChain->Destroy();
  m_driver->DestroyContext(m_context);
}

HRESULT Device::CreateFramebuffer() {
  const FormatInfo* colour = FindFormat(m_pp.BackBufferFormat);
  if (!colour) return D3DERR_INVALIDCALL;
  m_samples = std::max(0, GLSamplesOf(*m_driver, m_pp.BackBufferFormat, m_pp.MultiSampleType, m_pp.MultiSampleQuality));
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLsizei w = static_cast<GLsizei>(m_pp.BackBufferWidth), h = static_cast<GLsizei>(m_pp.BackBufferHeight);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glGenRenderbuffers(1, &m_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, colour->internalFormat, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  if (m_pp.EnableAutoDepthStencil) {
    const FormatInfo* depth = FindFormat(m_pp.AutoDepthStencilFormat);
    if (!depth || depth->kind != FormatKind::Depth) return D3DERR_INVALIDCALL;
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, depth->internalFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, m_depth);
  }
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  auto singleSample = [&](GLuint* fbo, GLuint* rb) {
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glGenRenderbuffers(1, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, *rb);
    glRenderbufferStorage(GL_RENDERBUFFER, colour->internalFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *rb);
  };
  if (m_samples > 0) singleSample(&m_resolveFbo, &m_resolveColour);
  singleSample(&m_frontFbo, &m_frontColour);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  const GLenum error = glGetError();
  if (error == GL_OUT_OF_MEMORY) return D3DERR_OUTOFVIDEOMEMORY;
  if (error != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) return D3DERR_NOTAVAILABLE;

  D3DSURFACE_DESC desc{};
  desc.Format = m_pp.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = m_pp.MultiSampleType;
  desc.MultiSampleQuality = m_pp.MultiSampleQuality;
  desc.Width = m_pp.BackBufferWidth;
  desc.Height = m_pp.BackBufferHeight;
  if (m_backBuffer)
    m_backBuffer->SetDesc(desc);
  else
    m_backBuffer = new ImplicitSurface(this, desc);
  desc.Format = m_pp.AutoDepthStencilFormat;
  desc.Usage = D3DUSAGE_DEPTHSTENCIL;
  if (m_autoDepth)
    m_autoDepth->SetDesc(desc);
  else
    m_autoDepth = new ImplicitSurface(this, desc);
  glGenFramebuffers(1, &m_readScratch);
  glGenFramebuffers(1, &m_drawScratch);
  m_pipeline.ForgetGLState();
  return D3D_OK;
}

void Device::DestroyFramebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m_framebuffers.Clear();
  InvalidateDrawFramebuffer();
  const GLuint framebuffers[] = {m_fbo, m_resolveFbo, m_frontFbo, m_readScratch, m_drawScratch};
  const GLuint renderbuffers[] = {m_colour, m_depth, m_resolveColour, m_frontColour};
  glDeleteFramebuffers(5, framebuffers);
  glDeleteRenderbuffers(4, renderbuffers);
  m_fbo = m_resolveFbo = m_colour = m_depth = m_resolveColour = m_frontFbo = m_frontColour = 0;
  m_readScratch = m_drawScratch = 0;
  m_pipeline.ForgetGLState();
}

bool Device::BindRenderTarget() {
  MakeCurrent();
  const GLuint framebuffer = DrawFramebuffer();
  m_pipeline.UseFramebuffer(framebuffer);
  return framebuffer != 0;
}

// Leaves GL_READ_FRAMEBUFFER on a framebuffer that glReadPixels can read, since GL refuses to read
// pixels from a multisampled one. Without multisampling that is m_fbo itself; otherwise the
// samples are merged into m_resolveFbo first. The caller must have the context current and must
// restore the read binding when done.
bool Device::ResolveToSingleSample() {
  if (m_samples == 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    return true;
  }
  const GLint w = static_cast<GLint>(m_pp.BackBufferWidth), h = static_cast<GLint>(m_pp.BackBufferHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
  // The scissor test also clips blits, so a rectangle left by the application would resolve only
  // part of the image. ForgetGLState below lets the pipeline set the test up again.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
  // Drawing goes back to the multisampled framebuffer; only the read side stays on the resolved
  // copy.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
  m_pipeline.ForgetGLState();
  return true;
}

bool Device::ReadBackBuffer(GLenum format, GLenum type, void* pixels, UINT pitch) {
  if (!MakeCurrent()) return false;
  ResolveToSingleSample();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Rows of the framebuffer are D3D rows (row 0 = top), see the pipeline's y flip.
  const FormatInfo* info = FindFormat(m_pp.BackBufferFormat);
  const int bpp = (type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8_REV ||
                   type == GL_UNSIGNED_INT_2_10_10_10_REV)
                      ? 4
                      : (info ? info->bytesPerPixel : 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / bpp));
  glReadPixels(0, 0, static_cast<GLsizei>(m_pp.BackBufferWidth), static_cast<GLsizei>(m_pp.BackBufferHeight), format,
               type, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  m_pipeline.ForgetFramebuffer();  // the draws' framebuffer may be another
  CheckGL("glReadPixels");
  return true;
}

// IUnknown-level queries and published defaults.

STDMETHODIMP_(UINT) Device::GetAvailableTextureMem() { return 512u * 1024u * 1024u; }
STDMETHODIMP Device::EvictManagedResources() { return D3D_OK; }

STDMETHODIMP Device::GetDirect3D(IDirect3D9** ppD3D9) {
  if (!ppD3D9) return D3DERR_INVALIDCALL;
  *ppD3D9 = m_d3d.Get();
  // The caller owns the reference added here and must release it, as with the other getters that
  // return interfaces.
  m_d3d->AddRef();
  return D3D_OK;
}

STDMETHODIMP Device::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  FillCaps(*m_driver, m_type, m_adapter, pCaps);
  return D3D_OK;
}

STDMETHODIMP Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) {
  if (!pMode || iSwapChain != 0) return D3DERR_INVALIDCALL;
  // In fullscreen the application is told the mode it asked for, with the back buffer's size,
  // whatever the desktop uses. A requested refresh rate of 0 means the default, so the desktop's
  // rate fills in.
  if (!m_pp.Windowed) {
    *pMode = {m_pp.BackBufferWidth, m_pp.BackBufferHeight, 0, m_pp.BackBufferFormat};
    D3DDISPLAYMODE desktop{};
    m_d3d->GetAdapterDisplayMode(m_adapter, &desktop);
    pMode->RefreshRate = m_pp.FullScreen_RefreshRateInHz ? m_pp.FullScreen_RefreshRateInHz : desktop.RefreshRate;
    // Display formats carry no alpha, so a back buffer format with alpha is reported as its X
    // counterpart of the same layout.
    if (pMode->Format == D3DFMT_A8R8G8B8) pMode->Format = D3DFMT_X8R8G8B8;
    if (pMode->Format == D3DFMT_A1R5G5B5) pMode->Format = D3DFMT_X1R5G5B5;
    return D3D_OK;
  }
  return m_d3d->GetAdapterDisplayMode(m_adapter, pMode);
}

STDMETHODIMP Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
  if (!pParameters) return D3DERR_INVALIDCALL;
  *pParameters = {m_adapter, m_type, m_focus, m_behavior};
  return D3D_OK;
}

// The bitmap and hot spot are not kept; the result only tells whether a bitmap was given.
STDMETHODIMP Device::SetCursorProperties(UINT, UINT, IDirect3DSurface9* pCursorBitmap) {
  return pCursorBitmap ? D3D_OK : D3DERR_INVALIDCALL;
}

STDMETHODIMP_(void) Device::SetCursorPosition(int X, int Y, DWORD) {
  // Windowed, the coordinates are desktop coordinates. Fullscreen, they are
  // back-buffer coordinates, mapped the way the back buffer is shown: scaled
  // to the monitor with its aspect kept, centred.
  if (m_pp.Windowed) {
    SetCursorPos(X, Y);
    return;
  }
  bridge::MonitorInfo monitor{};
  const int index = static_cast<int>(m_adapter);
  // Without a known monitor, or with an empty back buffer that would divide by zero below, the
  // coordinates are used unscaled.
  if (!bridge::GetMonitor(index, &monitor) || m_pp.BackBufferWidth == 0 || m_pp.BackBufferHeight == 0) {
    SetCursorPos(X, Y);
    return;
  }
  // The smaller ratio makes the whole image fit. For 800x600 on a 1920x1080 monitor at the origin
  // the ratios are 2.4 and 1.8, so the scale is 1.8, the image is 1440 wide, left is 240 and top
  // is 0. The point (400, 300) then lands on (960, 540), the centre of the monitor.
  const double scale = std::min(static_cast<double>(monitor.width) / m_pp.BackBufferWidth,
                                static_cast<double>(monitor.height) / m_pp.BackBufferHeight);
  const double left = monitor.x + (monitor.width - m_pp.BackBufferWidth * scale) / 2;
  const double top = monitor.y + (monitor.height - m_pp.BackBufferHeight * scale) / 2;
  SetCursorPos(static_cast<int>(left + X * scale), static_cast<int>(top + Y * scale));
}

STDMETHODIMP_(BOOL) Device::ShowCursor(BOOL) { return FALSE; }

STDMETHODIMP Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                               IDirect3DSwapChain9** pSwapChain) {
  if (!pSwapChain) return D3DERR_INVALIDCALL;
  *pSwapChain = nullptr;
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  if (TestCooperativeLevel() != D3D_OK) return D3DERR_DEVICELOST;
  D3DPRESENT_PARAMETERS pp = *pPresentationParameters;
  // Windowed and single-sampled here; the window is the focus window unless one is given.
  if (!pp.Windowed || pp.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (!pp.hDeviceWindow) pp.hDeviceWindow = m_focus;
  auto* d3d = static_cast<Direct3D9*>(m_d3d.Get());
  const HRESULT checked = d3d->CompletePresentParameters(m_adapter, m_type, m_focus, &pp);
  if (FAILED(checked)) return checked;
  if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  AdditionalSwapChain* chain = nullptr;
  const HRESULT hr = AdditionalSwapChain::Create(this, pp, &chain);
  if (FAILED(hr)) return hr;
  *pPresentationParameters = pp;
  *pSwapChain = chain;
  return D3D_OK;
}

STDMETHODIMP Device::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) {
  // Only the implicit swap chain is counted here; additional ones are their creators'.
  if (!pSwapChain) return D3DERR_INVALIDCALL;
  *pSwapChain = nullptr;
  if (iSwapChain != 0) return D3DERR_INVALIDCALL;
  m_implicitChain->AddRef();
  *pSwapChain = m_implicitChain;
  return D3D_OK;
}

STDMETHODIMP_(UINT) Device::GetNumberOfSwapChains() { return 1; }

STDMETHODIMP Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                   IDirect3DSurface9** ppBackBuffer) {
  if (!ppBackBuffer) return D3DERR_INVALIDCALL;
  *ppBackBuffer = nullptr;
  // With a BackBufferCount of 2, indices 0 and 1 are accepted and return the same surface; index 2
  // is refused.
  if (iSwapChain != 0 || iBackBuffer >= m_pp.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  // Every back buffer of the chain is the one framebuffer the device renders into.
  m_backBuffer->AddRef();
  *ppBackBuffer = m_backBuffer;
  return D3D_OK;
}

STDMETHODIMP Device::GetRasterStatus(UINT, D3DRASTER_STATUS* pRasterStatus) {
  if (pRasterStatus) *pRasterStatus = {FALSE, 0};
  return D3DERR_INVALIDCALL;
}

STDMETHODIMP Device::SetDialogBoxMode(BOOL) { return D3D_OK; }
STDMETHODIMP_(void) Device::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}
STDMETHODIMP_(void) Device::GetGammaRamp(UINT, D3DGAMMARAMP* pRamp) {
  if (!pRamp) return;
  // An identity ramp, since SetGammaRamp has no effect. Multiplying by 257 spreads 8 bits over 16
  // exactly: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
  for (int i = 0; i < 256; ++i) pRamp->red[i] = pRamp->green[i] = pRamp->blue[i] = static_cast<WORD>(i * 257);
}

STDMETHODIMP Device::BeginScene() {
  // Scenes do not nest: a second BeginScene before EndScene fails and leaves the open scene as it
  // was.
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

STDMETHODIMP Device::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  // Starts the queued GL work without waiting for it to finish.
  if (MakeCurrent()) glFlush();
  return D3D_OK;
}

// State forwarded to the pipeline.

STDMETHODIMP Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  return m_pipeline.SetTransform(State, pMatrix);
}
STDMETHODIMP Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  return m_pipeline.GetTransform(State, pMatrix);
}
STDMETHODIMP Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  return m_pipeline.MultiplyTransform(State, pMatrix);
}
STDMETHODIMP Device::SetViewport(const D3DVIEWPORT9* pViewport) {
  // The viewport lies within render target 0.
  const D3DSURFACE_DESC& target = RenderTarget0()->Desc();
  if (pViewport && (static_cast<uint64_t>(pViewport->X) + pViewport->Width > target.Width ||
                    static_cast<uint64_t>(pViewport->Y) + pViewport->Height > target.Height))
    return D3DERR_INVALIDCALL;
  return m_pipeline.SetViewport(pViewport);
}
STDMETHODIMP Device::GetViewport(D3DVIEWPORT9* pViewport) { return m_pipeline.GetViewport(pViewport); }
STDMETHODIMP Device::SetMaterial(const D3DMATERIAL9* pMaterial) { return m_pipeline.SetMaterial(pMaterial); }
STDMETHODIMP Device::GetMaterial(D3DMATERIAL9* pMaterial) { return m_pipeline.GetMaterial(pMaterial); }
STDMETHODIMP Device::SetLight(DWORD Index, const D3DLIGHT9* pLight) { return m_pipeline.SetLight(Index, pLight); }
STDMETHODIMP Device::GetLight(DWORD Index, D3DLIGHT9* pLight) { return m_pipeline.GetLight(Index, pLight); }
STDMETHODIMP Device::LightEnable(DWORD Index, BOOL Enable) { return m_pipeline.LightEnable(Index, Enable); }
STDMETHODIMP Device::GetLightEnable(DWORD Index, BOOL* pEnable) { return m_pipeline.GetLightEnable(Index, pEnable); }
STDMETHODIMP Device::SetClipPlane(DWORD Index, const float* pPlane) { return m_pipeline.SetClipPlane(Index, pPlane); }
STDMETHODIMP Device::GetClipPlane(DWORD Index, float* pPlane) { return m_pipeline.GetClipPlane(Index, pPlane); }
STDMETHODIMP Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  return m_pipeline.SetRenderState(State, Value);
}
STDMETHODIMP Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  return m_pipeline.GetRenderState(State, pValue);
}
STDMETHODIMP Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
  return m_pipeline.CreateStateBlock(Type, ppSB);
}
STDMETHODIMP Device::BeginStateBlock() { return m_pipeline.BeginStateBlock(); }
STDMETHODIMP Device::EndStateBlock(IDirect3DStateBlock9** ppSB) { return m_pipeline.EndStateBlock(ppSB); }
STDMETHODIMP Device::SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) {
  return pClipStatus ? D3D_OK : D3DERR_INVALIDCALL;
}
STDMETHODIMP Device::GetClipStatus(D3DCLIPSTATUS9* pClipStatus) {
  if (!pClipStatus) return D3DERR_INVALIDCALL;
  *pClipStatus = {0, 0};
  return D3D_OK;
}
STDMETHODIMP Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  return m_pipeline.GetTexture(Stage, ppTexture);
}
STDMETHODIMP Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  return m_pipeline.SetTexture(Stage, pTexture);
}
STDMETHODIMP Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  return m_pipeline.GetTextureStageState(Stage, Type, pValue);
}
STDMETHODIMP Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  return m_pipeline.SetTextureStageState(Stage, Type, Value);
}
STDMETHODIMP Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  return m_pipeline.GetSamplerState(Sampler, Type, pValue);
}
STDMETHODIMP Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  return m_pipeline.SetSamplerState(Sampler, Type, Value);
}
STDMETHODIMP Device::ValidateDevice(DWORD* pNumPasses) {
  if (!pNumPasses) return D3DERR_INVALIDCALL;
  *pNumPasses = 1;
  return D3D_OK;
}
STDMETHODIMP Device::SetPaletteEntries(UINT, const PALETTEENTRY*) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::SetCurrentTexturePalette(UINT) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::GetCurrentTexturePalette(UINT*) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::SetScissorRect(const RECT* pRect) { return m_pipeline.SetScissorRect(pRect); }
STDMETHODIMP Device::GetScissorRect(RECT* pRect) { return m_pipeline.GetScissorRect(pRect); }
STDMETHODIMP Device::SetSoftwareVertexProcessing(BOOL bSoftware) {
  if (!(m_behavior & D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
  m_softwareVertexProcessing = bSoftware ? TRUE : FALSE;
  return D3D_OK;
}
STDMETHODIMP_(BOOL) Device::GetSoftwareVertexProcessing() { return m_softwareVertexProcessing; }
STDMETHODIMP Device::SetNPatchMode(float nSegments) { return nSegments == 0.0f ? D3D_OK : D3DERR_INVALIDCALL; }
STDMETHODIMP_(float) Device::GetNPatchMode() { return 0.0f; }

// Drawing: into the back buffer's framebuffer.

STDMETHODIMP Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  if (!BindRenderTarget()) return D3DERR_INVALIDCALL;
  const HRESULT hr = m_pipeline.DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
  CheckGL("DrawPrimitive");
  return hr;
}
STDMETHODIMP Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                          UINT NumVertices, UINT startIndex, UINT primCount) {
  if (!BindRenderTarget()) return D3DERR_INVALIDCALL;
  const HRESULT hr = m_pipeline.DrawIndexedPrimitive(PrimitiveType, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex,
                                         primCount);
  CheckGL("DrawIndexedPrimitive");
  return hr;
}
STDMETHODIMP Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                     const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  if (!BindRenderTarget()) return D3DERR_INVALIDCALL;
  const HRESULT hr = m_pipeline.DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride);
  CheckGL("DrawPrimitiveUP");
  return hr;
}
STDMETHODIMP Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                            UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  if (!BindRenderTarget()) return D3DERR_INVALIDCALL;
  const HRESULT hr = m_pipeline.DrawIndexedPrimitiveUP(PrimitiveType, MinVertexIndex, NumVertices, PrimitiveCount, pIndexData,
                                           IndexDataFormat, pVertexStreamZeroData, VertexStreamZeroStride);
  CheckGL("DrawIndexedPrimitiveUP");
  return hr;
}
STDMETHODIMP Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
  return D3DERR_INVALIDCALL;
}
STDMETHODIMP Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                             IDirect3DVertexDeclaration9** ppDecl) {
  return m_pipeline.CreateVertexDeclaration(pVertexElements, ppDecl);
}
STDMETHODIMP Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  return m_pipeline.SetVertexDeclaration(pDecl);
}
STDMETHODIMP Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
  return m_pipeline.GetVertexDeclaration(ppDecl);
}
STDMETHODIMP Device::SetFVF(DWORD FVF) { return m_pipeline.SetFVF(FVF); }
STDMETHODIMP Device::GetFVF(DWORD* pFVF) { return m_pipeline.GetFVF(pFVF); }
STDMETHODIMP Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                     UINT Stride) {
  return m_pipeline.SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
}
STDMETHODIMP Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                     UINT* pStride) {
  return m_pipeline.GetStreamSource(StreamNumber, ppStreamData, pOffsetInBytes, pStride);
}
STDMETHODIMP Device::SetStreamSourceFreq(UINT StreamNumber, UINT Setting) {
  return m_pipeline.SetStreamSourceFreq(StreamNumber, Setting);
}
STDMETHODIMP Device::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) {
  return m_pipeline.GetStreamSourceFreq(StreamNumber, pSetting);
}
STDMETHODIMP Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) { return m_pipeline.SetIndices(pIndexData); }
STDMETHODIMP Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData) { return m_pipeline.GetIndices(ppIndexData); }
STDMETHODIMP Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::DeletePatch(UINT) { return D3DERR_INVALIDCALL; }
STDMETHODIMP Device::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) {
  // Without an out pointer, the answer is whether the type is served.
  if (ppQuery) *ppQuery = nullptr;
  if (Type < D3DQUERYTYPE_VCACHE || Type > D3DQUERYTYPE_CACHEUTILIZATION) return D3DERR_INVALIDCALL;
  if (!Query::Serves(Type)) return D3DERR_NOTAVAILABLE;
  if (!ppQuery) return D3D_OK;
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  Query* query = nullptr;
  const HRESULT hr = Query::Create(this, Type, &query);
  if (FAILED(hr)) return hr;
  *ppQuery = query;
  return D3D_OK;
}

void Device::BeginOcclusion(Query* query) {
  if (m_occlusion && m_occlusion != query) m_occlusion->EndOcclusion();
  m_occlusion = query;
}

void Device::EndOcclusion(Query* query) {
  if (m_occlusion == query) m_occlusion = nullptr;
}

void Device::ForgetQuery(Query* query) {
  if (m_occlusion != query) return;
  if (MakeCurrent()) query->EndOcclusion();
  m_occlusion = nullptr;
}

}  // namespace prism::d3d9
