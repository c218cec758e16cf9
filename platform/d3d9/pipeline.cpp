// The state half of the device: Set… records into the block being recorded or
// stores into the device state and marks it dirty; Get… reads the device state.
#include "pipeline.h"

#include "effect_hooks.h"
#include "pipeline_impl.h"
#include "state_block.h"
#include "vertex_layout_declaration.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace prism::d3d9 {

namespace {

// Devices of this layer and their pipelines, for PipelineOf (one thread).
std::vector<std::pair<IDirect3DDevice9*, Pipeline*>>& Registry() {
  // Built on first use and shared by every pipeline. The entries own neither side, so a pipeline
  // must take itself out before it goes away, as its destructor does.
  static std::vector<std::pair<IDirect3DDevice9*, Pipeline*>> registry;
  return registry;
}

void Unregister(Pipeline* pipeline) {
  auto& registry = Registry();
  // Removes by pipeline rather than by device, so it works without knowing which device was
  // registered and does nothing when there was none.
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [pipeline](const auto& entry) { return entry.second == pipeline; }),
                 registry.end());
}

// Compares bits, not numbers: 0.0 and -0.0 differ, which costs one needless update, while an
// unchanged matrix containing NaN still counts as the same.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
void AddRefOut(T* object, T** out) {
  *out = object;
  // The caller receives its own reference and must release it. The state itself holds plain
  // pointers, and the setters that store them take no reference.
  if (object) object->AddRef();
}

}  // namespace

unsigned RenderStateDirtyBits(D3DRENDERSTATETYPE state) {
  switch (state) {
    // GL raster state alone (ApplyRasterState): no program is made from these.
    case D3DRS_ZENABLE: case D3DRS_ZWRITEENABLE: case D3DRS_ZFUNC:
      return kDirtyDepth;
    case D3DRS_ALPHABLENDENABLE: case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE: case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA: case D3DRS_BLENDFACTOR:
      return kDirtyBlend;
    case D3DRS_CULLMODE: return kDirtyCull;
    case D3DRS_FILLMODE: return kDirtyFill;
    case D3DRS_STENCILENABLE: case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC: case D3DRS_STENCILREF: case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE: case D3DRS_CCW_STENCILFAIL: case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS: case D3DRS_CCW_STENCILFUNC:
      return kDirtyStencil;
    case D3DRS_COLORWRITEENABLE: case D3DRS_COLORWRITEENABLE1: case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3:
      return kDirtyColorWrite;
    case D3DRS_DEPTHBIAS: case D3DRS_SLOPESCALEDEPTHBIAS: return kDirtyDepthBias;
    case D3DRS_POINTSIZE: case D3DRS_POINTSIZE_MIN: case D3DRS_POINTSIZE_MAX: return kDirtyPointSize;
    case D3DRS_MULTISAMPLEANTIALIAS: case D3DRS_MULTISAMPLEMASK: return kDirtyMultisample;
    case D3DRS_DITHERENABLE: return kDirtyDither;
    case D3DRS_SCISSORTESTENABLE: return kDirtyScissor;
    // Uniform values of the fixed-function programs.
    case D3DRS_TEXTUREFACTOR: case D3DRS_ALPHAREF: case D3DRS_AMBIENT:
      return kDirtyOtherUniforms;
    // The rest may shape a program (lighting, alpha test, clip planes, ...).
    default:
      return kDirtyRaster | kDirtyProgram | kDirtyUniforms;
  }
}

// Null for a null device and for devices that were never registered. The free functions below rely
// on this and quietly do nothing for such a device.
Pipeline* PipelineOf(IDirect3DDevice9* device) {
  if (!device) return nullptr;
  for (const auto& [owner, pipeline] : Registry())
    if (owner == device) return pipeline;
  return nullptr;
}

void SetProgramOverride(IDirect3DDevice9* device, const ProgramOverride* program) {
  if (Pipeline* pipeline = PipelineOf(device)) pipeline->SetProgramOverride(program);
}

ConstantStorage* ConstantStorageOf(IDirect3DDevice9* device) {
  Pipeline* pipeline = PipelineOf(device);
  return pipeline ? &pipeline->Impl().constants : nullptr;
}

