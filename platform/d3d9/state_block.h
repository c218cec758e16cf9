// IDirect3DStateBlock9: a copy of the device state with the mask of what it
// holds; Capture and Apply copy the masked settings one way or the other.
#pragma once

#include "com_object.h"
#include "device_state.h"
#include "shader_registers.h"

namespace prism::d3d9 {

class PipelineImpl;

class StateBlock final : public DeviceChild<IDirect3DStateBlock9> {
 public:
  StateBlock(IDirect3DDevice9* device, PipelineImpl* pipeline);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT STDMETHODCALLTYPE Capture() override;
  HRESULT STDMETHODCALLTYPE Apply() override;

  DeviceState& State() { return m_state; }
  StateMask& Mask() { return m_mask; }
  ShaderState& Shaders() { return m_shaders; }
  ShaderStateMask& ShaderMask() { return m_shaderMask; }
  // The pipeline is going away first (device teardown): stop referring to it.
  void Detach() { m_pipeline = nullptr; }

 private:
  ~StateBlock() override;

  PipelineImpl* m_pipeline;
  DeviceState m_state;
  StateMask m_mask;
  ShaderState m_shaders;
  ShaderStateMask m_shaderMask;
};

}  // namespace prism::d3d9
