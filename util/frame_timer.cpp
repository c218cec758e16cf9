// FrameTimer: application time, frame time and absolute time, frozen while the
// application is paused. All arithmetic in double; only the result is rounded to float.
#include "util/frame_timer.h"

namespace {

// Answers time commands from one shared state, using either the tick counter or the millisecond
// clock. The first call asks for the counter frequency and so fixes the choice until the clock
// source is replaced. Application time is the current reading minus a base, and each resume after
// a freeze moves that base forward by the length of the pause. Reading the elapsed time also
// restarts its interval, so callers share one interval.
BOOL PlatformFrequency(LARGE_INTEGER* frequency) { return QueryPerformanceFrequency(frequency); }
BOOL PlatformCounter(LARGE_INTEGER* count) { return QueryPerformanceCounter(count); }
DWORD PlatformMilliseconds() { return timeGetTime(); }

const FrameTimerClock kPlatformClock = {PlatformFrequency, PlatformCounter, PlatformMilliseconds};

// The tick fields serve the counter path and the second fields the millisecond path; frozen is
// used by both.
struct TimerState {
  bool initialised = false;
  bool counterAvailable = false;
  LONGLONG ticksPerSecond = 0;
  LONGLONG stopTicks = 0;  // 0: no freeze recorded
  LONGLONG lastTicks = 0;
  LONGLONG baseTicks = 0;
  double stopSeconds = 0.0;  // 0.0: no freeze recorded
  double lastSeconds = 0.0;
  double baseSeconds = 0.0;
  bool frozen = true;
};

TimerState g_timer;
const FrameTimerClock* g_clock = &kPlatformClock;

float CounterCommand(TimerCommand command) {
  TimerState& t = g_timer;
  LONGLONG now;
  // While a freeze is recorded, its reading stands in for the clock, so application time holds
  // still. Resuming needs the real time to measure the pause, and absolute time ignores freezes.
  if (t.stopTicks != 0 && command != ResumeClock && command != ReadAbsoluteTime) {
    now = t.stopTicks;
  } else {
    LARGE_INTEGER reading;
    reading.QuadPart = 0;
    g_clock->queryCounter(&reading);  // the result is not examined
    now = reading.QuadPart;
  }
  const double frequency = static_cast<double>(t.ticksPerSecond);
  switch (command) {
    case ResumeClock:
      // With 100 ticks per second, a first resume at 1000 sets the base to 1000. A freeze at 1500
      // and a resume at 1800 move it to 1300, so a read at 1900 gives 6 seconds: 5 before the
      // pause and 1 after.
      if (t.frozen) t.baseTicks += now - t.stopTicks;
      t.stopTicks = 0;
      // Keeps the pause out of the next elapsed time. This also happens when the clock is already
      // running.
      t.lastTicks = now;
      t.frozen = false;
      return 0.0f;
    case FreezeClock:
      // A repeated freeze keeps the first stop time.
      if (!t.frozen) {
        t.stopTicks = now;
        t.lastTicks = now;
        t.frozen = true;
      }
      return 0.0f;
    case ReadAbsoluteTime:
      return static_cast<float>(static_cast<double>(now) / frequency);
    case ReadAppTime:
      return static_cast<float>(static_cast<double>(now - t.baseTicks) / frequency);
    case ReadElapsed: {
      double elapsed = static_cast<double>(now - t.lastTicks) / frequency;
      t.lastTicks = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

// Follows the same rules as CounterCommand, with readings converted to seconds up front.
float MillisecondCommand(TimerCommand command) {
  TimerState& t = g_timer;
  double now;
  if (t.stopSeconds != 0.0 && command != ResumeClock && command != ReadAbsoluteTime)
    now = t.stopSeconds;
  else
    now = static_cast<double>(g_clock->readMilliseconds()) * 0.001;
  switch (command) {
    case ResumeClock:
      if (t.frozen) t.baseSeconds = (now - t.stopSeconds) + t.baseSeconds;
      t.stopSeconds = 0.0;
      t.lastSeconds = now;
      t.frozen = false;
      return 0.0f;
    case FreezeClock:
      if (!t.frozen) {
        t.stopSeconds = now;
        t.lastSeconds = now;
        t.frozen = true;
      }
      return 0.0f;
    case ReadAbsoluteTime:
      return static_cast<float>(now);
    case ReadAppTime:
      return static_cast<float>(now - t.baseSeconds);
    case ReadElapsed: {
      double elapsed = now - t.lastSeconds;
      t.lastSeconds = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

bool IsKnownCommand(TimerCommand command) {
  switch (command) {
    case ResumeClock:
    case FreezeClock:
    case ReadAbsoluteTime:
    case ReadAppTime:
    case ReadElapsed:
      return true;
  }
  return false;
}

}  // namespace

float FrameTimer(TimerCommand command) {
  TimerState& t = g_timer;
  if (!t.initialised) {
    t.initialised = true;
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    t.counterAvailable = g_clock->queryFrequency(&frequency) != FALSE;
    if (t.counterAvailable) t.ticksPerSecond = frequency.QuadPart;
  }
  // Codes 3, 7 and above, and negative codes, change nothing (and read no clock).
  if (!IsKnownCommand(command)) return -1.0f;
  return t.counterAvailable ? CounterCommand(command) : MillisecondCommand(command);
}

void SetFrameTimerClock(const FrameTimerClock* clock) {
  g_clock = clock ? clock : &kPlatformClock;
  // Readings from different clocks are not comparable, so base and stop times are dropped and the
  // frequency is queried again on the next call.
  g_timer = TimerState{};
}
