// Replacement of the global nothrow allocation functions with countdown failures.
#include "support/alloc_hook.h"

#include <new>

namespace {
long g_objects = 0, g_blocks = 0;
long g_failObject = -1, g_failBlock = -1;
}  // namespace

namespace alloc_hook {
void FailNthObject(long n) {
  g_objects = 0;
  g_failObject = n;
}
void FailNthBlock(long n) {
  g_blocks = 0;
  g_failBlock = n;
}
long ObjectCount() { return g_objects; }
long BlockCount() { return g_blocks; }
void Reset() {
  g_objects = g_blocks = 0;
  g_failObject = g_failBlock = -1;
}
}  // namespace alloc_hook

// Served by the throwing forms, so every delete matches its allocation.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_objects++ == g_failObject) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_blocks++ == g_failBlock) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
