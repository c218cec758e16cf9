// The effect state names a pass or a sampler_state block may assign, with
// their device state numbers and the names their values may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace prism::d3dx9 {

enum class StateKind {
  Render,                // IDirect3DDevice9::SetRenderState(state, value)
  Sampler,               // SetSamplerState(unit, state, value)
  TextureStage,          // SetTextureStageState(stage, state, value)
  Texture,               // SetTexture(stage, <texture parameter>)
  SamplerObject,         // Sampler[unit] = (sampler): its texture and states on the unit
  VertexShader,
  PixelShader,
  Transform,             // SetTransform(state + index, matrix)
  Light,                 // member `state` (LightMember) of light `index`
  LightEnable,           // LightEnable(index, value)
  Material,              // member `state` (MaterialMember) of the material
  FVF,                   // SetFVF(value)
  ClipPlane,             // SetClipPlane(index, plane)
  VertexShaderConstant,  // SetVertexShaderConstantF/I/B(index, ...), `state` the ConstantType
  PixelShaderConstant,
};

// How a state's value is written and stored.
enum class ValueKind {
  Enum,    // a name from the state's table (names may be joined with '|'), or a number
  Bool,
  Dword,
  Float,
  Color,   // a D3DCOLOR: a number, or a colour vector {r, g, b, a}
  Vector,  // up to four floats in braces, or a vector parameter
  Matrix,  // sixteen floats in braces, or a matrix parameter
};

enum LightMember : uint32_t {
  kLightType, kLightDiffuse, kLightSpecular, kLightAmbient, kLightPosition, kLightDirection, kLightRange,
  kLightFalloff, kLightAttenuation0, kLightAttenuation1, kLightAttenuation2, kLightTheta, kLightPhi,
};
enum MaterialMember : uint32_t { kMaterialDiffuse, kMaterialAmbient, kMaterialSpecular, kMaterialEmissive, kMaterialPower };
enum ConstantType : uint32_t { kConstantFloat, kConstantInt, kConstantBool };

struct EnumName;

struct StateInfo {
  const char* name;
  StateKind kind;
  uint32_t state;  // D3DRENDERSTATETYPE, D3DSAMPLERSTATETYPE, D3DTEXTURESTAGESTATETYPE, a member...
  ValueKind value;
  const EnumName* names;  // value names; ends with a null name
};

struct EnumName {
  const char* name;
  uint32_t value;
};

// A colour state's D3DCOLOR from {r, g, b, a} (missing channels 0, alpha 1).
uint32_t ColorFromFloats(const float* rgba, size_t count);

// The largest [index] the state takes (0 for states without one).
uint32_t MaxStateIndex(const StateInfo& info);

// Finds a state by its effect name, ignoring case and underscores
// (PointSize_Min and PointSizeMin are one state); null if unknown.
const StateInfo* FindState(const std::string& name, bool inSamplerBlock);

// Whether values of the state may be joined with '|': masks and numbers
// (ColorWriteEnable = RED | GREEN, TexCoordIndex = 1 | CameraSpaceNormal,
// ColorArg1 = Texture | Complement),
// not a choice of one (CullMode = CW | CCW means nothing).
bool StateTakesJoinedValues(const StateInfo& info);

// Reads an integer literal as the effect compiler does (decimal, 0x hex,
// leading-0 octal, an optional u/U/l/L suffix) into `value`; false if the
// whole text is not one or it does not fit in 32 bits.
bool ParseStateInteger(const std::string& text, uint32_t& value);

// Looks a value name up for the state (case-insensitive; TRUE/FALSE for
// booleans). False if the name does not belong to the state.
bool StateValueByName(const StateInfo& info, const std::string& name, uint32_t& value);

}  // namespace prism::d3dx9
