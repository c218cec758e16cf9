// The table of effect states: render states, sampler states, texture-stage
// states and shader/texture slots, with the published state numbers.
#include "effect_states.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace prism::d3dx9 {

namespace {

// Value-name tables are lists that end in a null name; StateValueByName walks one until it meets
// that entry, so a table without it would be read past its end. Matching ignores case, so an
// effect may write None or NONE for the entry here. The numbers go to the device as they stand,
// and NONE is 1 here, not 0.
const EnumName kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
const EnumName kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
const EnumName kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
// StateValueByName compares a state's table pointer with this array to decide whether an enum
// state may take TRUE and FALSE. ZEnable must therefore keep pointing at this very array; a copy
// with the same contents would no longer be recognised. USEW is found by the ordinary table walk.
const EnumName kZEnable[] = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}, {nullptr, 0}};
// Shared by the colour and the alpha blend factors (SrcBlend, DestBlend and their Alpha
// counterparts), so a change here reaches all four states.
const EnumName kBlend[] = {
    {"ZERO", 1},         {"ONE", 2},           {"SRCCOLOR", 3},         {"INVSRCCOLOR", 4},  {"SRCALPHA", 5},
    {"INVSRCALPHA", 6},  {"DESTALPHA", 7},     {"INVDESTALPHA", 8},     {"DESTCOLOR", 9},    {"INVDESTCOLOR", 10},
    {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12}, {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15},
    {nullptr, 0}};
const EnumName kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
// Shared by the depth, alpha and both stencil comparisons. Numbering starts at 1, so 0 is not a
// named comparison.
const EnumName kCmp[] = {{"NEVER", 1},    {"LESS", 2},         {"EQUAL", 3},  {"LESSEQUAL", 4}, {"GREATER", 5},
                         {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}, {nullptr, 0}};
const EnumName kStencilOp[] = {{"KEEP", 1},   {"ZERO", 2}, {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5},
                               {"INVERT", 6}, {"INCR", 7}, {"DECR", 8},    {nullptr, 0}};
// NONE is 0 here but 1 in the cull table, which is why a name can only be resolved together with
// its state.
const EnumName kFogMode[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
const EnumName kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
const EnumName kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
// The values jump from 3 to 6, so they have to be written out and cannot be derived from an
// entry's position.
const EnumName kFilter[] = {{"NONE", 0},          {"POINT", 1},        {"LINEAR", 2}, {"ANISOTROPIC", 3},
                            {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7}, {nullptr, 0}};
// Numbers are not contiguous: PREMODULATE is 17 and DOTPRODUCT3 is 24. ColorOp and AlphaOp both
// use this table, and a name absent from it makes the lookup fail.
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
// Arguments with their modifiers: Texture | Complement.
const EnumName kTextureArg[] = {{"DIFFUSE", 0}, {"CURRENT", 1},     {"TEXTURE", 2},        {"TFACTOR", 3},
                                {"SPECULAR", 4}, {"TEMP", 5},       {"CONSTANT", 6},       {"COMPLEMENT", 0x10},
                                {"ALPHAREPLICATE", 0x20}, {nullptr, 0}};
// Each entry is one bit, so names can be joined: RED | GREEN | BLUE is 1 | 2 | 4 = 7, which leaves
// alpha unwritten. The lookup resolves one name per call, so joining the results is up to the
// caller.
const EnumName kColorWrite[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}, {nullptr, 0}};
// Two spellings of the same bits: U and COORD0 are both 1, V and COORD1 both 2, W and COORD2 both
// 4. The fourth coordinate, 8, has only the COORD3 spelling.
const EnumName kWrap[] = {{"U", 1},      {"V", 2},      {"W", 4},      {"COORD0", 1},
                          {"COORD1", 2}, {"COORD2", 4}, {"COORD3", 8}, {nullptr, 0}};
