// The bytecode shaders' part of the device state: the shader of each stage
// and its float, integer and boolean constant registers, what a state block
// holds of them, and the registers laid out as a translated shader's block.
// (One interface, so the registers can move onto the device's per-stage
// constant storage without their callers changing.)
#pragma once

#include <d3d9.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "device_state.h"

namespace prism::d3d9 {

namespace bytecode {
struct TranslatedShader;
}

constexpr int kShaderStageVertex = 0, kShaderStagePixel = 1;
constexpr unsigned kFloatRegisterCount[2] = {256, 224};  // MaxVertexShaderConst; ps_3_0
constexpr unsigned kIntRegisterCount = 16, kBoolRegisterCount = 16;

struct ShaderRegisterFile {
  float floats[256][4];
  int ints[kIntRegisterCount][4];
  BOOL bools[kBoolRegisterCount];
};

// Shaders are held without a reference, like the device's other bindings.
struct ShaderState {
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  ShaderRegisterFile stages[2] = {};
};

struct ShaderStateMask {
  bool shader[2] = {false, false};
  std::bitset<256> floats[2];
  std::bitset<kIntRegisterCount> ints[2];
  std::bitset<kBoolRegisterCount> bools[2];
  void SetStage(int stage);  // the shader and all its registers
};

// Copies the masked part of from into to.
void CopyShaderState(const ShaderState& from, ShaderState& to, const ShaderStateMask& mask);

// The register kinds of Set/Get…ShaderConstantF/I/B.
enum class RegisterKind { Float, Int, Bool };

// Set…ShaderConstant*: D3DERR_INVALIDCALL for a null pointer or a range past
// the stage's registers; when recording, the block receives the values
// instead. True in `changed` when the device's registers changed.
HRESULT SetShaderRegisters(ShaderState& state, ShaderStateMask* recordMask, int stage, RegisterKind kind,
                           UINT start, const void* data, UINT count, bool& changed);
HRESULT GetShaderRegisters(const ShaderState& state, int stage, RegisterKind kind, UINT start, void* data,
                           UINT count);

// The stage's registers as the translated shader's uniform block reads them
// (floats, integers, the boolean mask, and for ps_1_x the bump-environment
// matrices of the texture stages).
void FillRegisterBlock(const ShaderRegisterFile& file, const bytecode::TranslatedShader& shader,
                       const DeviceState& device, std::vector<uint8_t>& bytes);

}  // namespace prism::d3d9
