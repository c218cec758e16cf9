// Clocks of the kernel and winmm subset: the performance counter (nanoseconds of
// the monotonic clock), the millisecond clocks and Sleep.
#include <windows.h>

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace {

LONGLONG MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000000LL;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = MonotonicNanoseconds();
  return TRUE;
}

// Milliseconds since boot, wrapping at 2^32 like the real counter.
DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000LL); }

DWORD WINAPI GetTickCount(void) { return timeGetTime(); }

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) {
      timespec forever{3600, 0};
      nanosleep(&forever, nullptr);
    }
  }
  timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
