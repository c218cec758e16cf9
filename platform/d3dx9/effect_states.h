// The effect state names a pass or a sampler_state block may assign, with
// their device state numbers and the names their values may take.
#pragma once

#include <cstdint>
#include <string>

namespace prism::d3dx9 {

enum class StateKind {
  Render,        // IDirect3DDevice9::SetRenderState(state, value)
  Sampler,       // SetSamplerState(unit, state, value)
  TextureStage,  // SetTextureStageState(stage, state, value)
  Texture,       // SetTexture(stage, <texture parameter>)
  VertexShader,
  PixelShader,
};

enum class ValueKind { Enum, Bool, Dword, Float };

struct StateInfo {
  const char* name;
  StateKind kind;
  uint32_t state;  // D3DRENDERSTATETYPE, D3DSAMPLERSTATETYPE or D3DTEXTURESTAGESTATETYPE
  ValueKind value;
  const struct EnumName* names;  // for ValueKind::Enum; ends with a null name
};

struct EnumName {
  const char* name;
  uint32_t value;
};

// Finds a state by its effect name, ignoring case; null if unknown.
const StateInfo* FindState(const std::string& name, bool inSamplerBlock);

// Looks a value name up for the state (case-insensitive; TRUE/FALSE for
// booleans). False if the name does not belong to the state.
bool StateValueByName(const StateInfo& info, const std::string& name, uint32_t& value);

}  // namespace prism::d3dx9
