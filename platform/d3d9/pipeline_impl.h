// Inside of the pipeline: the device state, state-block bookkeeping, the GL
// objects of the draw path and what was last issued to GL.
#pragma once

#include "constant_buffers.h"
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

enum DirtyBits : unsigned {
  kDirtyRaster = 1u << 0,    // GL raster state from render states and scissor
  kDirtyProgram = 1u << 1,   // the fixed-function key
  kDirtyUniforms = 1u << 2,  // fixed-function uniform values (a new revision)
  kDirtyAll = ~0u,
};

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
struct StreamSource {
  unsigned buffer = 0;
  size_t offset = 0;
  UINT stride = 0;
  UINT divisor = 0;  // instances per element of an instance-data stream; 0: per vertex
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
  uint64_t uniformRevision = 1;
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
  ConstantBuffers constants;  // the effect stages' uniform blocks
  FixedFunctionCache programs;
  FixedFunctionKey key = {};
  bool keyValid = false;

  // What GL holds now (valid only while glKnown).
  bool glKnown = false;
  DWORD appliedRenderStates[kRenderStateCount] = {};
  RECT appliedScissor = {};
  D3DVIEWPORT9 appliedViewport = {};
  float appliedDepthRange[2] = {-1, -1};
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

  // The layout of the current FVF, rebuilt when the code changes.
  VertexLayout fvfLayout;
  DWORD fvfLayoutCode = 0;
  bool fvfLayoutValid = false;

  // A setting of the device changed: what it affects is redone at the next draw.
  void Changed(unsigned bits) {
    dirty |= bits;
    if (bits & kDirtyUniforms) ++uniformRevision;
  }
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
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const StreamSource* streams,
               const VertexLayout& layout, bool indexed, unsigned indexBuffer, unsigned indexType,
               size_t indexOffset, INT baseVertex, UINT firstVertex, UINT instances = 0);
  void ApplyRasterState();
  void ApplyViewport(bool pretransformed);
  bool BindProgram(const VertexLayout& layout);
  void BindTextures(int stageCount);
  void BindAttributes(const VertexLayout& layout, const StreamSource* streams);
};

}  // namespace prism::d3d9
