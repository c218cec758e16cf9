// Inside of the pipeline: the device state, state-block bookkeeping, the GL
// objects of the draw path and what was last issued to GL.
#pragma once

#include "constant_storage.h"
#include "device_state.h"
#include "draw_counters.h"
#include "fixed_function.h"
#include "shader_programs.h"
#include "shader_registers.h"
#include "vertex_layout.h"

#include <cstdint>
#include <map>
#include <vector>

namespace prism::d3d9 {

class StateBlock;
struct ProgramOverride;
class VertexBuffer;
class IndexBuffer;

enum DirtyBits : unsigned {
  kDirtyProgram = 1u << 1,  // the fixed-function key
  // Fixed-function uniform values of one group (a new revision of it).
  kDirtyTransformUniforms = 1u << 2,
  kDirtyViewportUniforms = 1u << 3,
  kDirtyOtherUniforms = 1u << 4,
  kDirtyUniforms = kDirtyTransformUniforms | kDirtyViewportUniforms | kDirtyOtherUniforms,
  kDirtyAttribs = 1u << 5,   // vertex layout, streams or the program's input locations
  kDirtyTextures = 1u << 6,  // every texture unit's texture and sampler (see dirtyUnits)
  kDirtyViewProjection = 1u << 7,  // the view or projection matrix: viewProjection is stale
  // GL raster state from render states and the scissor, one bit per group
  // of states issued together (see ApplyRasterState).
  kDirtyDepth = 1u << 8,
  kDirtyBlend = 1u << 9,
  kDirtyCull = 1u << 10,
  kDirtyFill = 1u << 11,
  kDirtyStencil = 1u << 12,
  kDirtyColorWrite = 1u << 13,
  kDirtyDepthBias = 1u << 14,
  kDirtyPointSize = 1u << 15,
  kDirtyMultisample = 1u << 16,
  kDirtyDither = 1u << 17,
  kDirtyScissor = 1u << 18,
  kDirtyRaster = kDirtyDepth | kDirtyBlend | kDirtyCull | kDirtyFill | kDirtyStencil | kDirtyColorWrite |
                 kDirtyDepthBias | kDirtyPointSize | kDirtyMultisample | kDirtyDither | kDirtyScissor,
  kDirtyAll = ~0u,
};

// What changing a render state redoes at the next draw: states that only set
// GL raster state never touch the fixed-function key or its uniforms.
unsigned RenderStateDirtyBits(D3DRENDERSTATETYPE state);

// Attribute locations used: the 16 every GL 3.3 implementation offers.
constexpr int kMaxAttribs = 16;

// An append-only GL buffer for the UP draws, orphaned when it fills up.
class StreamBuffer {
 public:
  void Init(unsigned target, size_t capacity);
  void ReleaseGL();
  // Copies data in and returns its byte offset; the buffer is left bound.
  size_t Append(const void* data, size_t size, size_t alignment);
  unsigned Name() const { return m_name; }

 private:
  unsigned m_target = 0;
  unsigned m_name = 0;
  size_t m_capacity = 0;
  size_t m_cursor = 0;
};

// A vertex stream as the draw sees it: the GL buffer and where vertex 0 is.
// Left uninitialised where a draw fills the layout's streams only.
struct StreamSource {
  unsigned buffer;
  size_t offset;
  UINT stride;
  UINT divisor;  // instances per element of an instance-data stream; 0: per vertex
  bool operator==(const StreamSource&) const = default;
};

// A bound vertex or index buffer as the draw path knows it, worked out once
// when a new buffer is bound rather than at every draw: the layer's own
// object (null for another implementation's, which cannot be drawn), its size
// and, for indices, its format.
template <class Interface, class Object>
struct ResolvedBuffer {
  Interface* bound = nullptr;
  Object* object = nullptr;
  UINT size = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

class PipelineImpl {
 public:
  DeviceState state;
  StateBlock* recording = nullptr;  // between BeginStateBlock and EndStateBlock
  std::vector<StateBlock*> liveBlocks;
  IDirect3DDevice9* device = nullptr;
  const ProgramOverride* programOverride = nullptr;  // the effect's, else the bytecode shaders'
  const ProgramOverride* effectOverride = nullptr;
  ShaderState shaders;                // bytecode shaders and their registers (device_shaders.cpp)
  ShaderPrograms shaderPrograms;
  std::map<const void*, int> liveShaders;  // this device's shaders and their stages
  bool shaderRegistersDirty[2] = {true, true};
  std::vector<uint8_t> registerBlock;  // scratch for a stage's register block
  void (*beforeDraw)(void* context) = nullptr;  // see SetBeforeDraw
  void* beforeDrawContext = nullptr;
  unsigned dirty = kDirtyAll;
  uint64_t uniformRevision[kUniformGroupCount] = {1, 1, 1};
  UINT backBufferWidth = 0;
  UINT backBufferHeight = 0;
  DrawCounters counters;

