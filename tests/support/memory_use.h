// Memory figures for the soak tests: the resident size and the heap in use.
#pragma once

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

// The address sanitizer keeps freed blocks in a quarantine that fills up over
// a long run by design, so the resident size says nothing about leaks there.
#ifdef PRISM_TEST_ASAN
constexpr bool kResidentSizeIsMeaningful = false;
#else
constexpr bool kResidentSizeIsMeaningful = true;
#endif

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

}  // namespace prism::test
