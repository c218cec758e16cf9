// Published default values of the device state, the pixel/vertex state sets
// of CreateStateBlock, and the masked copy used by capture and apply.
#include "device_state.h"

#include <cstring>
#include <type_traits>

namespace prism::d3d9 {

// Holds the rules for the device's state as plain data, with no GL involved. SamplerSlot and
// TransformSlot turn sparse Direct3D numbers into array indices. A StateMask says which entries
// belong to a state block, and CopyState moves just those between two DeviceState objects, so
// capture and apply are the same copy in opposite directions. SetDefaultState rebuilds a whole
// state, and ForgetBinding removes an object from it. The matrix and colour helpers at the end
// also serve the draw code.
int SamplerSlot(DWORD sampler) {
  if (sampler < kPixelSamplerCount) return static_cast<int>(sampler);
  // The displacement-map sampler and the four vertex samplers have consecutive numbers, 256 to
  // 260, and are packed right after the pixel samplers: D3DVERTEXTEXTURESAMPLER1, 258, gets
  // kPixelSamplerCount + 2.
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
    return kPixelSamplerCount + static_cast<int>(sampler - D3DDMAPSAMPLER);
  // Not a valid index, so callers must test for it before using the result.
  return -1;
}

// D3DTS_TEXTURE2, numbered 18, gives kTransformTexture0 + 2. Other transform numbers yield -1.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
  DWORD value = static_cast<DWORD>(state);
  if (value == D3DTS_VIEW) return kTransformView;
  if (value == D3DTS_PROJECTION) return kTransformProjection;
  if (value >= D3DTS_TEXTURE0 && value <= D3DTS_TEXTURE7)
    return kTransformTexture0 + static_cast<int>(value - D3DTS_TEXTURE0);
  // World matrices are numbered from 256, and only the first four have a slot: 259 is the last one
  // accepted and 260 gives -1.
  if (value >= 256 && value < 256 + 4) return kTransformWorld0 + static_cast<int>(value - 256);
  return -1;
}

namespace {

// Render states that SetPixelStates adds to a mask. FOGSTART, FOGEND, FOGDENSITY and SHADEMODE are
// also in the vertex list, so either kind of state block carries them.
constexpr D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZFUNC, D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY,
    D3DRS_ALPHABLENDENABLE, D3DRS_DEPTHBIAS, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF,
    D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR, D3DRS_WRAP0, D3DRS_WRAP1,
    D3DRS_WRAP2, D3DRS_WRAP3, D3DRS_WRAP4, D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7, D3DRS_WRAP8,
    D3DRS_WRAP9, D3DRS_WRAP10, D3DRS_WRAP11, D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14,
    D3DRS_WRAP15, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP, D3DRS_SCISSORTESTENABLE,
    D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC,
    D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3,
    D3DRS_BLENDFACTOR, D3DRS_SRGBWRITEENABLE, D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
};

// Render states that SetVertexStates adds to a mask. The order has no meaning, as each entry only
// sets its own bit.
constexpr D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART,
    D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_AMBIENT, D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE, D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE, D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE, D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR, D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE, D3DRS_MINTESSELLATIONLEVEL,
    D3DRS_MAXTESSELLATIONLEVEL, D3DRS_ADAPTIVETESS_X, D3DRS_ADAPTIVETESS_Y,
    D3DRS_ADAPTIVETESS_Z, D3DRS_ADAPTIVETESS_W, D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_NORMALIZENORMALS, D3DRS_SPECULARENABLE, D3DRS_SHADEMODE,
};

// Copies the entries of an array that the mask selects; entries that are
// arrays themselves (the clip planes) are copied byte for byte. State blocks
// run this on every Capture and Apply (the font does three per line of text),
// so it walks the set bits a word at a time instead of testing all of them.
template <size_t N, class T>
void CopySelected(const std::bitset<N>& mask, const T (&from)[N], T (&to)[N]) {
  // Both find calls return the bitset's size, N, when no set bit is left, which ends the loop and
  // lets an empty mask copy nothing. They are extensions of libstdc++'s bitset, not standard C++.
  for (size_t i = mask._Find_first(); i < N; i = mask._Find_next(i)) {
    if constexpr (std::is_array_v<T>)
      std::memcpy(to[i], from[i], sizeof to[i]);
    else
      to[i] = from[i];
  }
}

}  // namespace

void StateMask::SetAll() {
  renderStates.set();
  for (auto& sampler : samplerStates) sampler.set();
  for (auto& stage : stageStates) stage.set();
  transforms.set();
  textures.set();
  streams.set();
  lights.set();
  clipPlanes.set();
  viewport = vertexInput = indices = material = scissor = true;
}

// Adds to the mask without clearing it first, apart from the two stage bits reset below. Textures,
// transforms and the viewport are not added.
void StateMask::SetPixelStates() {
  for (D3DRENDERSTATETYPE state : kPixelRenderStates) renderStates.set(state);
  for (auto& sampler : samplerStates) sampler.set();
  for (auto& stage : stageStates) {
    stage.set();
    // These two stage states belong to vertex processing and are set by SetVertexStates instead.
    // Because they are reset here, running this after SetVertexStates on the same mask would lose
    // them.
    stage.reset(D3DTSS_TEXCOORDINDEX);
    stage.reset(D3DTSS_TEXTURETRANSFORMFLAGS);
  }
}