  // GL side, valid between InitGL and ReleaseGL.
  bool glReady = false;
  bool clipControl = false;  // ARB_clip_control: upper-left origin, depth 0..1
  bool anisotropy = false;
  float maxAnisotropy = 1.0f;
  unsigned vao = 0;
  unsigned samplers[kPixelSamplerCount] = {};
  unsigned boundSamplers[kPixelSamplerCount] = {};  // bound to each unit: its sampler, or 0 without a texture
  StreamBuffer vertexStream;
  StreamBuffer indexStream;
  ConstantStorage constants;  // the programmable stages' constants
  FixedFunctionCache programs;
  FixedFunctionKey key = {};
  bool keyValid = false;

  // What GL holds now (valid only while glKnown).
  bool glKnown = false;
  unsigned boundFramebuffer = 0;  // GL_FRAMEBUFFER, see UseFramebuffer
  bool framebufferKnown = false;
  unsigned boundProgram = 0;
  unsigned boundIndexBuffer = 0;  // the VAO's element array buffer
  // The program whose position fix-up was last set, at which viewport revision.
  unsigned fixupProgram = 0;
  uint64_t fixupRevision = 0;
  // The view matrix times the projection, made again when either changes.
  D3DMATRIX viewProjection = {};
  // The fixed-function program of the current key (valid with keyValid).
  FixedFunctionProgram* keyProgram = nullptr;
  DWORD appliedRenderStates[kRenderStateCount] = {};
  RECT appliedScissor = {};
  D3DVIEWPORT9 appliedViewport = {};
  float appliedDepthRange[2] = {-1, -1};
  uint64_t appliedViewportRevision = 0;  // the viewport revision the two above were issued for
  bool appliedPretransformed = false;
  unsigned appliedClipDistances = 0;
  uint32_t enabledAttribs = 0;
  unsigned attribDivisors[kMaxAttribs] = {};  // as last given to GL; 0: read per vertex
  bool attribsKnown = false;
  // Each attribute location's pointer, as last given (valid with attribsKnown).
  struct AttribPointer {
    unsigned buffer = 0;
    int size = 0;
    unsigned type = 0;
    bool normalized = false;
    UINT stride = 0;
    size_t offset = 0;
    bool operator==(const AttribPointer&) const = default;
  };
  AttribPointer attribPointers[kMaxAttribs] = {};
  unsigned boundTextures[kPixelSamplerCount] = {};  // GL_TEXTURE_2D of each unit
  int activeTextureUnit = 0;
  // Clear set the write masks and the scissor itself: the next draw sets them again.
  bool clearTouchedRaster = false;
  DWORD appliedSamplerStates[kPixelSamplerCount][kSamplerStateCount] = {};
  bool samplerKnown[kPixelSamplerCount] = {};
  // Units whose texture or sampler states changed since the draw that bound them.
  unsigned dirtyUnits = (1u << kPixelSamplerCount) - 1;