void SetBeforeDraw(IDirect3DDevice9* device, void (*beforeDraw)(void* context), void* context) {
  Pipeline* pipeline = PipelineOf(device);
  if (!pipeline) return;
  PipelineImpl& p = pipeline->Impl();
  // A null callback removes the hook only for the context that installed it. If A installs a hook
  // and B then replaces it, A's later removal leaves B's hook in place.
  if (beforeDraw) {
    p.beforeDraw = beforeDraw;
    p.beforeDrawContext = context;
  } else if (p.beforeDrawContext == context) {
    p.beforeDraw = nullptr;
    p.beforeDrawContext = nullptr;
  }
}

Pipeline::Pipeline() : m_impl(std::make_unique<PipelineImpl>()) {
  // No back buffer exists yet, hence the zero size; ResetState puts in the real one.
  SetDefaultState(m_impl->state, 0, 0, false);
}

Pipeline::~Pipeline() {
  // Taken out first, so PipelineOf cannot hand out a pipeline that is being torn down.
  Unregister(this);
  PipelineImpl& p = *m_impl;
  // The member is cleared before Release runs, so code reached from there finds no recording in
  // progress.
  if (StateBlock* recording = std::exchange(p.recording, nullptr)) recording->Release();
  // State blocks can outlive the pipeline, so each is told to let go of it. The loop walks
  // liveBlocks itself, so Detach must not change that list.
  for (StateBlock* block : p.liveBlocks) block->Detach();
  p.liveBlocks.clear();
}

void Pipeline::InitGL() { m_impl->InitGL(); }
void Pipeline::ReleaseGL() { m_impl->ReleaseGL(); }
void Pipeline::ForgetGLState() { m_impl->ForgetGLState(); }
void Pipeline::ForgetClearedState() { m_impl->ForgetClearedState(); }
void Pipeline::UseFramebuffer(unsigned fbo) { m_impl->UseFramebuffer(fbo); }
void Pipeline::ForgetFramebuffer() { m_impl->framebufferKnown = false; }

void Pipeline::ResetState(UINT backBufferWidth, UINT backBufferHeight, bool autoDepthStencil) {
  PipelineImpl& p = *m_impl;
  SetDefaultState(p.state, backBufferWidth, backBufferHeight, autoDepthStencil);
  p.backBufferWidth = backBufferWidth;
  p.backBufferHeight = backBufferHeight;
  p.programOverride = nullptr;
  p.effectOverride = nullptr;
  p.shaders = ShaderState{};
  p.shaderRegistersDirty[0] = p.shaderRegistersDirty[1] = true;
  p.beforeDraw = nullptr;
  p.beforeDrawContext = nullptr;
  p.Changed(kDirtyAll);
}

bool Pipeline::HasLiveStateBlocks() const { return !m_impl->liveBlocks.empty(); }

void Pipeline::SetProgramOverride(const ProgramOverride* program) {
  m_impl->programOverride = program;
  m_impl->effectOverride = program;
  m_impl->shaderRegistersDirty[0] = m_impl->shaderRegistersDirty[1] = true;
  m_impl->Changed(kDirtyProgram | kDirtyAttribs);
}

void Pipeline::SetDevice(IDirect3DDevice9* owner) {
  // Dropping the old entry first keeps at most one entry per pipeline, also when the owner
  // changes. A null owner just unregisters.
  Unregister(this);
  m_impl->device = owner;
  if (owner) Registry().emplace_back(owner, this);
}

IDirect3DDevice9* Pipeline::Device() const { return m_impl->device; }

void Pipeline::ForgetObject(const IUnknown* object) {
  PipelineImpl& p = *m_impl;
  ForgetBinding(p.state, object);
  for (StateBlock* block : p.liveBlocks) ForgetBinding(block->State(), object);
  // Another object may come to live at this address.
  p.ForgetResolvedBuffers();
  p.attribLayout = nullptr;
  p.Changed(kDirtyAll);
}

// Render, sampler and texture-stage states.

