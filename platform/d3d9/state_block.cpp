// State blocks: recording (BeginStateBlock/EndStateBlock), CreateStateBlock,
// Capture and Apply.
#include "state_block.h"

#include "pipeline.h"
#include "pipeline_impl.h"

#include <algorithm>
#include <new>

namespace prism::d3d9 {

// Creates state blocks and moves settings between them and the pipeline's current state, both ways
// through CopyState and limited by the block's mask. Each block given a pipeline joins its
// liveBlocks on construction and leaves on destruction, so the pipeline can reach blocks that hold
// pointers to bound objects. From BeginStateBlock until EndStateBlock, Capture, Apply and
// CreateStateBlock are refused.
StateBlock::StateBlock(IDirect3DDevice9* device, PipelineImpl* pipeline)
    : DeviceChild(device), m_pipeline(pipeline) {
  m_state = DeviceState{};
  if (m_pipeline) m_pipeline->liveBlocks.push_back(this);
}

StateBlock::~StateBlock() {
  if (m_pipeline) m_pipeline->RemoveBlock(this);
}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** ppDevice) { return GetDeviceRef(ppDevice); }

HRESULT StateBlock::Capture() {
  if (!m_pipeline || m_pipeline->recording) return D3DERR_INVALIDCALL;
  CopyState(m_pipeline->state, m_state, m_mask);
  CopyShaderState(m_pipeline->shaders, m_shaders, m_shaderMask);
  return D3D_OK;
}

HRESULT StateBlock::Apply() {
  if (!m_pipeline || m_pipeline->recording) return D3DERR_INVALIDCALL;
  m_pipeline->ApplyBlock(m_state, m_mask);
  m_pipeline->ApplyShaderBlock(m_shaders, m_shaderMask);
  return D3D_OK;
}

void PipelineImpl::ApplyBlock(const DeviceState& from, const StateMask& mask) {
  CopyState(from, state, mask);
  // The mask may cover any setting, so all dirty bits are set; this also raises uniformRevision.
  Changed(kDirtyAll);
}

void PipelineImpl::RemoveBlock(StateBlock* block) {
  liveBlocks.erase(std::remove(liveBlocks.begin(), liveBlocks.end(), block), liveBlocks.end());
  // A block destroyed while it is being recorded must not stay the recording target, or the
  // pointer would dangle.
  if (recording == block) recording = nullptr;
}

HRESULT Pipeline::BeginStateBlock() {
  PipelineImpl& p = *m_impl;
  if (p.recording) return D3DERR_INVALIDCALL;
  p.recording = new (std::nothrow) StateBlock(p.device, &p);
  return p.recording ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT Pipeline::EndStateBlock(IDirect3DStateBlock9** ppSB) {
  PipelineImpl& p = *m_impl;
  if (!ppSB) return D3DERR_INVALIDCALL;
  *ppSB = nullptr;
  if (!p.recording) return D3DERR_INVALIDCALL;
  *ppSB = p.recording;
  // No AddRef here: the pointer moves from the pipeline to the caller, who now has to release it.
  p.recording = nullptr;
  return D3D_OK;
}

HRESULT Pipeline::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
  PipelineImpl& p = *m_impl;
  if (!ppSB) return D3DERR_INVALIDCALL;
  *ppSB = nullptr;
  if (p.recording) return D3DERR_INVALIDCALL;
  StateMask mask;
  ShaderStateMask shaderMask;
  switch (Type) {
    case D3DSBT_ALL: mask.SetAll(); shaderMask.SetStage(kShaderStageVertex); shaderMask.SetStage(kShaderStagePixel); break;
    case D3DSBT_PIXELSTATE: mask.SetPixelStates(); shaderMask.SetStage(kShaderStagePixel); break;
    case D3DSBT_VERTEXSTATE: mask.SetVertexStates(); shaderMask.SetStage(kShaderStageVertex); break;
    default: return D3DERR_INVALIDCALL;
  }
  auto* block = new (std::nothrow) StateBlock(p.device, &p);
  if (!block) return E_OUTOFMEMORY;
  block->Mask() = mask;
  block->ShaderMask() = shaderMask;
  CopyState(p.state, block->State(), mask);
  CopyShaderState(p.shaders, block->Shaders(), shaderMask);
  *ppSB = block;
  return D3D_OK;
}

}  // namespace prism::d3d9