// Takes from the stages only the two states that SetPixelStates leaves out, and from the samplers
// only the displacement-map offset. Light slots are all included, whether or not a light was ever
// set.
void StateMask::SetVertexStates() {
  for (D3DRENDERSTATETYPE state : kVertexRenderStates) renderStates.set(state);
  for (auto& stage : stageStates) {
    stage.set(D3DTSS_TEXCOORDINDEX);
    stage.set(D3DTSS_TEXTURETRANSFORMFLAGS);
  }
  for (auto& sampler : samplerStates) sampler.set(D3DSAMP_DMAPOFFSET);
  lights.set();
  vertexInput = true;
}

// The back buffer's size becomes the full viewport and scissor rectangle, and autoDepthStencil
// decides whether depth testing starts enabled.
void SetDefaultState(DeviceState& state, UINT backBufferWidth, UINT backBufferHeight,
                     bool autoDepthStencil) {
  // Comes first because the lines below write only some of the values; the rest keep what a fresh
  // DeviceState holds. Bindings from the old state are dropped here too.
  state = DeviceState{};
  DWORD* rs = state.renderStates;
  // Float-valued render states are stored as bit patterns, so 1.0 is written as 0x3F800000; a
  // plain integer 1 would read back as a tiny fraction.
  const DWORD one = FloatBits(1.0f);
  rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  // Many Direct3D enums start at 1 (D3DBLEND_ZERO is 1, and so is D3DCMP_NEVER), so a zeroed entry
  // would not be a valid value and these have to be written out.
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = one;
  rs[D3DRS_FOGDENSITY] = one;
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = one;
  rs[D3DRS_POINTSIZE_MIN] = one;
  rs[D3DRS_POINTSCALE_A] = one;
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFE;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
  rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
  rs[D3DRS_MINTESSELLATIONLEVEL] = one;
  rs[D3DRS_MAXTESSELLATIONLEVEL] = one;
  rs[D3DRS_ADAPTIVETESS_Z] = one;
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0xF;
  rs[D3DRS_COLORWRITEENABLE2] = 0xF;
  rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (auto& sampler : state.samplerStates) {
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }
  for (int i = 0; i < kStageCount; ++i) {
    DWORD* stage = state.stageStates[i];
    // Only stage 0 starts active, modulating the texture with the current colour. Stage 1 is
    // disabled, which ends the chain there, so enabling stage 2 alone has no effect.
    stage[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number, so stage 3 reads set 3.
    stage[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(i);
    stage[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    stage[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  // Makes every transform the identity, texture and world matrices included. Only the diagonal is
  // written; the other twelve elements must already be zero from the reset at the top.
  for (auto& matrix : state.transforms)
    for (int i = 0; i < 4; ++i) matrix.m[i][i] = 1.0f;

  state.viewport = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
  state.scissor = {0, 0, static_cast<LONG>(backBufferWidth), static_cast<LONG>(backBufferHeight)};
}

// Entries outside the mask keep their value in the destination, so a partial state block leaves
// unrelated state alone. A new field of DeviceState needs a line here and a bit in StateMask, or
// state blocks will miss it.
void CopyState(const DeviceState& from, DeviceState& to, const StateMask& mask) {
  CopySelected(mask.renderStates, from.renderStates, to.renderStates);
  for (int s = 0; s < kSamplerCount; ++s)
    CopySelected(mask.samplerStates[s], from.samplerStates[s], to.samplerStates[s]);
  for (int s = 0; s < kStageCount; ++s) CopySelected(mask.stageStates[s], from.stageStates[s], to.stageStates[s]);
  CopySelected(mask.transforms, from.transforms, to.transforms);
  CopySelected(mask.textures, from.textures, to.textures);
  CopySelected(mask.streams, from.streams, to.streams);
  CopySelected(mask.lights, from.lights, to.lights);
  CopySelected(mask.clipPlanes, from.clipPlanes, to.clipPlanes);
  if (mask.viewport) to.viewport = from.viewport;
  // The FVF code and the declaration both describe the vertex layout, so one flag moves them
  // together; copying just one could pair it with an unrelated value of the other.
  if (mask.vertexInput) {
    to.fvf = from.fvf;
    to.declaration = from.declaration;
  }
  if (mask.indices) to.indices = from.indices;
  if (mask.material) to.material = from.material;
  if (mask.scissor) to.scissor = from.scissor;
}

// With Direct3D's row vectors the left matrix is applied first, so world times view times
// projection is built in that order. The result is collected in its own matrix, so both inputs
// stay intact while they are read.
D3DMATRIX MultiplyMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// A D3DCOLOR is packed as 0xAARRGGBB but is written out red first and alpha last, the order GL
// takes: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColorToFloats(D3DCOLOR color, float out[4]) {
  out[0] = ((color >> 16) & 0xFF) / 255.0f;
  out[1] = ((color >> 8) & 0xFF) / 255.0f;
  out[2] = (color & 0xFF) / 255.0f;
  out[3] = ((color >> 24) & 0xFF) / 255.0f;
}

// Compares addresses as IUnknown so that one function serves textures, buffers and declarations
// alike.
void ForgetBinding(DeviceState& state, const IUnknown* object) {
  if (!object) return;
  // Does not stop at the first match, since the same texture can be bound to several samplers at
  // once; the same goes for buffers and streams below.
  for (auto& texture : state.textures)
    if (static_cast<const IUnknown*>(texture) == object) texture = nullptr;
  for (auto& stream : state.streams)
    if (static_cast<const IUnknown*>(stream.buffer) == object) stream.buffer = nullptr;
  if (static_cast<const IUnknown*>(state.indices) == object) state.indices = nullptr;
  if (static_cast<const IUnknown*>(state.declaration) == object) state.declaration = nullptr;
}

}  // namespace prism::d3d9