// Values are joined into one vertex format: XYZ | NORMAL | TEX1 is 0x002 | 0x010 | 0x100 = 0x112.
// The position entries are codes rather than independent bits (XYZB1, 0x006, equals XYZ | XYZRHW).
// TEXn is a count stored as n << 8, so TEX1 | TEX2 gives 0x300, the same as TEX3; a format should
// name one position and one count.
const EnumName kFvf[] = {{"XYZ", 0x002},   {"XYZRHW", 0x004},  {"XYZB1", 0x006},   {"XYZB2", 0x008},
                         {"XYZB3", 0x00A}, {"XYZB4", 0x00C},   {"XYZB5", 0x00E},   {"XYZW", 0x4002},
                         {"NORMAL", 0x010}, {"PSIZE", 0x020},  {"DIFFUSE", 0x040}, {"SPECULAR", 0x080},
                         {"TEX0", 0x000},  {"TEX1", 0x100},    {"TEX2", 0x200},    {"TEX3", 0x300},
                         {"TEX4", 0x400},  {"TEX5", 0x500},    {"TEX6", 0x600},    {"TEX7", 0x700},
                         {"TEX8", 0x800},  {"LASTBETA_UBYTE4", 0x1000}, {"LASTBETA_D3DCOLOR", 0x8000},
                         {nullptr, 0}};
