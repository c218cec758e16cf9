// Effect constants on the device: copies of the stages' uniform blocks,
// uploaded only when their bytes changed, into ranges of device-owned buffers.
#include "constant_buffers.h"

#include "effect_hooks.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace prism::d3d9 {

namespace {

// Keeps the latest block of each stage in memory and sends it to GL late, just before it is
// needed. Set marks a stage pending when its bytes differ, Upload then sends pending stages
// through UploadStage and rebinds those that ForgetBindings marked, and each upload takes the next
// slot of that stage's ring. This constant is the number of slots in a ring.
constexpr size_t kRingBlocks = 256;

}  // namespace

void ConstantBuffers::Set(int stage, const void* bytes, size_t size) {
  if (stage < 0 || stage >= kStageCount || (!bytes && size)) return;
  Stage& s = m_stages[stage];
  if (s.bytes.size() == size && (size == 0 || std::memcmp(s.bytes.data(), bytes, size) == 0)) return;
  s.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  s.pending = true;
}

unsigned ConstantBuffers::Upload() {
  unsigned uploads = 0;
  for (int i = 0; i < kStageCount; ++i) {
    Stage& s = m_stages[i];
    if (s.bytes.empty()) continue;
    if (s.pending) {
      UploadStage(i, s);
      ++uploads;
    } else if (!s.bound) {
      glBindBufferRange(GL_UNIFORM_BUFFER, kEffectConstantBinding[i], s.buffer, static_cast<GLintptr>(s.offset),
                        static_cast<GLsizeiptr>(s.bytes.size()));
      s.bound = true;
    }
  }
  if (uploads) glBindBuffer(GL_UNIFORM_BUFFER, 0);
  return uploads;
}

void ConstantBuffers::UploadStage(int index, Stage& s) {
  if (!m_alignment) {
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    m_alignment = alignment > 0 ? static_cast<size_t>(alignment) : 256;
  }
  const size_t size = s.bytes.size();
  // GL accepts range offsets only at multiples of the alignment, so the slot is rounded up: 300
  // bytes at an alignment of 256 take 512.
  const size_t slot = (size + m_alignment - 1) / m_alignment * m_alignment;
  if (!s.buffer) glGenBuffers(1, &s.buffer);
  glBindBuffer(GL_UNIFORM_BUFFER, s.buffer);
  // With slots of 512 the ring is 131072 bytes, and the 257th upload wraps. A block too large for
  // the ring also lands here and enlarges it.
  if (s.ringUsed + slot > s.ringSize) {
    // First use or wrap: fresh storage, so queued draws keep the old one.
    s.ringSize = std::max(s.ringSize, slot * kRingBlocks);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(s.ringSize), nullptr, GL_STREAM_DRAW);
    s.ringUsed = 0;
  }
  s.offset = s.ringUsed;
  // Skipping synchronisation relies on ringUsed moving forward: this slot has not been written
  // since the storage was made.
  void* at = glMapBufferRange(GL_UNIFORM_BUFFER, static_cast<GLintptr>(s.offset), static_cast<GLsizeiptr>(size),
                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (at) {
    std::memcpy(at, s.bytes.data(), size);
    glUnmapBuffer(GL_UNIFORM_BUFFER);
  } else {
    glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(s.offset), static_cast<GLsizeiptr>(size),
                    s.bytes.data());
  }
  glBindBufferRange(GL_UNIFORM_BUFFER, kEffectConstantBinding[index], s.buffer, static_cast<GLintptr>(s.offset),
                    static_cast<GLsizeiptr>(size));
  s.ringUsed = s.offset + slot;
  s.pending = false;
  s.bound = true;
}

void ConstantBuffers::ForgetBindings() {
  for (Stage& s : m_stages) s.bound = false;
}

void ConstantBuffers::ReleaseGL() {
  for (Stage& s : m_stages) {
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
    s.buffer = 0;
    s.ringSize = s.ringUsed = s.offset = 0;
    // Blocks still held become pending, so the next Upload recreates their buffers.
    s.pending = !s.bytes.empty();
    s.bound = false;
  }
  m_alignment = 0;
}

}  // namespace prism::d3d9
