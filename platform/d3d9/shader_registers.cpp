// The constant registers of bytecode shaders: bounds, state-block masks and
// the layout a translated shader reads them in.
#include "shader_registers.h"

#include <cstring>

#include "glsl_translation.h"

namespace prism::d3d9 {

void ShaderStateMask::SetStage(int stage) {
  shader[stage] = true;
  floats[stage].set();
  ints[stage].set();
  bools[stage].set();
}

void CopyShaderState(const ShaderState& from, ShaderState& to, const ShaderStateMask& mask) {
  if (mask.shader[kShaderStageVertex]) to.vertexShader = from.vertexShader;
  if (mask.shader[kShaderStagePixel]) to.pixelShader = from.pixelShader;
  for (int s = 0; s < 2; ++s) {
    if (mask.floats[s].all()) {
      std::memcpy(to.stages[s].floats, from.stages[s].floats, sizeof to.stages[s].floats);
    } else if (mask.floats[s].any()) {
      for (size_t i = 0; i < 256; ++i)
        if (mask.floats[s][i]) std::memcpy(to.stages[s].floats[i], from.stages[s].floats[i], 16);
    }
    for (size_t i = 0; i < kIntRegisterCount; ++i)
      if (mask.ints[s][i]) std::memcpy(to.stages[s].ints[i], from.stages[s].ints[i], 16);
    for (size_t i = 0; i < kBoolRegisterCount; ++i)
      if (mask.bools[s][i]) to.stages[s].bools[i] = from.stages[s].bools[i];
  }
}

namespace {

unsigned RegisterLimit(int stage, RegisterKind kind) {
  return kind == RegisterKind::Float ? kFloatRegisterCount[stage]
                                     : kind == RegisterKind::Int ? kIntRegisterCount : kBoolRegisterCount;
}

// One register's bytes in the file: 16 for float and integer vectors, 4 for a BOOL.
uint8_t* RegisterBytes(ShaderRegisterFile& file, RegisterKind kind, UINT index, size_t& size) {
  if (kind == RegisterKind::Float) return size = 16, reinterpret_cast<uint8_t*>(file.floats[index]);
  if (kind == RegisterKind::Int) return size = 16, reinterpret_cast<uint8_t*>(file.ints[index]);
  return size = sizeof(BOOL), reinterpret_cast<uint8_t*>(&file.bools[index]);
}

}  // namespace

HRESULT SetShaderRegisters(ShaderState& state, ShaderStateMask* recordMask, int stage, RegisterKind kind,
                           UINT start, const void* data, UINT count, bool& changed) {
  changed = false;
  const unsigned limit = RegisterLimit(stage, kind);
  if (!data || start > limit || count > limit - start) return D3DERR_INVALIDCALL;
  const auto* in = static_cast<const uint8_t*>(data);
  ShaderRegisterFile& file = state.stages[stage];
  for (UINT i = 0; i < count; ++i) {
    size_t size = 0;
    uint8_t* to = RegisterBytes(file, kind, start + i, size);
    const uint8_t* from = in + i * size;
    if (kind == RegisterKind::Bool) {
      // Any non-zero BOOL is TRUE, kept as 1.
      BOOL value = 0;
      std::memcpy(&value, from, size);
      value = value ? TRUE : FALSE;
      changed |= std::memcmp(to, &value, size) != 0;
      std::memcpy(to, &value, size);
    } else {
      changed |= std::memcmp(to, from, size) != 0;
      std::memcpy(to, from, size);
    }
    if (recordMask) {
      if (kind == RegisterKind::Float) recordMask->floats[stage].set(start + i);
      if (kind == RegisterKind::Int) recordMask->ints[stage].set(start + i);
      if (kind == RegisterKind::Bool) recordMask->bools[stage].set(start + i);
    }
  }
  return D3D_OK;
}

HRESULT GetShaderRegisters(const ShaderState& state, int stage, RegisterKind kind, UINT start, void* data,
                           UINT count) {
  const unsigned limit = RegisterLimit(stage, kind);
  if (!data || start > limit || count > limit - start) return D3DERR_INVALIDCALL;
  ShaderRegisterFile& file = const_cast<ShaderRegisterFile&>(state.stages[stage]);
  for (UINT i = 0; i < count; ++i) {
    size_t size = 0;
    const uint8_t* from = RegisterBytes(file, kind, start + i, size);
    std::memcpy(static_cast<uint8_t*>(data) + i * size, from, size);
  }
  return D3D_OK;
}

void FillRegisterBlock(const ShaderRegisterFile& file, const bytecode::TranslatedShader& shader,
                       const DeviceState& device, std::vector<uint8_t>& bytes) {
  const auto& block = shader.registers;
  bytes.resize(block.size);
  std::memcpy(bytes.data(), file.floats, block.floatCount * 16u);
  if (block.intOffset) std::memcpy(bytes.data() + block.intOffset, file.ints, sizeof file.ints);
  if (block.boolOffset) {
    uint32_t mask = 0;
    for (unsigned i = 0; i < kBoolRegisterCount; ++i)
      if (file.bools[i]) mask |= 1u << i;
    std::memcpy(bytes.data() + block.boolOffset, &mask, sizeof mask);
  }
  if (block.bumpOffset) {
    for (int stage = 0; stage < kStageCount; ++stage) {
      const DWORD* ts = device.stageStates[stage];
      const float bump[8] = {BitsFloat(ts[D3DTSS_BUMPENVMAT00]), BitsFloat(ts[D3DTSS_BUMPENVMAT01]),
                             BitsFloat(ts[D3DTSS_BUMPENVMAT10]), BitsFloat(ts[D3DTSS_BUMPENVMAT11]),
                             BitsFloat(ts[D3DTSS_BUMPENVLSCALE]), BitsFloat(ts[D3DTSS_BUMPENVLOFFSET]), 0, 0};
      std::memcpy(bytes.data() + block.bumpOffset + static_cast<size_t>(stage) * 32, bump, sizeof bump);
    }
  }
}

}  // namespace prism::d3d9