// PROJECTED is a flag above the counts and is meant to be joined with one: COUNT3 | PROJECTED is 3
// | 256 = 259.
const EnumName kTransformFlags[] = {{"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2},      {"COUNT3", 3},
                                    {"COUNT4", 4},  {"PROJECTED", 256}, {nullptr, 0}};
// A coordinate index may be joined with a generation mode: 1 | CameraSpaceNormal.
const EnumName kTexCoordIndex[] = {{"PASSTHRU", 0},
                                   {"CAMERASPACENORMAL", 0x10000},
                                   {"CAMERASPACEPOSITION", 0x20000},
                                   {"CAMERASPACEREFLECTIONVECTOR", 0x30000},
                                   {"SPHEREMAP", 0x40000},
                                   {nullptr, 0}};
// DISABLE and 0WEIGHTS are different modes: the first is 0, the second 256. Most of these names
// begin with a digit, so the lookup must be handed the whole word, not a number followed by a
// word.
const EnumName kVertexBlend[] = {{"DISABLE", 0},  {"1WEIGHTS", 1}, {"2WEIGHTS", 2}, {"3WEIGHTS", 3},
                                 {"TWEENING", 255}, {"0WEIGHTS", 256}, {nullptr, 0}};
const EnumName kLightTypes[] = {{"POINT", 1}, {"SPOT", 2}, {"DIRECTIONAL", 3}, {nullptr, 0}};
const EnumName kPatchEdge[] = {{"DISCRETE", 0}, {"CONTINUOUS", 1}, {nullptr, 0}};
// Each value is the degree of the curve itself, which is why QUINTIC is 5 and there is no 4.
const EnumName kDegree[] = {{"LINEAR", 1}, {"QUADRATIC", 2}, {"CUBIC", 3}, {"QUINTIC", 5}, {nullptr, 0}};

// Short forms for the rows of the state tables below. They sit in the unnamed namespace, so these
// one-letter names cannot clash with other source files.
constexpr StateKind R = StateKind::Render;
constexpr StateKind S = StateKind::Sampler;
constexpr StateKind T = StateKind::TextureStage;
// A row marked E must carry a name table, because StateValueByName rejects names for an enum state
// without one. Rows of the other value kinds carry a null table.
constexpr ValueKind E = ValueKind::Enum;
constexpr ValueKind B = ValueKind::Bool;
constexpr ValueKind D = ValueKind::Dword;
constexpr ValueKind F = ValueKind::Float;
constexpr ValueKind C = ValueKind::Color;
constexpr ValueKind V = ValueKind::Vector;
constexpr ValueKind M = ValueKind::Matrix;

// Render states (D3DRS_*), texture-stage states (D3DTSS_*), the fixed-function
// states (transforms, lights, material), shader constants and slots.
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
    {"FogColor", R, 34, C, nullptr},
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
    {"TextureFactor", R, 60, C, nullptr},
    {"Wrap0", R, 128, E, kWrap},
    {"Wrap1", R, 129, E, kWrap},
    {"Wrap2", R, 130, E, kWrap},
    {"Wrap3", R, 131, E, kWrap},
    {"Wrap4", R, 132, E, kWrap},
    {"Wrap5", R, 133, E, kWrap},
    {"Wrap6", R, 134, E, kWrap},
    {"Wrap7", R, 135, E, kWrap},
    {"Clipping", R, 136, B, nullptr},
    {"Lighting", R, 137, B, nullptr},
    {"Ambient", R, 139, C, nullptr},
    {"FogVertexMode", R, 140, E, kFogMode},
    {"ColorVertex", R, 141, B, nullptr},
    {"LocalViewer", R, 142, B, nullptr},
    {"NormalizeNormals", R, 143, B, nullptr},
    {"DiffuseMaterialSource", R, 145, E, kMaterialSource},
    {"SpecularMaterialSource", R, 146, E, kMaterialSource},
    {"AmbientMaterialSource", R, 147, E, kMaterialSource},
    {"EmissiveMaterialSource", R, 148, E, kMaterialSource},
    {"VertexBlend", R, 151, E, kVertexBlend},
    {"ClipPlaneEnable", R, 152, D, nullptr},
    {"PointSize", R, 154, F, nullptr},
    {"PointSize_Min", R, 155, F, nullptr},
    {"PointSpriteEnable", R, 156, B, nullptr},
    {"PointScaleEnable", R, 157, B, nullptr},
    {"PointScale_A", R, 158, F, nullptr},
    {"PointScale_B", R, 159, F, nullptr},
    {"PointScale_C", R, 160, F, nullptr},
    {"MultiSampleAntialias", R, 161, B, nullptr},
    {"MultiSampleMask", R, 162, D, nullptr},
    {"PatchEdgeStyle", R, 163, E, kPatchEdge},
    {"DebugMonitorToken", R, 165, D, nullptr},
    {"PointSize_Max", R, 166, F, nullptr},
    {"IndexedVertexBlendEnable", R, 167, B, nullptr},
    {"ColorWriteEnable", R, 168, E, kColorWrite},
    {"TweenFactor", R, 170, F, nullptr},
    {"BlendOp", R, 171, E, kBlendOp},
    {"PositionDegree", R, 172, E, kDegree},
    {"NormalDegree", R, 173, E, kDegree},
    {"ScissorTestEnable", R, 174, B, nullptr},
    {"SlopeScaleDepthBias", R, 175, F, nullptr},
    {"AntialiasedLineEnable", R, 176, B, nullptr},
    {"MinTessellationLevel", R, 178, F, nullptr},
    {"MaxTessellationLevel", R, 179, F, nullptr},
    {"AdaptiveTess_X", R, 180, F, nullptr},
    {"AdaptiveTess_Y", R, 181, F, nullptr},
    {"AdaptiveTess_Z", R, 182, F, nullptr},
    {"AdaptiveTess_W", R, 183, F, nullptr},
    {"EnableAdaptiveTessellation", R, 184, B, nullptr},
    {"TwoSidedStencilMode", R, 185, B, nullptr},
    {"CCW_StencilFail", R, 186, E, kStencilOp},
    {"CCW_StencilZFail", R, 187, E, kStencilOp},
    {"CCW_StencilPass", R, 188, E, kStencilOp},
    {"CCW_StencilFunc", R, 189, E, kCmp},
    {"ColorWriteEnable1", R, 190, E, kColorWrite},
    {"ColorWriteEnable2", R, 191, E, kColorWrite},
    {"ColorWriteEnable3", R, 192, E, kColorWrite},
    {"BlendFactor", R, 193, C, nullptr},
    {"SRGBWriteEnable", R, 194, B, nullptr},
    {"DepthBias", R, 195, F, nullptr},
    {"Wrap8", R, 198, E, kWrap},
    {"Wrap9", R, 199, E, kWrap},
    {"Wrap10", R, 200, E, kWrap},
    {"Wrap11", R, 201, E, kWrap},
    {"Wrap12", R, 202, E, kWrap},
    {"Wrap13", R, 203, E, kWrap},
    {"Wrap14", R, 204, E, kWrap},
    {"Wrap15", R, 205, E, kWrap},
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
    {"BumpEnvMat00", T, 7, F, nullptr},
    {"BumpEnvMat01", T, 8, F, nullptr},
    {"BumpEnvMat10", T, 9, F, nullptr},
    {"BumpEnvMat11", T, 10, F, nullptr},
    {"TexCoordIndex", T, 11, E, kTexCoordIndex},
    {"BumpEnvLScale", T, 22, F, nullptr},
    {"BumpEnvLOffset", T, 23, F, nullptr},
    {"TextureTransformFlags", T, 24, E, kTransformFlags},
    {"Constant", T, 32, C, nullptr},
    {"Texture", StateKind::Texture, 0, D, nullptr},
    {"Sampler", StateKind::SamplerObject, 0, D, nullptr},
    {"VertexShader", StateKind::VertexShader, 0, D, nullptr},
    {"PixelShader", StateKind::PixelShader, 0, D, nullptr},
    {"WorldTransform", StateKind::Transform, 256, M, nullptr},
    {"ViewTransform", StateKind::Transform, 2, M, nullptr},
    {"ProjectionTransform", StateKind::Transform, 3, M, nullptr},
    {"TextureTransform", StateKind::Transform, 16, M, nullptr},
    {"LightType", StateKind::Light, kLightType, E, kLightTypes},
    {"LightDiffuse", StateKind::Light, kLightDiffuse, V, nullptr},
    {"LightSpecular", StateKind::Light, kLightSpecular, V, nullptr},
    {"LightAmbient", StateKind::Light, kLightAmbient, V, nullptr},
    {"LightPosition", StateKind::Light, kLightPosition, V, nullptr},
    {"LightDirection", StateKind::Light, kLightDirection, V, nullptr},
    {"LightRange", StateKind::Light, kLightRange, F, nullptr},
    {"LightFalloff", StateKind::Light, kLightFalloff, F, nullptr},
    {"LightAttenuation0", StateKind::Light, kLightAttenuation0, F, nullptr},
    {"LightAttenuation1", StateKind::Light, kLightAttenuation1, F, nullptr},
    {"LightAttenuation2", StateKind::Light, kLightAttenuation2, F, nullptr},
    {"LightTheta", StateKind::Light, kLightTheta, F, nullptr},
    {"LightPhi", StateKind::Light, kLightPhi, F, nullptr},
    {"LightEnable", StateKind::LightEnable, 0, B, nullptr},
    {"MaterialDiffuse", StateKind::Material, kMaterialDiffuse, V, nullptr},
    {"MaterialAmbient", StateKind::Material, kMaterialAmbient, V, nullptr},
    {"MaterialSpecular", StateKind::Material, kMaterialSpecular, V, nullptr},
    {"MaterialEmissive", StateKind::Material, kMaterialEmissive, V, nullptr},
    {"MaterialPower", StateKind::Material, kMaterialPower, F, nullptr},
    {"FVF", StateKind::FVF, 0, E, kFvf},
    {"ClipPlane", StateKind::ClipPlane, 0, V, nullptr},
    {"VertexShaderConstant", StateKind::VertexShaderConstant, kConstantFloat, V, nullptr},
    {"VertexShaderConstantF", StateKind::VertexShaderConstant, kConstantFloat, V, nullptr},
    {"VertexShaderConstant1", StateKind::VertexShaderConstant, kConstantFloat, V, nullptr},
    {"VertexShaderConstant2", StateKind::VertexShaderConstant, kConstantFloat, M, nullptr},
    {"VertexShaderConstant3", StateKind::VertexShaderConstant, kConstantFloat, M, nullptr},
    {"VertexShaderConstant4", StateKind::VertexShaderConstant, kConstantFloat, M, nullptr},
    {"VertexShaderConstantI", StateKind::VertexShaderConstant, kConstantInt, V, nullptr},
    {"VertexShaderConstantB", StateKind::VertexShaderConstant, kConstantBool, V, nullptr},
    {"PixelShaderConstant", StateKind::PixelShaderConstant, kConstantFloat, V, nullptr},
    {"PixelShaderConstantF", StateKind::PixelShaderConstant, kConstantFloat, V, nullptr},
    {"PixelShaderConstant1", StateKind::PixelShaderConstant, kConstantFloat, V, nullptr},
    {"PixelShaderConstant2", StateKind::PixelShaderConstant, kConstantFloat, M, nullptr},
    {"PixelShaderConstant3", StateKind::PixelShaderConstant, kConstantFloat, M, nullptr},
    {"PixelShaderConstant4", StateKind::PixelShaderConstant, kConstantFloat, M, nullptr},
    {"PixelShaderConstantI", StateKind::PixelShaderConstant, kConstantInt, V, nullptr},
    {"PixelShaderConstantB", StateKind::PixelShaderConstant, kConstantBool, V, nullptr},
};

