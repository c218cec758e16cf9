// Memory figures for the soak tests: the resident size and the heap in use.
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define PRISM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRISM_TEST_ASAN 1
#endif
#endif

#ifdef PRISM_TEST_ASAN
// The sanitizer runtime's count of live heap bytes (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace prism::test {

inline long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Bytes the allocator has handed out and not had back (the sanitizer's own
// allocator counts quarantined blocks as freed).
inline size_t HeapInUse() {
#ifdef PRISM_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Both figures at one moment.
struct MemoryUse {
  long residentKilobytes;
  size_t heapBytes;
  static MemoryUse Now() { return {ResidentKilobytes(), HeapInUse()}; }
};

// Fails the test when the heap in use grew by 1 MB or more from `from` to `to`,
// or the resident size by 16 MB or more (glibc's adaptive mmap threshold can
// move it by several MB once; a leak over a soak grows it by far more). The
// address sanitizer keeps freed blocks in a quarantine that fills up over a
// long run by design, so there the resident size says nothing and is skipped.
inline void ExpectMemoryFlat(const MemoryUse& from, const MemoryUse& to) {
  const long heapGrowth = (static_cast<long>(to.heapBytes) - static_cast<long>(from.heapBytes)) / 1024;
  EXPECT_LT(heapGrowth, 1024) << "heap in use grew " << heapGrowth << " kB";
#ifndef PRISM_TEST_ASAN
  const long residentGrowth = to.residentKilobytes - from.residentKilobytes;
  EXPECT_LT(residentGrowth, 16 * 1024) << "resident memory grew " << residentGrowth << " kB";
#endif
}

}  // namespace prism::test
