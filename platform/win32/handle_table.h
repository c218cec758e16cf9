// Handles of the window layer (windows, menus, accelerator tables, icons, cursors):
// slots with a generation count, so a handle kept after its object was destroyed
// (or one of another kind) is recognised and refused instead of reaching a freed object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace prism::win32 {

template <class T, unsigned Tag>
class HandleTable {
 public:
  // Stores the object and returns its new handle value (never 0).
  uintptr_t Add(std::unique_ptr<T> object) {
    uint32_t index;
    if (!m_free.empty()) {
      index = m_free.back();
      m_free.pop_back();
    } else {
      index = static_cast<uint32_t>(m_slots.size());
      m_slots.push_back(Slot{});
    }
    Slot& slot = m_slots[index];
    slot.generation = (slot.generation + 1) & 0xFFFFFF;
    if (slot.generation == 0) slot.generation = 1;
    slot.object = std::move(object);
    return Encode(index, slot.generation);
  }

  // The live object of a handle; null for null, stale or foreign handles.
  T* Get(uintptr_t handle) const {
    uint32_t index, generation;
    if (!Decode(handle, &index, &generation)) return nullptr;
    const Slot& slot = m_slots[index];
    return slot.generation == generation ? slot.object.get() : nullptr;
  }

  // Frees the slot; the handle becomes stale. False when it was not live.
  bool Remove(uintptr_t handle) {
    uint32_t index, generation;
    if (!Decode(handle, &index, &generation) || m_slots[index].generation != generation || !m_slots[index].object)
      return false;
    std::unique_ptr<T> doomed = std::move(m_slots[index].object);
    m_free.push_back(index);
    return true;
  }

  // Live handles in slot order.
  std::vector<uintptr_t> Handles() const {
    std::vector<uintptr_t> out;
    for (uint32_t i = 0; i < m_slots.size(); ++i)
      if (m_slots[i].object) out.push_back(Encode(i, m_slots[i].generation));
    return out;
  }

 private:
  struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<T> object;
  };
  static uintptr_t Encode(uint32_t index, uint32_t generation) {
    return (static_cast<uintptr_t>(Tag) << 48) | (static_cast<uintptr_t>(generation) << 24) | (index + 1);
  }
  bool Decode(uintptr_t handle, uint32_t* index, uint32_t* generation) const {
    if ((handle >> 48) != Tag) return false;
    uint32_t i = static_cast<uint32_t>(handle & 0xFFFFFF);
    if (i == 0 || i > m_slots.size()) return false;
    *index = i - 1;
    *generation = static_cast<uint32_t>((handle >> 24) & 0xFFFFFF);
    return true;
  }
  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_free;
};

// Handle kinds.
enum : unsigned { kWindowTag = 0x71, kMenuTag = 0x72, kAccelTag = 0x73, kIconTag = 0x74, kCursorTag = 0x75 };

}  // namespace prism::win32