// Sampler states (D3DSAMP_*), inside sampler_state blocks.
const StateInfo kSamplerStates[] = {
    {"Texture", StateKind::Texture, 0, D, nullptr},
    {"AddressU", S, 1, E, kAddress},
    {"AddressV", S, 2, E, kAddress},
    {"AddressW", S, 3, E, kAddress},
    {"BorderColor", S, 4, C, nullptr},
    {"MagFilter", S, 5, E, kFilter},
    {"MinFilter", S, 6, E, kFilter},
    {"MipFilter", S, 7, E, kFilter},
    {"MipMapLodBias", S, 8, F, nullptr},
    {"MaxMipLevel", S, 9, D, nullptr},
    {"MaxAnisotropy", S, 10, D, nullptr},
    {"SRGBTexture", S, 11, B, nullptr},
    {"ElementIndex", S, 12, D, nullptr},
    {"DMapOffset", S, 13, D, nullptr},
};

// Names compared ignoring case and underscores.
bool SameStateName(const char* a, const std::string& b) {
  // Two cursors move through the names, p in the table's name and j in the caller's. Each skips
  // underscores before every comparison, so PointSize_Min and pointsizemin meet at the same
  // letters.
  size_t j = 0;
  // The loop has no condition of its own; it ends at one of the two returns below, at the latest
  // when either name runs out.
  for (const char* p = a;; ++p) {
    while (*p == '_') ++p;
    while (j < b.size() && b[j] == '_') ++j;
    // Equal only if both names end together. With Wrap1 against Wrap10, p is at its end while j
    // still points at the 0, so the result is false. Trailing underscores are already skipped by
    // now and do not count.
    if (!*p || j == b.size()) return !*p && j == b.size();
    // The cast matters because tolower is undefined for negative values other than EOF, and a
    // plain char holding a non-ASCII byte may be negative.
    if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(b[j]))) return false;
    // The loop header advances p and this line advances j; the two must move in step.
    ++j;
  }
}

}  // namespace

