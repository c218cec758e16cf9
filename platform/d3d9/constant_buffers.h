// The uniform blocks of effect stages as the device holds them: the bytes an
// effect handed over, uploaded at draw time into rings of GL buffer ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prism::d3d9 {

class ConstantBuffers {
 public:
  static constexpr int kStageCount = 2;  // vertex, pixel

  // Keeps a copy of a stage's block; it is uploaded at the next Upload unless
  // the device already holds exactly these bytes.
  void Set(int stage, const void* bytes, size_t size);
  // Uploads the blocks changed since the last upload and binds every block's
  // range to its binding point (only where GL lost it). Returns the number of
  // blocks uploaded. The GL context must be current.
  unsigned Upload();
  // GL may have lost the bindings: bind the ranges again at the next Upload.
  void ForgetBindings();
  // Deletes the GL buffers; held blocks are uploaded again into new ones.
  void ReleaseGL();

 private:
  struct Stage {
    std::vector<uint8_t> bytes;  // capacity kept, so steady frames do not allocate
    bool pending = false;        // bytes differ from the uploaded range
    bool bound = false;          // the range is bound to the stage's point
    unsigned buffer = 0;
    // A ring of ranges written unsynchronised (no stall on a range a queued
    // draw still reads), orphaned when it wraps.
    size_t ringSize = 0, ringUsed = 0;
    size_t offset = 0;  // of the uploaded range
  };
  void UploadStage(int index, Stage& stage);

  Stage m_stages[kStageCount];
  size_t m_alignment = 0;  // GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, 0 until asked
};

}  // namespace prism::d3d9