  // The buffers bound now, resolved when they were bound (see ResolvedBuffer).
  ResolvedBuffer<IDirect3DVertexBuffer9, VertexBuffer> resolvedStreams[kStreamCount];
  ResolvedBuffer<IDirect3DIndexBuffer9, IndexBuffer> resolvedIndices;
  // The attribute pointers as the last draw gave them: the same layout with
  // the same streams and program inputs needs no attribute call at all.
  const VertexLayout* attribLayout = nullptr;
  const ProgramOverride* attribProgram = nullptr;
  StreamSource attribStreams[kStreamCount] = {};
  // Bytes one vertex of the current layout reads from each stream.
  UINT streamExtent[kStreamCount] = {};

  // The layout of the current FVF, rebuilt when the code changes.
  VertexLayout fvfLayout;
  DWORD fvfLayoutCode = 0;
  bool fvfLayoutValid = false;

  // A setting of the device changed: what it affects is redone at the next draw.
  void Changed(unsigned bits) {
    dirty |= bits;
    if (bits & kDirtyTransformUniforms) ++uniformRevision[kUniformsTransform];
    if (bits & kDirtyViewportUniforms) ++uniformRevision[kUniformsViewport];
    if (bits & kDirtyOtherUniforms) ++uniformRevision[kUniformsOther];
    if (bits & kDirtyTextures) dirtyUnits = (1u << kPixelSamplerCount) - 1;
  }
  void UnitChanged(int unit) { dirtyUnits |= 1u << unit; }
  void ApplyBlock(const DeviceState& from, const StateMask& mask);
  void RemoveBlock(StateBlock* block);
  void ApplyShaderBlock(const ShaderState& from, const ShaderStateMask& mask);
  // The draw's program from the bytecode shaders set, unless an effect's is
  // installed; their register blocks handed to the constant buffers.
  bool PrepareShaders();

  // Draw path (draw.cpp, draw_gl_state.cpp).
  void InitGL();
  void ReleaseGL();
  void ForgetGLState();
  void ForgetClearedState();
  const VertexLayout* CurrentLayout();
  // The layer's object behind stream i's / the index buffer's binding, or null.
  VertexBuffer* BoundVertexBuffer(int stream, UINT* size) {
    auto& r = resolvedStreams[stream];
    if (r.bound != state.streams[stream].buffer) ResolveStream(stream);
    *size = r.size;
    return r.object;
  }
  IndexBuffer* IndexBufferBound(UINT* size, D3DFORMAT* format) {
    if (resolvedIndices.bound != state.indices) ResolveIndices();
    *size = resolvedIndices.size;
    *format = resolvedIndices.format;
    return resolvedIndices.object;
  }
  void ResolveStream(int stream);
  void ResolveIndices();
  void ForgetResolvedBuffers();
  // Binds fbo for drawing unless GL holds it already.
  void UseFramebuffer(unsigned fbo) {
    if (framebufferKnown && boundFramebuffer == fbo) return;
    BindFramebuffer(fbo);
  }
  void BindFramebuffer(unsigned fbo);
  void UseProgram(unsigned program) {
    if (glKnown && boundProgram == program) return;
    IssueUseProgram(program);
  }
  void IssueUseProgram(unsigned program);
  // One GL draw of a call checked by the caller: `mode` and `vertexCount` as
  // the primitive type and count give them.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, unsigned mode, UINT vertexCount,
               const StreamSource* streams, const VertexLayout& layout, bool indexed, unsigned indexBuffer,
               unsigned indexType, size_t indexOffset, INT baseVertex, UINT firstVertex, UINT instances = 0);
  void ApplyRasterState();
  void ApplyViewport(bool pretransformed);
  bool BindProgram(const VertexLayout& layout);
  // The position fix-up of the program at location, unless it holds this viewport's.
  void SetFixupOnce(unsigned program, int location);
  // An effect's pending constants handed over, then what changed uploaded.
  void UploadConstants();
  void BindTextures(int stageCount);
  void BindAttributes(const VertexLayout& layout, const StreamSource* streams);
};

}  // namespace prism::d3d9
