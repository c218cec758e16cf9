// Per-stage constants on the device: a CPU copy of each stage's block, its
// changed bytes uploaded in place into a GL buffer bound once.
#include "constant_storage.h"

#include "effect_hooks.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace prism::d3d9 {

void ConstantStorage::Reserve(int stage, size_t size) {
  if (stage < 0 || stage >= kStageCount) return;
  Stage& s = m_stages[stage];
  if (s.bytes.size() >= size) return;
  const size_t old = s.bytes.size();
  s.bytes.resize(size, 0);
  MarkDirty(s, old, size);
}

bool ConstantStorage::Write(int stage, size_t offset, const void* data, size_t size) {
  if (stage < 0 || stage >= kStageCount || (!data && size)) return false;
  Stage& s = m_stages[stage];
  if (offset > s.bytes.size() || size > s.bytes.size() - offset) return false;
  // Bytes written unchanged are no upload.
  uint8_t* at = s.bytes.data() + offset;
  if (size == 0 || std::memcmp(at, data, size) == 0) return true;
  std::memcpy(at, data, size);
  MarkDirty(s, offset, offset + size);
  return true;
}

bool ConstantStorage::Read(int stage, size_t offset, void* out, size_t size) const {
  if (stage < 0 || stage >= kStageCount || (!out && size)) return false;
  const Stage& s = m_stages[stage];
  if (offset > s.bytes.size() || size > s.bytes.size() - offset) return false;
  if (size) std::memcpy(out, s.bytes.data() + offset, size);
  return true;
}

size_t ConstantStorage::Size(int stage) const {
  return stage >= 0 && stage < kStageCount ? m_stages[stage].bytes.size() : 0;
}

void ConstantStorage::MarkDirty(Stage& s, size_t begin, size_t end) {
  if (begin >= end) return;
  if (s.dirtyBegin >= s.dirtyEnd) {
    s.dirtyBegin = begin;
    s.dirtyEnd = end;
  } else {
    s.dirtyBegin = std::min(s.dirtyBegin, begin);
    s.dirtyEnd = std::max(s.dirtyEnd, end);
  }
}

ConstantStorage::Uploaded ConstantStorage::Upload() {
  Uploaded uploaded;
  // The vertex stage last, so the generic binding point keeps its buffer: per
  // object constants are mostly the vertex stage's.
  for (int i = kStageCount - 1; i >= 0; --i) {
    Stage& s = m_stages[i];
    const size_t size = s.bytes.size();
    if (size == 0) continue;
    if (!s.buffer) glGenBuffers(1, &s.buffer);
    if (s.glSize < size) {
      // New storage with every byte, bound again for its new size.
      glBindBuffer(GL_UNIFORM_BUFFER, s.buffer);
      m_generic = s.buffer;
      glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(size), s.bytes.data(), GL_DYNAMIC_DRAW);
      s.glSize = size;
      s.dirtyBegin = s.dirtyEnd = 0;
      s.bound = false;
      ++uploaded.ranges;
      uploaded.bytes += size;
    } else if (s.dirtyBegin < s.dirtyEnd) {
      if (m_generic != s.buffer) {
        glBindBuffer(GL_UNIFORM_BUFFER, s.buffer);
        m_generic = s.buffer;
      }
      const size_t bytes = s.dirtyEnd - s.dirtyBegin;
      glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(s.dirtyBegin), static_cast<GLsizeiptr>(bytes),
                      s.bytes.data() + s.dirtyBegin);
      s.dirtyBegin = s.dirtyEnd = 0;
      ++uploaded.ranges;
      uploaded.bytes += bytes;
    }
    if (!s.bound) {
      glBindBufferRange(GL_UNIFORM_BUFFER, kEffectConstantBinding[i], s.buffer, 0, static_cast<GLsizeiptr>(s.glSize));
      m_generic = s.buffer;  // the indexed bind sets the generic point too
      s.bound = true;
    }
  }
  return uploaded;
}

void ConstantStorage::ForgetBindings() {
  for (Stage& s : m_stages) s.bound = false;
  m_generic = 0;
}

void ConstantStorage::ReleaseGL() {
  for (Stage& s : m_stages) {
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
    s.buffer = 0;
    s.glSize = 0;
    s.dirtyBegin = s.dirtyEnd = 0;
    s.bound = false;
  }
  m_generic = 0;
}

}  // namespace prism::d3d9
