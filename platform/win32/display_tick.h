// The stand-in for a vertical-blank wait: sleeps until the next tick of a clock
// running at the display's refresh rate.
#pragma once

#include <ctime>

namespace prism::win32 {

inline void SleepUntilNextTick(int refreshHz) {
  const long long period = 1000000000LL / (refreshHz > 0 ? refreshHz : 60);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  long long next = (ns / period + 1) * period;
  timespec target{static_cast<time_t>(next / 1000000000LL), static_cast<long>(next % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) != 0) {
  }
}

}  // namespace prism::win32
