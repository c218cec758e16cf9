// Shaders outside effects: CreateVertexShader/CreatePixelShader from checked
// tokens, the shaders set on the device, their constant registers with the
// published bounds and state-block recording, and the program a draw takes
// from them.
#include "device.h"
#include "layer_messages.h"
#include "pipeline.h"
#include "pipeline_impl.h"
#include "shader_object.h"
#include "state_block.h"

#include <cstring>
#include <new>

namespace prism::d3d9 {

namespace {

// CreateVertexShader is given no length: the stream is read up to its end
// token, never further, and refused beyond this many tokens.
constexpr size_t kMaxShaderTokens = 1u << 20;

template <class Interface>
HRESULT CreateShader(IDirect3DDevice9* device, Pipeline* pipeline, const DWORD* function,
                     bytecode::ShaderStage stage, Interface** ppShader) {
  if (!ppShader) return D3DERR_INVALIDCALL;
  *ppShader = nullptr;
  if (!function) return D3DERR_INVALIDCALL;
  std::string error;
  size_t count = 0;
  auto translated = bytecode::TranslateTokens(reinterpret_cast<const uint32_t*>(function), kMaxShaderTokens, error,
                                              &count);
  if (!translated || translated->stage != stage) return D3DERR_INVALIDCALL;
  std::vector<uint32_t> tokens(function, function + count);
  auto* shader = new (std::nothrow) Shader<Interface>(device, pipeline, std::move(tokens), std::move(translated));
  if (!shader) return E_OUTOFMEMORY;
  pipeline->Impl().liveShaders[static_cast<Interface*>(shader)] =
      stage == bytecode::ShaderStage::Vertex ? kShaderStageVertex : kShaderStagePixel;
  *ppShader = shader;
  return D3D_OK;
}

template <class T>
void AddRefOut(T* object, T** out) {
  *out = object;
  if (object) object->AddRef();
}

}  // namespace

template <class Interface>
HRESULT Shader<Interface>::GetFunction(void* pData, UINT* pSizeOfData) {
  if (!pSizeOfData) return D3DERR_INVALIDCALL;
  const UINT size = static_cast<UINT>(m_tokens.size() * sizeof(uint32_t));
  if (!pData) {
    *pSizeOfData = size;
    return D3D_OK;
  }
  if (*pSizeOfData < size) return D3DERR_INVALIDCALL;
  std::memcpy(pData, m_tokens.data(), size);
  *pSizeOfData = size;
  return D3D_OK;
}

template <class Interface>
Shader<Interface>::~Shader() {
  if (m_pipeline) m_pipeline->ForgetShader(this);
}

template class Shader<IDirect3DVertexShader9>;
template class Shader<IDirect3DPixelShader9>;

const bytecode::TranslatedShader* TranslationOf(IDirect3DVertexShader9* shader) {
  return shader ? &static_cast<VertexShader*>(shader)->Translated() : nullptr;
}
const bytecode::TranslatedShader* TranslationOf(IDirect3DPixelShader9* shader) {
  return shader ? &static_cast<PixelShader*>(shader)->Translated() : nullptr;
}

// --- the device's methods ----------------------------------------------------

STDMETHODIMP Device::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
  return CreateShader(this, &m_pipeline, pFunction, bytecode::ShaderStage::Vertex, ppShader);
}

STDMETHODIMP Device::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
  return CreateShader(this, &m_pipeline, pFunction, bytecode::ShaderStage::Pixel, ppShader);
}

STDMETHODIMP Device::SetVertexShader(IDirect3DVertexShader9* pShader) { return m_pipeline.SetVertexShader(pShader); }
STDMETHODIMP Device::GetVertexShader(IDirect3DVertexShader9** ppShader) { return m_pipeline.GetVertexShader(ppShader); }
STDMETHODIMP Device::SetPixelShader(IDirect3DPixelShader9* pShader) { return m_pipeline.SetPixelShader(pShader); }
STDMETHODIMP Device::GetPixelShader(IDirect3DPixelShader9** ppShader) { return m_pipeline.GetPixelShader(ppShader); }

namespace {

HRESULT SetRegisters(PipelineImpl& p, int stage, RegisterKind kind, UINT start, const void* data, UINT count) {
  bool changed = false;
  if (p.recording)
    return SetShaderRegisters(p.recording->Shaders(), &p.recording->ShaderMask(), stage, kind, start, data, count,
                              changed);
  const HRESULT hr = SetShaderRegisters(p.shaders, nullptr, stage, kind, start, data, count, changed);
  if (changed) p.shaderRegistersDirty[stage] = true;
  return hr;
}

}  // namespace