HRESULT Pipeline::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  PipelineImpl& p = *m_impl;
  const DWORD index = static_cast<DWORD>(State);
  if (index >= kRenderStateCount) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().renderStates[index] = Value;
    p.recording->Mask().renderStates.set(index);
    return D3D_OK;
  }
  if (p.state.renderStates[index] == Value) return D3D_OK;
  p.state.renderStates[index] = Value;
  p.Changed(RenderStateDirtyBits(State));
  return D3D_OK;
}

HRESULT Pipeline::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  const DWORD index = static_cast<DWORD>(State);
  // Like the other getters, this reads the device state even while a block is recording, so values
  // recorded meanwhile do not show up here.
  if (!pValue || index >= kRenderStateCount) return D3DERR_INVALIDCALL;
  *pValue = m_impl->state.renderStates[index];
  return D3D_OK;
}

HRESULT Pipeline::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  PipelineImpl& p = *m_impl;
  const int slot = SamplerSlot(Sampler);
  const DWORD type = static_cast<DWORD>(Type);
  if (slot < 0 || type == 0 || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().samplerStates[slot][type] = Value;
    p.recording->Mask().samplerStates[slot].set(type);
    return D3D_OK;
  }
  if (p.state.samplerStates[slot][type] == Value) return D3D_OK;
  p.state.samplerStates[slot][type] = Value;
  if (slot < kPixelSamplerCount) p.UnitChanged(slot);  // its sampler object is updated at the next draw
  return D3D_OK;
}

HRESULT Pipeline::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  const int slot = SamplerSlot(Sampler);
  const DWORD type = static_cast<DWORD>(Type);
  if (!pValue || slot < 0 || type == 0 || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  *pValue = m_impl->state.samplerStates[slot][type];
  return D3D_OK;
}

HRESULT Pipeline::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  PipelineImpl& p = *m_impl;
  const DWORD type = static_cast<DWORD>(Type);
  if (Stage >= kStageCount || type == 0 || type >= kStageStateCount) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().stageStates[Stage][type] = Value;
    p.recording->Mask().stageStates[Stage].set(type);
    return D3D_OK;
  }
  if (p.state.stageStates[Stage][type] == Value) return D3D_OK;
  p.state.stageStates[Stage][type] = Value;
  // A stage state can alter both the generated program and the values fed to it, so both are
  // marked.
  p.Changed(kDirtyProgram | kDirtyUniforms);
  return D3D_OK;
}

HRESULT Pipeline::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  const DWORD type = static_cast<DWORD>(Type);
  if (!pValue || Stage >= kStageCount || type == 0 || type >= kStageStateCount) return D3DERR_INVALIDCALL;
  *pValue = m_impl->state.stageStates[Stage][type];
  return D3D_OK;
}

// Transforms and viewport.

HRESULT Pipeline::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  PipelineImpl& p = *m_impl;
  const int slot = TransformSlot(State);
  if (!pMatrix || slot < 0) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().transforms[slot] = *pMatrix;
    p.recording->Mask().transforms.set(slot);
    return D3D_OK;
  }
  if (SameMatrix(p.state.transforms[slot], *pMatrix)) return D3D_OK;
  p.state.transforms[slot] = *pMatrix;
  if (slot == kTransformView || slot == kTransformProjection)
    p.Changed(kDirtyTransformUniforms | kDirtyViewProjection);
  else
    p.Changed(slot == kTransformWorld0 ? kDirtyTransformUniforms : kDirtyOtherUniforms);
  return D3D_OK;
}

HRESULT Pipeline::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  const int slot = TransformSlot(State);
  if (!pMatrix || slot < 0) return D3DERR_INVALIDCALL;
  *pMatrix = m_impl->state.transforms[slot];
  return D3D_OK;
}

HRESULT Pipeline::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  const int slot = TransformSlot(State);
  if (!pMatrix || slot < 0) return D3DERR_INVALIDCALL;
  // The current matrix times the new one: the new transform applies after it.
  const D3DMATRIX product = MultiplyMatrix(m_impl->state.transforms[slot], *pMatrix);
  // Storing goes through SetTransform, which brings its comparison, recording and dirty marking
  // along. With a translation by 1 in x current, multiplying by a translation of 2 stores one of
  // 3.
  return SetTransform(State, &product);
}

