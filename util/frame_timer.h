// FrameTimer: the one clock of the system, driven by TimerCommand codes, with
// process-wide state; a high-resolution counter where there is one, else a
// millisecond clock. The clock source can be replaced for tests.
#pragma once

#include <windows.h>

#include <cstdint>

enum TimerCommand : int32_t {
  ResumeClock = 1,
  FreezeClock = 2,
  ReadAbsoluteTime = 4,
  ReadAppTime = 5,
  ReadElapsed = 6,
};

// Runs one command; returns seconds in single precision (-1.0 for an unknown code).
float FrameTimer(TimerCommand command);

// The platform calls the timer reads. Tests install their own and get the
// start state back (frozen, nothing recorded, frequency not yet queried).
struct FrameTimerClock {
  BOOL (*queryFrequency)(LARGE_INTEGER* frequency);
  BOOL (*queryCounter)(LARGE_INTEGER* count);
  DWORD (*readMilliseconds)();
};
// Null restores the platform clock; the state is reset in either case.
void SetFrameTimerClock(const FrameTimerClock* clock);
