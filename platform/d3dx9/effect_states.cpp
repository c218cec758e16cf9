// The table of effect states: render states, sampler states, texture-stage
// states and shader/texture slots, with the published state numbers.
#include "effect_states.h"

#include <strings.h>

namespace prism::d3dx9 {

namespace {

// Each value-name table ends with a row whose name is nullptr, and StateValueByName scans until it
// meets that row, so a table without it would be read past its end. The same word can carry
// different numbers in different tables: NONE is 1 here but 0 in kFogMode and kFilter. A word
// therefore has a meaning only together with the state it is assigned to.
const EnumName kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
const EnumName kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
const EnumName kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
// StateValueByName compares against this table's address to decide whether TRUE and FALSE are
// legal for an enum state. It answers those two words before scanning, so in practice the scan is
// needed for USEW, which gives 2. A copy of this array under another name would not get that
// treatment.
const EnumName kZEnable[] = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}, {nullptr, 0}};
// Shared by the colour and the alpha blend factors, so a changed row affects SrcBlend, DestBlend,
// SrcBlendAlpha and DestBlendAlpha together.
const EnumName kBlend[] = {
    {"ZERO", 1},         {"ONE", 2},           {"SRCCOLOR", 3},         {"INVSRCCOLOR", 4},  {"SRCALPHA", 5},
    {"INVSRCALPHA", 6},  {"DESTALPHA", 7},     {"INVDESTALPHA", 8},     {"DESTCOLOR", 9},    {"INVDESTCOLOR", 10},
    {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12}, {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15},
    {nullptr, 0}};
const EnumName kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
const EnumName kCmp[] = {{"NEVER", 1},    {"LESS", 2},         {"EQUAL", 3},  {"LESSEQUAL", 4}, {"GREATER", 5},
                         {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}, {nullptr, 0}};
const EnumName kStencilOp[] = {{"KEEP", 1},   {"ZERO", 2}, {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5},
                               {"INVERT", 6}, {"INCR", 7}, {"DECR", 8},    {nullptr, 0}};