HRESULT Pipeline::SetViewport(const D3DVIEWPORT9* pViewport) {
  PipelineImpl& p = *m_impl;
  if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0 ||
      !(pViewport->MinZ >= 0.0f && pViewport->MinZ <= 1.0f) ||
      !(pViewport->MaxZ >= 0.0f && pViewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().viewport = *pViewport;
    p.recording->Mask().viewport = true;
    return D3D_OK;
  }
  if (std::memcmp(&p.state.viewport, pViewport, sizeof *pViewport) == 0) return D3D_OK;
  p.state.viewport = *pViewport;
  p.Changed(kDirtyViewportUniforms);
  return D3D_OK;
}

HRESULT Pipeline::GetViewport(D3DVIEWPORT9* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = m_impl->state.viewport;
  return D3D_OK;
}

// Bindings.

HRESULT Pipeline::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  PipelineImpl& p = *m_impl;
  const int slot = SamplerSlot(Stage);
  if (slot < 0) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().textures[slot] = pTexture;
    p.recording->Mask().textures.set(slot);
    return D3D_OK;
  }
  if (p.state.textures[slot] == pTexture) return D3D_OK;
  // Presence of a texture shapes the fixed-function program.
  const bool presenceChanged = (p.state.textures[slot] == nullptr) != (pTexture == nullptr);
  p.state.textures[slot] = pTexture;
  if (slot < kPixelSamplerCount) p.UnitChanged(slot);
  if (presenceChanged) p.Changed(kDirtyProgram);
  return D3D_OK;
}

HRESULT Pipeline::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  const int slot = SamplerSlot(Stage);
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  // The slot is checked after the output has been cleared, so a caller that ignores the error
  // finds null and not an old pointer.
  if (slot < 0) return D3DERR_INVALIDCALL;
  AddRefOut(m_impl->state.textures[slot], ppTexture);
  return D3D_OK;
}

HRESULT Pipeline::SetFVF(DWORD FVF) {
  PipelineImpl& p = *m_impl;
  if (p.recording) {
    p.recording->State().fvf = FVF;
    p.recording->State().declaration = nullptr;
    p.recording->Mask().vertexInput = true;
    return D3D_OK;
  }
  if (p.state.fvf == FVF && !p.state.declaration) return D3D_OK;
  p.state.fvf = FVF;
  p.state.declaration = nullptr;
  p.Changed(kDirtyProgram | kDirtyAttribs);
  return D3D_OK;
}

HRESULT Pipeline::GetFVF(DWORD* pFVF) {
  if (!pFVF) return D3DERR_INVALIDCALL;
  *pFVF = m_impl->state.fvf;
  return D3D_OK;
}

HRESULT Pipeline::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl) {
  if (!ppDecl) return D3DERR_INVALIDCALL;
  *ppDecl = nullptr;
  if (!pVertexElements) return D3DERR_INVALIDCALL;
  // Create reports its result through hr, which is returned unchanged.
  HRESULT hr = D3D_OK;
  *ppDecl = VertexDeclaration::Create(m_impl->device, this, pVertexElements, &hr);
  return hr;
}

HRESULT Pipeline::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  PipelineImpl& p = *m_impl;
  if (pDecl && !AsVertexDeclaration(pDecl)) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().declaration = pDecl;
    p.recording->State().fvf = 0;
    p.recording->Mask().vertexInput = true;
    return D3D_OK;
  }
  if (p.state.declaration == pDecl && (pDecl || p.state.fvf == 0)) return D3D_OK;
  p.state.declaration = pDecl;
  p.state.fvf = 0;
  p.Changed(kDirtyProgram | kDirtyAttribs);
  return D3D_OK;
}

HRESULT Pipeline::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
  if (!ppDecl) return D3DERR_INVALIDCALL;
  // With an FVF code active, or nothing set, this yields null and still succeeds.
  AddRefOut(m_impl->state.declaration, ppDecl);
  return D3D_OK;
}

