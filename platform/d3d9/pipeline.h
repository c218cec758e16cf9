// The state and draw half of the Direct3D 9 device: every render, sampler and
// texture-stage state, transforms, bindings, state blocks and the draw calls.
#pragma once

#include <d3d9.h>

#include <memory>

namespace prism::d3d9 {

struct ProgramOverride;
class PipelineImpl;

// The device owns one Pipeline and forwards each state and draw method of
// IDirect3DDevice9 to the method of the same name and signature. The device
// makes its GL context current and binds its render-target framebuffer
// before forwarding any draw.
//
// Conventions: Direct3D coordinates are GL window coordinates, so the render
// target holds row 0 = top (glReadPixels gives rows top-first); the pipeline
// sets an upper-left clip origin with depth 0..1 (or flips y and maps z in its
// shaders without clip control), counts clockwise-on-screen faces as front,
// and puts pixel centres on integer coordinates.
//
// Bound objects (textures, vertex and index buffers) are held without a
// reference, as the device's internal bindings are not counted by Direct3D
// callers; the device calls ForgetObject when such an object is destroyed.
class Pipeline {
 public:
  Pipeline();
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Lifecycle, called with the device's GL context current.
  void InitGL();  // after the context exists; also sets the clip control
  // Published default states; viewport and scissor = the whole back buffer.
  // Called after creation and after every Reset. autoDepthStencil gives
  // D3DRS_ZENABLE its published default (TRUE with an automatic depth buffer).
  void ResetState(UINT backBufferWidth, UINT backBufferHeight, bool autoDepthStencil = false);
  void ReleaseGL();  // before the context goes; GL names are deleted
  bool HasLiveStateBlocks() const;  // Reset refuses while one exists
  void SetProgramOverride(const ProgramOverride* program);
  void SetDevice(IDirect3DDevice9* owner);  // for state blocks' device reference
  IDirect3DDevice9* Device() const;

  // The device changed GL state the pipeline shadows (clear masks, scissor,
  // texture or buffer bindings, VAO, framebuffer blits): re-issue it at the
  // next draw instead of trusting the cache.
  void ForgetGLState();
  // Clear set the write masks and the scissor: only those are issued again.
  void ForgetClearedState();
  // Binds fbo to GL_FRAMEBUFFER for drawing and clearing, unless GL holds it
  // already: the one place the framebuffer of draws is bound and cached.
  // Whatever binds another framebuffer either binds this one again before it
  // returns or calls ForgetGLState.
  void UseFramebuffer(unsigned fbo);
  // Another framebuffer was bound: UseFramebuffer binds again.
  void ForgetFramebuffer();
  // A texture, vertex buffer or index buffer is being destroyed: unbind it
  // from the device state and from every state block.
  void ForgetObject(const IUnknown* object);
  // A shader is being destroyed: unset it from the device and every state block.
  void ForgetShader(const IUnknown* shader);

  // Render, sampler and texture-stage states.
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue);
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value);
  HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue);
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value);
  HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue);

  // Transforms and viewport.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix);
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix);
  HRESULT SetViewport(const D3DVIEWPORT9* pViewport);
  HRESULT GetViewport(D3DVIEWPORT9* pViewport);

  // Bindings.
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture);
  HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture);
  HRESULT SetFVF(DWORD FVF);
  HRESULT GetFVF(DWORD* pFVF);
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                  IDirect3DVertexDeclaration9** ppDecl);
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl);
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl);
  // Only null shaders: programs come from effects (see effect_hooks.h).
  HRESULT SetVertexShader(IDirect3DVertexShader9* pShader);
  HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader);
  HRESULT SetPixelShader(IDirect3DPixelShader9* pShader);
  HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader);
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                          UINT OffsetInBytes, UINT Stride);
  HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                          UINT* pOffsetInBytes, UINT* pStride);
  HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting);
  HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting);
  HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData);
  HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData);

  // Material, lights (stored; simple lighting), clip planes, scissor.
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial);
  HRESULT GetMaterial(D3DMATERIAL9* pMaterial);
  HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight);
  HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight);
  HRESULT LightEnable(DWORD Index, BOOL Enable);
  HRESULT GetLightEnable(DWORD Index, BOOL* pEnable);
  HRESULT SetClipPlane(DWORD Index, const float* pPlane);
  HRESULT GetClipPlane(DWORD Index, float* pPlane);
  HRESULT SetScissorRect(const RECT* pRect);
  HRESULT GetScissorRect(RECT* pRect);

  // State blocks.
  HRESULT BeginStateBlock();
  HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB);
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB);

  // Drawing into the bound render target.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                               UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                               UINT primCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride);
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                 UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                 D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                 UINT VertexStreamZeroStride);

  PipelineImpl& Impl() { return *m_impl; }

 private:
  std::unique_ptr<PipelineImpl> m_impl;
};

// The pipeline of a device made by this layer; null for any other device.
Pipeline* PipelineOf(IDirect3DDevice9* device);

}  // namespace prism::d3d9
