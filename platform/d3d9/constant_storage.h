// The device's per-stage constant storage: the bytes the vertex and the pixel
// stage read from their uniform blocks, kept on the CPU and uploaded by dirty
// range at the draw that needs them.
//
// The interface, for everything that sets constants (effects now, shader
// constant registers of bytecode shaders next):
//  - Stage 0 is the vertex stage, 1 the pixel stage. Each has one byte array,
//    bound whole as one uniform block at kEffectConstantBinding[stage]; the
//    GLSL of a program declares its block at that binding to match.
//  - Reserve(stage, size): the array holds at least `size` bytes. Programs of
//    different block sizes share it; bytes past what a program reads are never
//    looked at. Growing keeps the bytes and zero-fills the new ones.
//  - Write(stage, offset, data, size): stores bytes. A write that changes
//    any of them marks its range for upload (one dirty range per stage, the
//    span of the writes since the last upload); one that changes nothing
//    costs a comparison. Write a block member by member (or a register range
//    as the caller set it) so that an upload carries what changed. A register
//    file maps registers to offsets (float register n at 16 n bytes, integer
//    and boolean registers after the float ones).
//  - Read(stage, offset, out, size): the stored bytes (Get...ShaderConstant).
//  - Upload(): at a draw, with the context current: each stage's dirty range
//    goes to its GL buffer with one glBufferSubData, in place, so neither
//    stage's binding ever moves and a stage whose bytes did not change costs
//    nothing (drivers that copy constants into each draw see the same ones).
//    Bindings are issued only when GL lost them (ForgetBindings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prism::d3d9 {

class ConstantStorage {
 public:
  static constexpr int kStageCount = 2;  // vertex, pixel

  void Reserve(int stage, size_t size);
  // False (and nothing stored) for a stage out of range or bytes past the array.
  bool Write(int stage, size_t offset, const void* data, size_t size);
  bool Read(int stage, size_t offset, void* out, size_t size) const;
  size_t Size(int stage) const;

  // What an upload sent to GL.
  struct Uploaded {
    unsigned ranges = 0;
    size_t bytes = 0;
  };
  Uploaded Upload();
  // GL may have lost the bindings (and the generic binding point): issue them again.
  void ForgetBindings();
  // Deletes the GL buffers; everything stored is uploaded again into new ones.
  void ReleaseGL();

 private:
  struct Stage {
    std::vector<uint8_t> bytes;  // capacity kept, so steady frames do not allocate
    size_t dirtyBegin = 0, dirtyEnd = 0;
    unsigned buffer = 0;
    size_t glSize = 0;   // bytes of the GL storage
    bool bound = false;  // the buffer is bound whole to the stage's binding point
  };
  void MarkDirty(Stage& s, size_t begin, size_t end);

  Stage m_stages[kStageCount];
  unsigned m_generic = 0;  // buffer on the generic GL_UNIFORM_BUFFER point, 0 when unknown
};

}  // namespace prism::d3d9