HRESULT Pipeline::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                  UINT OffsetInBytes, UINT Stride) {
  PipelineImpl& p = *m_impl;
  if (StreamNumber >= kStreamCount) return D3DERR_INVALIDCALL;
  // The frequency stays as SetStreamSourceFreq left it.
  const StreamBinding binding{pStreamData, OffsetInBytes, Stride, p.state.streams[StreamNumber].frequency};
  if (p.recording) {
    p.recording->State().streams[StreamNumber] = binding;
    p.recording->Mask().streams.set(StreamNumber);
    return D3D_OK;
  }
  p.state.streams[StreamNumber] = binding;
  return D3D_OK;
}

HRESULT Pipeline::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                  UINT* pOffsetInBytes, UINT* pStride) {
  if (!ppStreamData || !pOffsetInBytes || !pStride) return D3DERR_INVALIDCALL;
  *ppStreamData = nullptr;
  if (StreamNumber >= kStreamCount) return D3DERR_INVALIDCALL;
  const StreamBinding& binding = m_impl->state.streams[StreamNumber];
  // An unbound stream returns a null buffer, together with whatever offset and stride were stored
  // for it.
  AddRefOut(binding.buffer, ppStreamData);
  *pOffsetInBytes = binding.offset;
  *pStride = binding.stride;
  return D3D_OK;
}

HRESULT Pipeline::SetStreamSourceFreq(UINT StreamNumber, UINT Setting) {
  // 1 (no instancing), INDEXEDDATA with an instance count, or INSTANCEDATA
  // with the instances each element serves (never on stream 0).
  PipelineImpl& p = *m_impl;
  if (StreamNumber >= kStreamCount) return D3DERR_INVALIDCALL;
  const UINT kinds = Setting & (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
  const UINT count = Setting & ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
  if (count == 0 || kinds == (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA) ||
      (kinds == 0 && count != 1) || (kinds == D3DSTREAMSOURCE_INSTANCEDATA && StreamNumber == 0))
    return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().streams[StreamNumber].frequency = Setting;
    p.recording->Mask().streams.set(StreamNumber);
    return D3D_OK;
  }
  p.state.streams[StreamNumber].frequency = Setting;
  return D3D_OK;
}

HRESULT Pipeline::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) {
  if (!pSetting) return D3DERR_INVALIDCALL;
  if (StreamNumber >= kStreamCount) return D3DERR_INVALIDCALL;
  *pSetting = m_impl->state.streams[StreamNumber].frequency;
  return D3D_OK;
}

HRESULT Pipeline::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  PipelineImpl& p = *m_impl;
  if (p.recording) {
    p.recording->State().indices = pIndexData;
    p.recording->Mask().indices = true;
    return D3D_OK;
  }
  p.state.indices = pIndexData;
  return D3D_OK;
}

HRESULT Pipeline::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
  if (!ppIndexData) return D3DERR_INVALIDCALL;
  AddRefOut(m_impl->state.indices, ppIndexData);
  return D3D_OK;
}

// Material, lights, clip planes, scissor.

HRESULT Pipeline::SetMaterial(const D3DMATERIAL9* pMaterial) {
  PipelineImpl& p = *m_impl;
  if (!pMaterial) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().material = *pMaterial;
    p.recording->Mask().material = true;
    return D3D_OK;
  }
  p.state.material = *pMaterial;
  p.Changed(kDirtyOtherUniforms);
  return D3D_OK;
}

HRESULT Pipeline::GetMaterial(D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  *pMaterial = m_impl->state.material;
  return D3D_OK;
}

HRESULT Pipeline::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  PipelineImpl& p = *m_impl;
  if (!pLight || Index >= kLightCount) return D3DERR_INVALIDCALL;
  // The valid types are consecutive, from point (1) through spot (2) to directional (3), so two
  // comparisons cover them.
  if (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Both paths edit a slot in the same way; only the owner differs, the recording block or the
  // device. The mask bit or the dirty flags follow below, depending on which it was.
  DeviceState& target = p.recording ? p.recording->State() : p.state;
  LightSlot& slot = target.lights[Index];
  // A light set for the first time starts disabled, while replacing one keeps its switch: after
  // LightEnable(0, TRUE), SetLight(0, ...) changes the light and leaves it on.
  if (!slot.set) slot.enabled = FALSE;
  slot.light = *pLight;
  slot.set = true;
  if (p.recording) {
    p.recording->Mask().lights.set(Index);
  } else {
    p.Changed(kDirtyProgram | kDirtyUniforms);
  }
  return D3D_OK;
}

