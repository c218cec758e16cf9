// The device's state as one plain struct, the mask saying which parts of it a
// state block holds, and the one routine that copies a masked part.
#pragma once

#include <d3d9.h>

#include <bitset>
#include <cstring>

namespace prism::d3d9 {

constexpr int kRenderStateCount = 256;
// Pixel samplers 0-15, then D3DDMAPSAMPLER and D3DVERTEXTEXTURESAMPLER0-3.
constexpr int kSamplerCount = 21;
constexpr int kPixelSamplerCount = 16;
constexpr int kSamplerStateCount = 14;
constexpr int kStageCount = 8;
constexpr int kStageStateCount = 33;
// Slots: VIEW, PROJECTION, TEXTURE0-7, WORLD0-3.
constexpr int kTransformCount = 14;
constexpr int kTransformView = 0;
constexpr int kTransformProjection = 1;
constexpr int kTransformTexture0 = 2;
constexpr int kTransformWorld0 = 10;
constexpr int kStreamCount = 16;
constexpr int kLightCount = 8;
constexpr int kClipPlaneCount = 6;

// Slot of a sampler or texture stage number, -1 when it names none.
int SamplerSlot(DWORD sampler);
// Slot of a transform state, -1 for transforms this layer does not keep.
int TransformSlot(D3DTRANSFORMSTATETYPE state);

struct StreamBinding {
  IDirect3DVertexBuffer9* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
  // SetStreamSourceFreq: 1, or D3DSTREAMSOURCE_INDEXEDDATA | instances, or
  // D3DSTREAMSOURCE_INSTANCEDATA | instances per element.
  UINT frequency = 1;
};

struct LightSlot {
  D3DLIGHT9 light;
  bool set = false;
  BOOL enabled = FALSE;
};

// Bound objects are held without a reference (see Pipeline::ForgetObject).
struct DeviceState {
  DWORD renderStates[kRenderStateCount];
  DWORD samplerStates[kSamplerCount][kSamplerStateCount];
  DWORD stageStates[kStageCount][kStageStateCount];
  D3DMATRIX transforms[kTransformCount];
  D3DVIEWPORT9 viewport;
  IDirect3DBaseTexture9* textures[kSamplerCount];
  DWORD fvf;
  IDirect3DVertexDeclaration9* declaration;
  StreamBinding streams[kStreamCount];
  IDirect3DIndexBuffer9* indices;
  D3DMATERIAL9 material;
  LightSlot lights[kLightCount];
  float clipPlanes[kClipPlaneCount][4];
  RECT scissor;
};

// Which settings a state block holds. vertexInput covers the FVF and the
// vertex declaration together (setting one replaces the other).
struct StateMask {
  std::bitset<kRenderStateCount> renderStates;
  std::bitset<kSamplerStateCount> samplerStates[kSamplerCount];
  std::bitset<kStageStateCount> stageStates[kStageCount];
  std::bitset<kTransformCount> transforms;
  std::bitset<kSamplerCount> textures;
  std::bitset<kStreamCount> streams;
  std::bitset<kLightCount> lights;
  std::bitset<kClipPlaneCount> clipPlanes;
  bool viewport = false;
  bool vertexInput = false;
  bool indices = false;
  bool material = false;
  bool scissor = false;

  void Clear() { *this = StateMask(); }
  void SetAll();
  void SetPixelStates();   // the published D3DSBT_PIXELSTATE set
  void SetVertexStates();  // the published D3DSBT_VERTEXSTATE set
};

// The published defaults: what a device holds after creation and Reset.
void SetDefaultState(DeviceState& state, UINT backBufferWidth, UINT backBufferHeight,
                     bool autoDepthStencil);

// Copies the masked settings of from into to.
void CopyState(const DeviceState& from, DeviceState& to, const StateMask& mask);

// Drops every binding of object (a texture, buffer or declaration).
void ForgetBinding(DeviceState& state, const IUnknown* object);

// Row-vector matrix product a x b.
D3DMATRIX MultiplyMatrix(const D3DMATRIX& a, const D3DMATRIX& b);
// A D3DCOLOR (ARGB) as r, g, b, a in 0..1.
void ColorToFloats(D3DCOLOR color, float out[4]);

inline DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline float BitsFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace prism::d3d9