// Scans the tables in order and returns the first match. The result points into a constant table,
// so it stays valid for the whole run and must not be freed. Names are compared through
// SameStateName, which also means two rows differing only in case or underscores could not be told
// apart.
const StateInfo* FindState(const std::string& name, bool inSamplerBlock) {
  if (inSamplerBlock) {
    // Only the sampler table counts inside a sampler_state block, so CullMode there is unknown
    // even though a pass accepts it.
    for (const StateInfo& s : kSamplerStates)
      if (SameStateName(s.name, name)) return &s;
    // Returning here keeps a failed sampler lookup from falling through to the pass states.
    return nullptr;
  }
  // Pass states are tried first, so Texture in a pass gives the row of this table. The second loop
  // admits only rows of kind Sampler and therefore skips the sampler table's own Texture row.
  for (const StateInfo& s : kPassStates)
    if (SameStateName(s.name, name)) return &s;
  // Sampler states may also be set in a pass with an index: AddressU[0] = Clamp.
  for (const StateInfo& s : kSamplerStates)
    if (s.kind == StateKind::Sampler && SameStateName(s.name, name)) return &s;
  // Null tells the caller that the name is unknown; nothing is reported from here.
  return nullptr;
}

// Turns channels given in r, g, b, a order into a D3DCOLOR, which keeps alpha in the top byte. For
// {1, 0.5, 0} with a count of 3, red is 255, green is 127.5 rounded to 128, blue is 0 and the
// missing alpha becomes 255, giving 0xFFFF8000.
uint32_t ColorFromFloats(const float* rgba, size_t count) {
  auto channel = [&](size_t i, float fallback) {
    // The array is read only below count, so a short vector is fine, and a count of 0 never
    // touches the pointer. Entries past the fourth are ignored.
    const float c = i < count ? rgba[i] : fallback;
    // Clamping comes before scaling so that each channel fits its byte. Unclamped, 1.5 would
    // become 383 (0x17F) and spill into the neighbouring channel. lround rounds halves away from
    // zero.
    return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
  };
  // Only alpha falls back to 1, so a colour written with three channels is opaque.
  return channel(3, 1.0f) << 24 | channel(0, 0.0f) << 16 | channel(1, 0.0f) << 8 | channel(2, 0.0f);
}