// Zero is a real value here, so the end of a table has to be recognised by the null name and not
// by the number 0.
const EnumName kFogMode[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
const EnumName kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
const EnumName kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
// Values jump from 2 and 3 to 6, which is why every row spells out its number instead of relying
// on its position.
const EnumName kFilter[] = {{"NONE", 0},          {"POINT", 1},        {"LINEAR", 2}, {"ANISOTROPIC", 3},
                            {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7}, {nullptr, 0}};
// DOTPRODUCT3 sits at index 17 but has the value 24, so an index into this array must not be used
// as the operation number.
const EnumName kTextureOp[] = {{"DISABLE", 1},
                               {"SELECTARG1", 2},
                               {"SELECTARG2", 3},
                               {"MODULATE", 4},
                               {"MODULATE2X", 5},
                               {"MODULATE4X", 6},
                               {"ADD", 7},
                               {"ADDSIGNED", 8},
                               {"ADDSIGNED2X", 9},
                               {"SUBTRACT", 10},
                               {"ADDSMOOTH", 11},
                               {"BLENDDIFFUSEALPHA", 12},
                               {"BLENDTEXTUREALPHA", 13},
                               {"BLENDFACTORALPHA", 14},
                               {"BLENDTEXTUREALPHAPM", 15},
                               {"BLENDCURRENTALPHA", 16},
                               {"PREMODULATE", 17},
                               {"DOTPRODUCT3", 24},
                               {"MULTIPLYADD", 25},
                               {"LERP", 26},
                               {nullptr, 0}};
const EnumName kTextureArg[] = {{"DIFFUSE", 0},  {"CURRENT", 1}, {"TEXTURE", 2},  {"TFACTOR", 3},
                                {"SPECULAR", 4}, {"TEMP", 5},    {"CONSTANT", 6}, {nullptr, 0}};

// The one-letter aliases keep the state rows below short. A state number is only meaningful with
// its kind: 7 is ZEnable as a render state but MipFilter as a sampler state, and the texture and
// shader slots all use 0 and differ by kind alone.
constexpr StateKind R = StateKind::Render;
constexpr StateKind S = StateKind::Sampler;
constexpr StateKind T = StateKind::TextureStage;
// Rows of this kind must name a value table in their last column, since StateValueByName rejects
// words for an enum state without one. The other kinds carry nullptr there.
constexpr ValueKind E = ValueKind::Enum;
constexpr ValueKind B = ValueKind::Bool;
constexpr ValueKind D = ValueKind::Dword;
constexpr ValueKind F = ValueKind::Float;

// Render states (D3DRS_*), texture-stage states (D3DTSS_*) and slots.
const StateInfo kPassStates[] = {
    {"ZEnable", R, 7, E, kZEnable},
    {"FillMode", R, 8, E, kFill},
    {"ShadeMode", R, 9, E, kShade},
    {"ZWriteEnable", R, 14, B, nullptr},
    {"AlphaTestEnable", R, 15, B, nullptr},
    {"LastPixel", R, 16, B, nullptr},
    {"SrcBlend", R, 19, E, kBlend},
    {"DestBlend", R, 20, E, kBlend},
    {"CullMode", R, 22, E, kCull},
    {"ZFunc", R, 23, E, kCmp},
    {"AlphaRef", R, 24, D, nullptr},
    {"AlphaFunc", R, 25, E, kCmp},
    {"DitherEnable", R, 26, B, nullptr},
    {"AlphaBlendEnable", R, 27, B, nullptr},
    {"FogEnable", R, 28, B, nullptr},
    {"SpecularEnable", R, 29, B, nullptr},
    {"FogColor", R, 34, D, nullptr},
    {"FogTableMode", R, 35, E, kFogMode},
    {"FogStart", R, 36, F, nullptr},
    {"FogEnd", R, 37, F, nullptr},
    {"FogDensity", R, 38, F, nullptr},
    {"RangeFogEnable", R, 48, B, nullptr},
    {"StencilEnable", R, 52, B, nullptr},
    {"StencilFail", R, 53, E, kStencilOp},
    {"StencilZFail", R, 54, E, kStencilOp},
    {"StencilPass", R, 55, E, kStencilOp},
    {"StencilFunc", R, 56, E, kCmp},
    {"StencilRef", R, 57, D, nullptr},
    {"StencilMask", R, 58, D, nullptr},
    {"StencilWriteMask", R, 59, D, nullptr},
    {"TextureFactor", R, 60, D, nullptr},
    {"Clipping", R, 136, B, nullptr},
    {"Lighting", R, 137, B, nullptr},
    {"Ambient", R, 139, D, nullptr},
    {"FogVertexMode", R, 140, E, kFogMode},
    {"ColorVertex", R, 141, B, nullptr},
    {"LocalViewer", R, 142, B, nullptr},
    {"NormalizeNormals", R, 143, B, nullptr},
    {"DiffuseMaterialSource", R, 145, E, kMaterialSource},
    {"SpecularMaterialSource", R, 146, E, kMaterialSource},
    {"AmbientMaterialSource", R, 147, E, kMaterialSource},
    {"EmissiveMaterialSource", R, 148, E, kMaterialSource},
    {"ClipPlaneEnable", R, 152, D, nullptr},
    {"PointSize", R, 154, F, nullptr},
    {"MultiSampleAntialias", R, 161, B, nullptr},
    {"MultiSampleMask", R, 162, D, nullptr},
    {"ColorWriteEnable", R, 168, D, nullptr},
    {"BlendOp", R, 171, E, kBlendOp},
    {"ScissorTestEnable", R, 174, B, nullptr},
    {"SlopeScaleDepthBias", R, 175, F, nullptr},
    {"AntialiasedLineEnable", R, 176, B, nullptr},
    {"TwoSidedStencilMode", R, 185, B, nullptr},
    {"BlendFactor", R, 193, D, nullptr},
    {"SRGBWriteEnable", R, 194, B, nullptr},
    {"DepthBias", R, 195, F, nullptr},
    {"SeparateAlphaBlendEnable", R, 206, B, nullptr},
    {"SrcBlendAlpha", R, 207, E, kBlend},
    {"DestBlendAlpha", R, 208, E, kBlend},
    {"BlendOpAlpha", R, 209, E, kBlendOp},
    {"ColorOp", T, 1, E, kTextureOp},
    {"ColorArg0", T, 26, E, kTextureArg},
    {"ColorArg1", T, 2, E, kTextureArg},
    {"ColorArg2", T, 3, E, kTextureArg},
    {"AlphaOp", T, 4, E, kTextureOp},
    {"AlphaArg0", T, 27, E, kTextureArg},
    {"AlphaArg1", T, 5, E, kTextureArg},
    {"AlphaArg2", T, 6, E, kTextureArg},
    {"ResultArg", T, 28, E, kTextureArg},
    {"TexCoordIndex", T, 11, D, nullptr},
    {"Texture", StateKind::Texture, 0, D, nullptr},
    {"VertexShader", StateKind::VertexShader, 0, D, nullptr},
    {"PixelShader", StateKind::PixelShader, 0, D, nullptr},
};

// Sampler states (D3DSAMP_*), inside sampler_state blocks.
const StateInfo kSamplerStates[] = {
    {"Texture", StateKind::Texture, 0, D, nullptr},
    {"AddressU", S, 1, E, kAddress},
    {"AddressV", S, 2, E, kAddress},
    {"AddressW", S, 3, E, kAddress},
    {"BorderColor", S, 4, D, nullptr},
    {"MagFilter", S, 5, E, kFilter},
    {"MinFilter", S, 6, E, kFilter},
    {"MipFilter", S, 7, E, kFilter},
    {"MipMapLodBias", S, 8, F, nullptr},
    {"MaxMipLevel", S, 9, D, nullptr},
    {"MaxAnisotropy", S, 10, D, nullptr},
    {"SRGBTexture", S, 11, B, nullptr},
};

}  // namespace

