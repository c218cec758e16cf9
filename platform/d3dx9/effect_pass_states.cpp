// Pass states as device calls, and the state block that saves them.
#include "effect_pass_states.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace prism::d3dx9 {

namespace {

// Up to sixteen numbers of a vector or matrix value.
struct StateNumbers {
  // Zeroed, so a reader that takes a fixed number of elements gets 0 for those that were not
  // given.
  float v[16] = {};
  size_t count = 0;
};

// A parameter wins over the literal numbers of the assignment. One that is not numeric gives a
// count of 0, and callers differ in what they make of that: a transform or constant is left alone,
// while a colour or vector becomes all zeros. Numbers past the sixteenth are dropped.
StateNumbers NumbersOf(const StateAssignment& a, const ParameterValue* parameter) {
  StateNumbers n;
  if (parameter) {
    if (parameter->IsNumeric()) n.count = std::min<size_t>(16, parameter->ComponentCount());
    for (size_t i = 0; i < n.count; ++i) n.v[i] = parameter->Float(i);
  } else {
    n.count = std::min<size_t>(16, a.numbers.size());
    std::copy(a.numbers.begin(), a.numbers.begin() + static_cast<std::ptrdiff_t>(n.count), n.v);
  }
  return n;
}

// The 32-bit value of a scalar state.
DWORD ScalarOf(const StateAssignment& a, const ParameterValue* parameter) {
  // A literal is already held in its 32-bit form, so it goes out unchanged.
  if (!parameter) return a.value;
  if (!parameter->IsNumeric()) return 0;
  if (a.info->value == ValueKind::Float) {
    // Device states are DWORDs, so a float state travels as its bit pattern: 1.0f is sent as
    // 0x3F800000, where a cast would send 1.
    const float f = parameter->Float(0);
    DWORD bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
  // A colour state given a vector parameter takes it as r, g, b, a.
  if (a.info->value == ValueKind::Color && parameter->type == D3DXPT_FLOAT) {
    const StateNumbers n = NumbersOf(a, parameter);
    return ColorFromFloats(n.v, n.count);
  }
  // A colour state given an integer parameter ends up here too, and its value is taken as the
  // packed colour.
  return static_cast<DWORD>(parameter->Int(0));
}

// Components past the count are 0, alpha included, so three numbers give a colour with alpha 0.
D3DCOLORVALUE ColorValue(const StateNumbers& n) {
  return {n.count > 0 ? n.v[0] : 0.0f, n.count > 1 ? n.v[1] : 0.0f, n.count > 2 ? n.v[2] : 0.0f,
          n.count > 3 ? n.v[3] : 0.0f};
}

D3DVECTOR VectorValue(const StateNumbers& n) {
  return {n.count > 0 ? n.v[0] : 0.0f, n.count > 1 ? n.v[1] : 0.0f, n.count > 2 ? n.v[2] : 0.0f};
}

// Undoes the bit copy in ScalarOf, so it fits states whose value kind is Float, and a literal must
// hold float bits in a.value as well. A parameter that is not numeric gives 0.0f.
float FloatOf(const StateAssignment& a, const ParameterValue* parameter) {
  const DWORD bits = ScalarOf(a, parameter);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Changes the one member the state names and leaves the rest as the caller filled it, so the
// caller must pass a light that is already complete.
void SetLightMember(D3DLIGHT9& light, const StateAssignment& a, const ParameterValue* parameter) {
  const StateNumbers n = NumbersOf(a, parameter);
  switch (a.info->state) {
    case kLightType: light.Type = static_cast<D3DLIGHTTYPE>(ScalarOf(a, parameter)); break;
    case kLightDiffuse: light.Diffuse = ColorValue(n); break;
    case kLightSpecular: light.Specular = ColorValue(n); break;
    case kLightAmbient: light.Ambient = ColorValue(n); break;
    case kLightPosition: light.Position = VectorValue(n); break;
    case kLightDirection: light.Direction = VectorValue(n); break;
    case kLightRange: light.Range = FloatOf(a, parameter); break;
    case kLightFalloff: light.Falloff = FloatOf(a, parameter); break;
    case kLightAttenuation0: light.Attenuation0 = FloatOf(a, parameter); break;
    case kLightAttenuation1: light.Attenuation1 = FloatOf(a, parameter); break;
    case kLightAttenuation2: light.Attenuation2 = FloatOf(a, parameter); break;
    case kLightTheta: light.Theta = FloatOf(a, parameter); break;
    case kLightPhi: light.Phi = FloatOf(a, parameter); break;
    default: break;
  }
}

void SetMaterialMember(D3DMATERIAL9& material, const StateAssignment& a, const ParameterValue* parameter) {
  const StateNumbers n = NumbersOf(a, parameter);
  switch (a.info->state) {
    case kMaterialDiffuse: material.Diffuse = ColorValue(n); break;
    case kMaterialAmbient: material.Ambient = ColorValue(n); break;
    case kMaterialSpecular: material.Specular = ColorValue(n); break;
    case kMaterialEmissive: material.Emissive = ColorValue(n); break;
    case kMaterialPower: material.Power = FloatOf(a, parameter); break;
    default: break;
  }
}

void SetConstants(IDirect3DDevice9* device, const StateAssignment& a, const ParameterValue* parameter) {
  const StateNumbers n = NumbersOf(a, parameter);
  // Without numbers there is nothing to set, and the registers keep what they held.
  if (n.count == 0) return;
  const bool vertex = a.info->kind == StateKind::VertexShaderConstant;
  // A float or integer register holds four components, so the count is rounded up: 5 numbers take
  // 2 registers.
  const UINT registers = static_cast<UINT>((n.count + 3) / 4);
  if (a.info->state == kConstantFloat) {
    // Zero filled because the device reads whole registers: for 5 numbers it reads 8 floats, the
    // last three being 0.
    float f[16] = {};
    std::copy(n.v, n.v + n.count, f);
    vertex ? device->SetVertexShaderConstantF(a.index, f, registers)
           : device->SetPixelShaderConstantF(a.index, f, registers);
  } else if (a.info->state == kConstantInt) {
    // Integer registers take real ints, so the floats are converted and lose their fraction: 2.9
    // becomes 2.
    int i[16] = {};
    for (size_t k = 0; k < n.count; ++k) i[k] = static_cast<int>(n.v[k]);
    vertex ? device->SetVertexShaderConstantI(a.index, i, registers)
           : device->SetPixelShaderConstantI(a.index, i, registers);
  } else {
    // A boolean register holds a single BOOL, so here the count of numbers is also the count of
    // registers.
    BOOL b[16] = {};
    for (size_t k = 0; k < n.count; ++k) b[k] = n.v[k] != 0.0f;
    vertex ? device->SetVertexShaderConstantB(a.index, b, static_cast<UINT>(n.count))
           : device->SetPixelShaderConstantB(a.index, b, static_cast<UINT>(n.count));
  }
}

// Direct3D numbers the transforms of a family in a row, as with D3DTS_TEXTURE0 to D3DTS_TEXTURE7,
// so the index is added to the first one's number. Applying and recording both go through here and
// so name the same slot.
D3DTRANSFORMSTATETYPE TransformOf(const StateAssignment& a) {
  return static_cast<D3DTRANSFORMSTATETYPE>(a.info->state + a.index);
}

}  // namespace

void ApplyPassState(IDirect3DDevice9* device, const StateAssignment& a, const ParameterValue* parameter) {
  switch (a.info->kind) {
    case StateKind::Render:
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(a.info->state), ScalarOf(a, parameter));
      break;
    case StateKind::Sampler:
      device->SetSamplerState(a.index, static_cast<D3DSAMPLERSTATETYPE>(a.info->state), ScalarOf(a, parameter));
      break;
    case StateKind::TextureStage:
      device->SetTextureStageState(a.index, static_cast<D3DTEXTURESTAGESTATETYPE>(a.info->state),
                                   ScalarOf(a, parameter));
      break;
    case StateKind::Transform: {
      const StateNumbers n = NumbersOf(a, parameter);
      // A matrix with fewer than 16 numbers is skipped rather than padded, and the device keeps
      // its transform.
      if (n.count < 16) break;
      D3DMATRIX m;
      std::memcpy(&m, n.v, sizeof m);
      device->SetTransform(TransformOf(a), &m);
      break;
    }
    case StateKind::Light: {
      // Like the effect runtime: the light's other members stay as they are.
      D3DLIGHT9 light = {};
      // GetLight fails for a light that was never set. The zeroed struct would then have a Type
      // that is no D3DLIGHTTYPE value, since those start at 1, and no direction, so it becomes a
      // directional light along +z before the member goes in.
      if (FAILED(device->GetLight(a.index, &light))) light.Type = D3DLIGHT_DIRECTIONAL, light.Direction = {0, 0, 1};
      SetLightMember(light, a, parameter);
      device->SetLight(a.index, &light);
      break;
    }
    case StateKind::LightEnable:
      device->LightEnable(a.index, ScalarOf(a, parameter) != 0);
      break;
    case StateKind::Material: {
      D3DMATERIAL9 material = {};
      // SetMaterial takes the whole struct, so without this read the members set by other
      // assignments would be overwritten with zeros.
      device->GetMaterial(&material);
      SetMaterialMember(material, a, parameter);
      device->SetMaterial(&material);
      break;
    }
    case StateKind::FVF:
      device->SetFVF(ScalarOf(a, parameter));
      break;
    case StateKind::ClipPlane: {
      const StateNumbers n = NumbersOf(a, parameter);
      // Four elements are read whatever the count is; NumbersOf leaves the missing ones at 0.
      const float plane[4] = {n.v[0], n.v[1], n.v[2], n.v[3]};
      device->SetClipPlane(a.index, plane);
      break;
    }
    case StateKind::VertexShaderConstant:
    case StateKind::PixelShaderConstant:
      SetConstants(device, a, parameter);
      break;
    default:
      break;
  }
}

// Setting a value just read looks like a no-op, but between BeginStateBlock and EndStateBlock the
// Set calls go into the block instead of to the device. A value that cannot be read stays out of
// the block.
void RecordSamplerState(IDirect3DDevice9* device, DWORD unit, DWORD state) {
  DWORD value = 0;
  const auto type = static_cast<D3DSAMPLERSTATETYPE>(state);
  if (SUCCEEDED(device->GetSamplerState(unit, type, &value))) device->SetSamplerState(unit, type, value);
}

void RecordTexture(IDirect3DDevice9* device, DWORD stage) {
  IDirect3DBaseTexture9* texture = nullptr;
  if (FAILED(device->GetTexture(stage, &texture))) return;
  // A null texture is recorded too, so that applying the block empties a stage that was empty
  // before the pass.
  device->SetTexture(stage, texture);
  // GetTexture added a reference for the caller, which has to be given back here or the texture
  // would leak.
  if (texture) texture->Release();
}

void RecordPassState(IDirect3DDevice9* device, const StateAssignment& a) {
  switch (a.info->kind) {
    case StateKind::Render: {
      DWORD value = 0;
      const auto state = static_cast<D3DRENDERSTATETYPE>(a.info->state);
      if (SUCCEEDED(device->GetRenderState(state, &value))) device->SetRenderState(state, value);
      break;
    }
    case StateKind::Sampler:
      RecordSamplerState(device, a.index, a.info->state);
      break;
    case StateKind::TextureStage: {
      DWORD value = 0;
      const auto state = static_cast<D3DTEXTURESTAGESTATETYPE>(a.info->state);
      if (SUCCEEDED(device->GetTextureStageState(a.index, state, &value)))
        device->SetTextureStageState(a.index, state, value);
      break;
    }
    case StateKind::Texture:
      RecordTexture(device, a.index);
      break;
    case StateKind::Transform: {
      D3DMATRIX m;
      if (SUCCEEDED(device->GetTransform(TransformOf(a), &m))) device->SetTransform(TransformOf(a), &m);
      break;
    }
    case StateKind::Light:
    case StateKind::LightEnable: {
      // A light never set is put back as the default light, disabled.
      D3DLIGHT9 light;
      BOOL enabled = FALSE;
      // The light and its enable flag are recorded together for both kinds. If GetLight fails,
      // enabled is still FALSE and the LightEnable below is recorded alone.
      if (SUCCEEDED(device->GetLight(a.index, &light))) {
        device->GetLightEnable(a.index, &enabled);
        device->SetLight(a.index, &light);
      }
      device->LightEnable(a.index, enabled);
      break;
    }
    case StateKind::Material: {
      D3DMATERIAL9 material;
      if (SUCCEEDED(device->GetMaterial(&material))) device->SetMaterial(&material);
      break;
    }
    case StateKind::FVF: {
      // The vertex input is an FVF or a declaration; either is put back.
      DWORD fvf = 0;
      IDirect3DVertexDeclaration9* declaration = nullptr;
      // SetFVF and SetVertexDeclaration replace each other's setting, so one of them is recorded
      // and not both. An FVF of 0 sends the code on to the declaration.
      if (SUCCEEDED(device->GetFVF(&fvf)) && fvf) {
        device->SetFVF(fvf);
      } else if (SUCCEEDED(device->GetVertexDeclaration(&declaration))) {
        device->SetVertexDeclaration(declaration);
        // GetVertexDeclaration hands out a reference, as GetTexture does.
        if (declaration) declaration->Release();
      }
      break;
    }
    case StateKind::ClipPlane: {
      float plane[4];
      if (SUCCEEDED(device->GetClipPlane(a.index, plane))) device->SetClipPlane(a.index, plane);
      break;
    }
    default:
      break;  // shaders and constants are not kept in state blocks here
  }
}

}  // namespace prism::d3dx9
