// The Direct3D 9 device: a GL context sharing with its driver's root context,
// an off-screen framebuffer with exactly the back buffer asked for,
// presentation, loss and reset, resource creation. State and drawing are
// forwarded to the Pipeline it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "d3d9/com_object.h"
#include "d3d9/framebuffer_cache.h"
#include "d3d9/gl_driver.h"
#include "d3d9/pipeline.h"
#include "d3d9/window_surface.h"

namespace prism::d3d9 {

class Direct3D9;
class ImplicitSurface;
class ImplicitSwapChain;
class Query;
class SurfaceBase;
struct FormatInfo;

class Device final : public ComObject<IDirect3DDevice9> {
 public:
  static HRESULT Create(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                        const D3DPRESENT_PARAMETERS& pp, Device** out);

  STDMETHOD(TestCooperativeLevel)() override;
  STDMETHOD_(UINT, GetAvailableTextureMem)() override;
  STDMETHOD(EvictManagedResources)() override;
  STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) override;
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
  STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
  STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
  STDMETHOD(SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
  STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) override;
  STDMETHOD_(BOOL, ShowCursor)(BOOL bShow) override;
  STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                       IDirect3DSwapChain9** pSwapChain) override;
  STDMETHOD(GetSwapChain)(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
  STDMETHOD_(UINT, GetNumberOfSwapChains)() override;
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion) override;
  STDMETHOD(GetBackBuffer)(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                           IDirect3DSurface9** ppBackBuffer) override;
  STDMETHOD(GetRasterStatus)(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
  STDMETHOD(SetDialogBoxMode)(BOOL bEnableDialogs) override;
  STDMETHOD_(void, SetGammaRamp)(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
  STDMETHOD_(void, GetGammaRamp)(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
  STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                           IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  STDMETHOD(CreateVolumeTexture)(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                 HANDLE* pSharedHandle) override;
  STDMETHOD(CreateCubeTexture)(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
  STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  STDMETHOD(CreateIndexBuffer)(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
  STDMETHOD(CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                HANDLE* pSharedHandle) override;
  STDMETHOD(CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                       BOOL Discard, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) override;
  STDMETHOD(UpdateSurface)(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                           IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
  STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* pSourceTexture,
                           IDirect3DBaseTexture9* pDestinationTexture) override;
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
  STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
  STDMETHOD(StretchRect)(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                         IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                         D3DTEXTUREFILTERTYPE Filter) override;
  STDMETHOD(ColorFill)(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
  STDMETHOD(CreateOffscreenPlainSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) override;
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) override;
  STDMETHOD(BeginScene)() override;
  STDMETHOD(EndScene)() override;
  STDMETHOD(Clear)(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                   DWORD Stencil) override;
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  STDMETHOD(SetViewport)(const D3DVIEWPORT9* pViewport) override;
  STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) override;
  STDMETHOD(SetMaterial)(const D3DMATERIAL9* pMaterial) override;
  STDMETHOD(GetMaterial)(D3DMATERIAL9* pMaterial) override;
  STDMETHOD(SetLight)(DWORD Index, const D3DLIGHT9* pLight) override;
  STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9* pLight) override;
  STDMETHOD(LightEnable)(DWORD Index, BOOL Enable) override;
  STDMETHOD(GetLightEnable)(DWORD Index, BOOL* pEnable) override;
  STDMETHOD(SetClipPlane)(DWORD Index, const float* pPlane) override;
  STDMETHOD(GetClipPlane)(DWORD Index, float* pPlane) override;
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) override;
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
  STDMETHOD(BeginStateBlock)() override;
  STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) override;
  STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9* pClipStatus) override;
  STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* pClipStatus) override;
  STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  STDMETHOD(ValidateDevice)(DWORD* pNumPasses) override;
  STDMETHOD(SetPaletteEntries)(UINT PaletteNumber, const PALETTEENTRY* pEntries) override;
  STDMETHOD(GetPaletteEntries)(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
  STDMETHOD(SetCurrentTexturePalette)(UINT PaletteNumber) override;
  STDMETHOD(GetCurrentTexturePalette)(UINT* PaletteNumber) override;
  STDMETHOD(SetScissorRect)(const RECT* pRect) override;
  STDMETHOD(GetScissorRect)(RECT* pRect) override;
  STDMETHOD(SetSoftwareVertexProcessing)(BOOL bSoftware) override;
  STDMETHOD_(BOOL, GetSoftwareVertexProcessing)() override;
  STDMETHOD(SetNPatchMode)(float nSegments) override;
  STDMETHOD_(float, GetNPatchMode)() override;
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                  UINT NumVertices, UINT startIndex, UINT primCount) override;
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                             const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                    UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  STDMETHOD(ProcessVertices)(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                             IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                             DWORD Flags) override;
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9* pVertexElements,
                                     IDirect3DVertexDeclaration9** ppDecl) override;
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* pDecl) override;
  STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** ppDecl) override;
  STDMETHOD(SetFVF)(DWORD FVF) override;
  STDMETHOD(GetFVF)(DWORD* pFVF) override;
  STDMETHOD(CreateVertexShader)(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* pShader) override;
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** ppShader) override;
  STDMETHOD(SetVertexShaderConstantF)(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  STDMETHOD(GetVertexShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  STDMETHOD(SetVertexShaderConstantI)(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  STDMETHOD(GetVertexShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  STDMETHOD(SetVertexShaderConstantB)(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  STDMETHOD(GetVertexShaderConstantB)(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
  STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                             UINT Stride) override;
  STDMETHOD(GetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                             UINT* pStride) override;
  STDMETHOD(SetStreamSourceFreq)(UINT StreamNumber, UINT Setting) override;
  STDMETHOD(GetStreamSourceFreq)(UINT StreamNumber, UINT* pSetting) override;
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* pIndexData) override;
  STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** ppIndexData) override;
  STDMETHOD(CreatePixelShader)(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* pShader) override;
  STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** ppShader) override;
  STDMETHOD(SetPixelShaderConstantF)(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  STDMETHOD(GetPixelShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  STDMETHOD(SetPixelShaderConstantI)(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  STDMETHOD(GetPixelShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  STDMETHOD(SetPixelShaderConstantB)(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  STDMETHOD(GetPixelShaderConstantB)(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
  STDMETHOD(DrawRectPatch)(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pRectPatchInfo) override;
  STDMETHOD(DrawTriPatch)(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pTriPatchInfo) override;
  STDMETHOD(DeletePatch)(UINT Handle) override;
  STDMETHOD(CreateQuery)(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

  // Inside the layer.
  bool MakeCurrent() const { return m_driver->MakeCurrent(m_context); }
  Pipeline& GetPipeline() { return m_pipeline; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_pp; }
  // Default-pool resources alive; Reset refuses while any exists.
  void AddDefaultPoolResource() { ++m_defaultPoolResources; }
  void RemoveDefaultPoolResource() { --m_defaultPoolResources; }
  // Binds the framebuffer of the render targets and depth-stencil surface in
  // use for drawing (the pipeline draws into it); false when GL cannot draw
  // into that combination (the draw fails).
  bool BindRenderTarget();
  // The framebuffer of the render targets and depth-stencil surface in use,
  // looked up only when they changed; 0 when it cannot be drawn into.
  GLuint DrawFramebuffer();
  // The GL renderbuffer behind the back buffer (its colour) or the automatic
  // depth-stencil surface.
  GLImage ImplicitImage(bool depth) const;
  // A surface that may be bound as a render target or depth-stencil surface
  // is going: the device stops using it (render target 0 falls back to the
  // back buffer) and drops the framebuffers that hold its GL image.
  void ForgetSurface(SurfaceBase* surface);
  void ForgetGLImage(const GLImage& image);
  // GL counts samples for one query at a time: an occlusion query that begins
  // ends the one being built, if any.
  void BeginOcclusion(Query* query);
  void EndOcclusion(Query* query);
  void ForgetQuery(Query* query);
  // Blits between two surfaces' GL images (colour or depth-stencil).
  void BlitImages(const GLImage& from, const RECT& fromRect, const GLImage& to, const RECT& toRect, GLbitfield mask,
                  GLenum filter, bool depthHasStencil);
  // A render target's GL image changed (a swap chain's back buffer after Present).
  // The framebuffer of draws may have changed, or another one is bound: the
  // next draw works it out and binds it again.
  void InvalidateDrawFramebuffer() {
    m_drawFramebufferKnown = false;
    m_pipeline.ForgetFramebuffer();
  }
  // Pixel transfers between a surface's GL image and memory in the format's
  // Direct3D layout, rows top first `pitch` bytes apart, for the rectangle
  // given (the memory holds only that rectangle). The image is single-sampled.
  bool ReadImage(const GLImage& image, const FormatInfo& info, const RECT& rect, uint8_t* pixels, UINT pitch);
  bool WriteImage(const GLImage& image, const FormatInfo& info, const RECT& rect, const uint8_t* pixels,
                  UINT pitch);
  // Reads the (resolved) back buffer in the given GL transfer format, rows top first.
  bool ReadBackBuffer(GLenum format, GLenum type, void* pixels, UINT pitch);
  // Replaces the (single-sample) back buffer with pixels in its format, rows top first.
  bool WriteBackBuffer(const FormatInfo& info, const void* pixels);
  // The framebuffer made for the back buffer with the automatic depth-stencil surface.
  GLuint BackBufferFramebuffer() const { return m_fbo; }
  // The last presented frame as 32-bit BGRA, top row first (empty before the first Present).
  // The frame stays on the GPU (the window gets it directly) until it is asked for here.
  const std::vector<uint8_t>& LastFrame() const;
  UINT LastFrameWidth() const { return m_lastFrameWidth; }
  UINT LastFrameHeight() const { return m_lastFrameHeight; }

  // A front buffer to show: the framebuffer of a swap chain's last presented
  // frame (single-sampled, D3D rows) and what it holds.
  struct FrontBuffer {
    GLuint framebuffer;
    UINT width, height;
    bool opaque;  // its format has no alpha channel
  };
  // Shows a front buffer in a window as the backend routes it (a GL window
  // surface, the backend's frame memory, or kept until asked for), waiting
  // `interval` display frames; gives the path taken.
  const char* ShowFront(HWND target, const FrontBuffer& front, int interval);
  // GetFrontBufferData: a BGRA frame shown in `window` copied into a
  // surface of the screen's size, as the published call asks; false when the
  // surface is not an A8R8G8B8 system-memory surface of that size.
  bool CopyFrameToScreenSurface(HWND window, const uint8_t* frame, UINT width, UINT height,
                                IDirect3DSurface9* surface);
  // Reads a front buffer as BGRA with opaque alpha, rows top first, `pitch` bytes apart.
  void ReadFrontPixels(const FrontBuffer& front, void* pixels, int pitch) const;

  // Framebuffers cached for combinations of targets (see CachedFramebuffers in the test hooks).
  unsigned CachedFramebuffers() const { return static_cast<unsigned>(m_framebuffers.Size()); }

  // How the last Present showed the frame (see d3d9_test::LastPresentPath).
  const char* LastPresentPath() const { return m_lastPresentPath; }

  // Test hooks: a forced loss lasts until EndForcedLoss.
  void ForceLoss();
  void EndForcedLoss();

 private:
  enum class Loss { None, Lost, NotReset };

  Device(Direct3D9* d3d, GLDriver* driver, EGLContext context, UINT adapter, D3DDEVTYPE type, HWND focus,
         DWORD behavior);
  ~Device() override;
  HRESULT CreateFramebuffer();
  void DestroyFramebuffer();
  // CreateRenderTarget and CreateDepthStencilSurface (usage says which).
  HRESULT CreateRenderbufferSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                    D3DMULTISAMPLE_TYPE multiSample, DWORD quality, bool lockable,
                                    IDirect3DSurface9** out);
  // Render target 0 is the back buffer, 1-3 none, the depth-stencil surface
  // the automatic one (if any): after creation and Reset.
  void UseImplicitTargets();
  // Render target 0 changed: the viewport and scissor rectangle become the whole target.
  void FitViewportToTarget();
  SurfaceBase* RenderTarget0() const;
  // Updates the loss state from the window (fullscreen devices only).
  void UpdateLoss();
  HRESULT CheckPresentable();
  bool ResolveToSingleSample();
  // Makes the back buffer the front buffer: the two framebuffers trade places
  // (DISCARD, FLIP), or the back buffer is copied (COPY) or resolved (multisampled).
  void FlipToFront();
  // Shows the front buffer in the window through a GL window surface; false
  // when there is none to be had (the caller reads the frame back instead).
  bool ShowInWindowSurface(HWND target, const FrontBuffer& front, const bridge::NativeWindowSurface& native,
                           int interval);
  // Reads the front buffer into the window backend's frame memory.
  void ShowThroughFrameMemory(HWND target, const FrontBuffer& front);
  // The implicit swap chain's front buffer (the one held across a Reset while unread).
  FrontBuffer OwnFront() const;
  // Reset keeps an unread presented frame's buffer (the front buffer's content
  // is what GetFrontBufferData and the capture still see) until the next Present.
  void HoldFrontAcrossReset();
  void ReleaseHeldFront();
  // Reads the front buffer into m_lastFrame if it is newer.
  void ReadPresentedFrame() const;

  ComPtr<IDirect3D9> m_d3d;
  GLDriver* m_driver;
  EGLContext m_context;
  UINT m_adapter;
  D3DDEVTYPE m_type;
  HWND m_focus;
  HWND m_window = nullptr;
  DWORD m_behavior;
  D3DPRESENT_PARAMETERS m_pp{};
  Pipeline m_pipeline;

  GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
  GLuint m_resolveFbo = 0, m_resolveColour = 0;  // single-sample copy of a multisampled back buffer
  int m_samples = 0;
  ImplicitSurface* m_backBuffer = nullptr;
  ImplicitSurface* m_autoDepth = nullptr;
  ImplicitSwapChain* m_implicitChain = nullptr;  // swap chain 0 as an object  // exists while the present parameters ask for it

  // Render targets 0-3 and the depth-stencil surface in use: held without a
  // reference, as the pipeline holds its bindings (see ForgetSurface).
  SurfaceBase* m_targets[kMaxRenderTargets] = {};
  SurfaceBase* m_depthStencil = nullptr;
  FramebufferCache m_framebuffers;
  GLuint m_drawFramebuffer = 0;   // of the combination in use
  bool m_drawFramebufferKnown = false;
  GLuint m_readScratch = 0, m_drawScratch = 0;  // framebuffers for copies between surfaces
  Query* m_occlusion = nullptr;  // the occlusion query being built

  bool m_inScene = false;
  Loss m_loss = Loss::None;
  bool m_forcedLoss = false;
  bool m_fullscreenShown = false;
  int m_defaultPoolResources = 0;
  BOOL m_softwareVertexProcessing = FALSE;

  // The front buffer: the last presented frame, in the back buffer's format
  // (single-sample). Without multisampling its colour buffer and the back
  // buffer's trade places at Present.
  GLuint m_frontFbo = 0, m_frontColour = 0;
  GLuint m_heldFrontFbo = 0, m_heldFrontColour = 0;  // the frame presented before the last Reset
  mutable bool m_presentPending = false;  // the front (or held) buffer holds a frame m_lastFrame lacks
  mutable std::vector<uint8_t> m_lastFrame;
  UINT m_lastFrameWidth = 0, m_lastFrameHeight = 0;
  bool m_lastFrameOpaque = true;  // its format has no alpha channel
  const char* m_lastPresentPath = "";
};

// Display frames a present interval waits for (IMMEDIATE 0, DEFAULT and ONE 1, ...).
int DisplayFramesOf(UINT presentationInterval);

// The device behind an interface pointer made by this layer (all are).
inline Device* DeviceOf(IDirect3DDevice9* device) { return static_cast<Device*>(device); }

}  // namespace prism::d3d9