// Matching ignores case but covers the whole string, so the caller must pass the bare name:
// "addressu" is found, "AddressU[0]" is not. The result points into a constant static table, so it
// stays valid and must not be freed. An unknown name gives nullptr.
const StateInfo* FindState(const std::string& name, bool inSamplerBlock) {
  if (inSamplerBlock) {
    for (const StateInfo& s : kSamplerStates)
      if (strcasecmp(s.name, name.c_str()) == 0) return &s;
    // There is no fallback to the pass table, so a render state such as ZEnable is not found
    // inside a sampler block.
    return nullptr;
  }
  // The pass table is searched first, so Texture in a pass resolves to its row here. AddressU
  // matches nothing in this loop and is found by the next one, as sampler state 1.
  for (const StateInfo& s : kPassStates)
    if (strcasecmp(s.name, name.c_str()) == 0) return &s;
  // Sampler states may also be set in a pass with an index: AddressU[0] = Clamp.
  for (const StateInfo& s : kSamplerStates)
    if (s.kind == StateKind::Sampler && strcasecmp(s.name, name.c_str()) == 0) return &s;
  return nullptr;
}

// Turns a symbolic word into the number for one state, using the row FindState returned. For
// CullMode, "ccw" gives 3. The caller should read value only when the result is true, because it
// can be overwritten on a false return as well.
bool StateValueByName(const StateInfo& info, const std::string& name, uint32_t& value) {
  if (info.value == ValueKind::Bool || info.value == ValueKind::Dword || info.value == ValueKind::Enum) {
    // TRUE and FALSE are handled ahead of the name tables because Bool and Dword states have none.
    // For CullMode, an enum with a different table, TRUE stores 1 but returns false. Float states
    // skip this block and accept no words at all.
    if (strcasecmp(name.c_str(), "TRUE") == 0) {
      value = 1;
      return info.value != ValueKind::Enum || info.names == kZEnable;
    }
    if (strcasecmp(name.c_str(), "FALSE") == 0) {
      value = 0;
      return info.value != ValueKind::Enum || info.names == kZEnable;
    }
  }
  // Past this point only enum states with a table continue. The null test protects the loop below,
  // which dereferences the table at once.
  if (info.value != ValueKind::Enum || !info.names) return false;
  for (const EnumName* e = info.names; e->name; ++e) {
    if (strcasecmp(e->name, name.c_str()) == 0) {
      value = e->value;
      return true;
    }
  }
  // The word is not in this state's table; value has not been touched on this path.
  return false;
}

}  // namespace prism::d3dx9