HRESULT Pipeline::GetLight(DWORD Index, D3DLIGHT9* pLight) {
  // A light that was neither set nor enabled does not exist, and asking for it is an error.
  // LightEnable creates one, so GetLight succeeds after it even without SetLight.
  if (!pLight || Index >= kLightCount || !m_impl->state.lights[Index].set) return D3DERR_INVALIDCALL;
  *pLight = m_impl->state.lights[Index].light;
  return D3D_OK;
}

HRESULT Pipeline::LightEnable(DWORD Index, BOOL Enable) {
  PipelineImpl& p = *m_impl;
  if (Index >= kLightCount) return D3DERR_INVALIDCALL;
  DeviceState& target = p.recording ? p.recording->State() : p.state;
  LightSlot& slot = target.lights[Index];
  // Enabling a light never set gives it the published default light.
  if (!slot.set) {
    // Zeroes all fields first; the lines below then make it a white directional light shining
    // along +z. Its set flag keeps a later LightEnable from overwriting it.
    slot.light = D3DLIGHT9{};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = {0.0f, 0.0f, 1.0f};
    slot.set = true;
  }
  // Any nonzero value is stored as TRUE, so GetLightEnable returns 1 even after a call with 5.
  slot.enabled = Enable ? TRUE : FALSE;
  if (p.recording) {
    p.recording->Mask().lights.set(Index);
  } else {
    // Switching a light can change the program as well as its values, so both are marked.
    p.Changed(kDirtyProgram | kDirtyUniforms);
  }
  return D3D_OK;
}

HRESULT Pipeline::GetLightEnable(DWORD Index, BOOL* pEnable) {
  if (!pEnable || Index >= kLightCount || !m_impl->state.lights[Index].set) return D3DERR_INVALIDCALL;
  *pEnable = m_impl->state.lights[Index].enabled;
  return D3D_OK;
}

HRESULT Pipeline::SetClipPlane(DWORD Index, const float* pPlane) {
  PipelineImpl& p = *m_impl;
  if (!pPlane || Index >= kClipPlaneCount) return D3DERR_INVALIDCALL;
  if (p.recording) {
    std::memcpy(p.recording->State().clipPlanes[Index], pPlane, 4 * sizeof(float));
    p.recording->Mask().clipPlanes.set(Index);
    return D3D_OK;
  }
  if (std::memcmp(p.state.clipPlanes[Index], pPlane, 4 * sizeof(float)) == 0) return D3D_OK;
  std::memcpy(p.state.clipPlanes[Index], pPlane, 4 * sizeof(float));
  p.Changed(kDirtyOtherUniforms);
  return D3D_OK;
}

HRESULT Pipeline::GetClipPlane(DWORD Index, float* pPlane) {
  if (!pPlane || Index >= kClipPlaneCount) return D3DERR_INVALIDCALL;
  std::memcpy(pPlane, m_impl->state.clipPlanes[Index], 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Pipeline::SetScissorRect(const RECT* pRect) {
  PipelineImpl& p = *m_impl;
  if (!pRect || pRect->right < pRect->left || pRect->bottom < pRect->top) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->State().scissor = *pRect;
    p.recording->Mask().scissor = true;
    return D3D_OK;
  }
  if (std::memcmp(&p.state.scissor, pRect, sizeof *pRect) == 0) return D3D_OK;
  p.state.scissor = *pRect;
  p.Changed(kDirtyScissor);
  return D3D_OK;
}

HRESULT Pipeline::GetScissorRect(RECT* pRect) {
  if (!pRect) return D3DERR_INVALIDCALL;
  *pRect = m_impl->state.scissor;
  return D3D_OK;
}

}  // namespace prism::d3d9