STDMETHODIMP Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStageVertex, RegisterKind::Float, start, data, count);
}
STDMETHODIMP Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStageVertex, RegisterKind::Float, start, data, count);
}
STDMETHODIMP Device::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStageVertex, RegisterKind::Int, start, data, count);
}
STDMETHODIMP Device::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStageVertex, RegisterKind::Int, start, data, count);
}
STDMETHODIMP Device::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStageVertex, RegisterKind::Bool, start, data, count);
}
STDMETHODIMP Device::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStageVertex, RegisterKind::Bool, start, data, count);
}
STDMETHODIMP Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStagePixel, RegisterKind::Float, start, data, count);
}
STDMETHODIMP Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStagePixel, RegisterKind::Float, start, data, count);
}
STDMETHODIMP Device::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStagePixel, RegisterKind::Int, start, data, count);
}
STDMETHODIMP Device::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStagePixel, RegisterKind::Int, start, data, count);
}
STDMETHODIMP Device::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return SetRegisters(m_pipeline.Impl(), kShaderStagePixel, RegisterKind::Bool, start, data, count);
}
STDMETHODIMP Device::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
  return GetShaderRegisters(m_pipeline.Impl().shaders, kShaderStagePixel, RegisterKind::Bool, start, data, count);
}

// --- the pipeline's part -----------------------------------------------------

// A shader of this device for the stage, or null.
static bool KnownShader(const PipelineImpl& p, const void* shader, int stage) {
  if (!shader) return true;
  const auto it = p.liveShaders.find(shader);
  return it != p.liveShaders.end() && it->second == stage;
}

// SetVertexShader and SetPixelShader: `slot` is the stage's member of a
// ShaderState. While recording, only the block receives it.
template <class Interface>
HRESULT SetStageShader(PipelineImpl& p, Interface* shader, int stage, Interface* ShaderState::*slot) {
  if (!KnownShader(p, shader, stage)) return D3DERR_INVALIDCALL;
  if (p.recording) {
    p.recording->Shaders().*slot = shader;
    p.recording->ShaderMask().shader[stage] = true;
    return D3D_OK;
  }
  if (p.shaders.*slot != shader) {
    p.shaders.*slot = shader;
    p.shaderRegistersDirty[stage] = true;
    p.Changed(kDirtyProgram);
  }
  return D3D_OK;
}

template <class Interface>
HRESULT GetStageShader(const PipelineImpl& p, Interface** out, Interface* ShaderState::*slot) {
  if (!out) return D3DERR_INVALIDCALL;
  AddRefOut(p.shaders.*slot, out);
  return D3D_OK;
}

HRESULT Pipeline::SetVertexShader(IDirect3DVertexShader9* pShader) {
  return SetStageShader(*m_impl, pShader, kShaderStageVertex, &ShaderState::vertexShader);
}
HRESULT Pipeline::GetVertexShader(IDirect3DVertexShader9** ppShader) {
  return GetStageShader(*m_impl, ppShader, &ShaderState::vertexShader);
}
HRESULT Pipeline::SetPixelShader(IDirect3DPixelShader9* pShader) {
  return SetStageShader(*m_impl, pShader, kShaderStagePixel, &ShaderState::pixelShader);
}
HRESULT Pipeline::GetPixelShader(IDirect3DPixelShader9** ppShader) {
  return GetStageShader(*m_impl, ppShader, &ShaderState::pixelShader);
}

void Pipeline::ForgetShader(const IUnknown* shader) {
  auto forget = [shader](ShaderState& s) {
    if (s.vertexShader && static_cast<const IUnknown*>(s.vertexShader) == shader) s.vertexShader = nullptr;
    if (s.pixelShader && static_cast<const IUnknown*>(s.pixelShader) == shader) s.pixelShader = nullptr;
  };
  PipelineImpl& p = *m_impl;
  p.liveShaders.erase(shader);
  forget(p.shaders);
  for (StateBlock* block : p.liveBlocks) forget(block->Shaders());
  p.Changed(kDirtyProgram);
}

void PipelineImpl::ApplyShaderBlock(const ShaderState& from, const ShaderStateMask& mask) {
  CopyShaderState(from, shaders, mask);
  shaderRegistersDirty[0] = shaderRegistersDirty[1] = true;
}

bool PipelineImpl::PrepareShaders() {
  if (effectOverride) return true;
  const bytecode::TranslatedShader* stages[2] = {TranslationOf(shaders.vertexShader),
                                                 TranslationOf(shaders.pixelShader)};
  const ProgramOverride* program = nullptr;
  if (stages[0] || stages[1]) {
    program = shaderPrograms.Get(stages[0], stages[1]);
    if (!program) return false;
  }
  if (program != programOverride) {
    programOverride = program;
    shaderRegistersDirty[0] = shaderRegistersDirty[1] = true;
    Changed(kDirtyProgram);
  }
  for (int s = 0; s < 2; ++s) {
    if (!stages[s]) continue;
    // ps_1_x bump matrices are texture-stage states, read at every draw.
    if (!shaderRegistersDirty[s] && !stages[s]->usesBumpEnvironment) continue;
    FillRegisterBlock(shaders.stages[s], *stages[s], state, registerBlock);
    constants.Reserve(s, registerBlock.size());
    constants.Write(s, 0, registerBlock.data(), registerBlock.size());
    shaderRegistersDirty[s] = false;
  }
  return true;
}

}  // namespace prism::d3d9