// The bound is inclusive: a result of 7 allows the indices 0 to 7. The kind alone decides, except
// for transforms, where the state number matters too.
uint32_t MaxStateIndex(const StateInfo& info) {
  switch (info.kind) {
    case StateKind::Sampler:
    case StateKind::Texture:
    case StateKind::SamplerObject:
      return 15;
    case StateKind::TextureStage:
      return 7;
    case StateKind::Transform:
      // The index is added to the state number, so the bound keeps it inside its own range. World
      // matrices run from 256 to 511 and texture matrices from 16 to 23. View (2) and projection
      // (3) take no index; view with index 1 would otherwise land on projection.
      return info.state == 256 ? 255 : info.state == 16 ? 7 : 0;
    case StateKind::Light:
    case StateKind::LightEnable:
      return 255;
    case StateKind::ClipPlane:
      return 5;
    case StateKind::VertexShaderConstant:
    case StateKind::PixelShaderConstant:
      return 4095;
    default:
      // The remaining kinds have no index. Wrap0 to Wrap15 are separate render states with rows of
      // their own, so they need none either.
      return 0;
  }
}

bool StateTakesJoinedValues(const StateInfo& info) {
  if (info.value == ValueKind::Dword) return true;
  if (info.value != ValueKind::Enum) return false;
  for (const EnumName* joinable : {kColorWrite, kWrap, kFvf, kTransformFlags, kTexCoordIndex, kTextureArg})
    if (info.names == joinable) return true;
  return false;
}

bool ParseStateInteger(const std::string& text, uint32_t& value) {
  std::string digits = text;
  while (!digits.empty() && std::strchr("uUlL", digits.back())) digits.pop_back();
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(digits.c_str(), &end, 0);
  if (errno == ERANGE || *end != '\0' || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// Resolves a single name. Check the result before using value: it may have been written even when
// the function returns false, as for TRUE on most enum states.
bool StateValueByName(const StateInfo& info, const std::string& name, uint32_t& value) {
  // Float, colour, vector and matrix states skip this block and are rejected below, since none of
  // them has named values.
  if (info.value == ValueKind::Bool || info.value == ValueKind::Dword || info.value == ValueKind::Enum) {
    if (strcasecmp(name.c_str(), "TRUE") == 0) {
      value = 1;
      // Bool and dword states accept TRUE as 1. Among enum states only the one using the
      // depth-enable table does, so CullMode = TRUE is refused instead of being taken as NONE,
      // which is also 1.
      return info.value != ValueKind::Enum || info.names == kZEnable;
    }
    if (strcasecmp(name.c_str(), "FALSE") == 0) {
      value = 0;
      return info.value != ValueKind::Enum || info.names == kZEnable;
    }
  }
  // A bool or dword state reaching this point was given a name other than TRUE or FALSE, which is
  // an error for it.
  if (info.value != ValueKind::Enum || !info.names) return false;
  for (const EnumName* e = info.names; e->name; ++e) {
    // Unlike state names, value names keep their underscores: LASTBETA_UBYTE4 must be written with
    // its own.
    if (strcasecmp(e->name, name.c_str()) == 0) {
      // The state's table decides the number: LINEAR is 2 for MinFilter, 3 for FogTableMode and 1
      // for PositionDegree.
      value = e->value;
      return true;
    }
  }
  return false;
}

}  // namespace prism::d3dx9
