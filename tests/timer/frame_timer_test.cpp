// FrameTimer with a scripted clock: the counter path and the millisecond
// fallback, freeze/resume arithmetic, elapsed time, unknown codes, float rounding.
#include <gtest/gtest.h>

#include "util/util.h"

namespace {

// The scripted clock: a counter at 1000 ticks per second (or none) and milliseconds.
bool g_hasCounter = true;
// At 1000 ticks per second a tick is one millisecond, so both clock sources agree and the same
// expected values serve both paths.
LONGLONG g_ticks = 0;
DWORD g_ms = 0;
int g_frequencyQueries = 0;
int g_readings = 0;

BOOL FakeFrequency(LARGE_INTEGER* f) {
  ++g_frequencyQueries;
  // Returning FALSE without writing the frequency is how the fake reports a machine with no
  // counter, which sends the timer to the millisecond source.
  if (!g_hasCounter) return FALSE;
  f->QuadPart = 1000;
  return TRUE;
}
BOOL FakeCounter(LARGE_INTEGER* c) {
  ++g_readings;
  c->QuadPart = g_ticks;
  return TRUE;
}
DWORD FakeMilliseconds() {
  ++g_readings;
  return g_ms;
}
const FrameTimerClock kFake = {FakeFrequency, FakeCounter, FakeMilliseconds};

// Advances the scripted clock by the same amount on both sources.
void Advance(int milliseconds) {
  g_ticks += milliseconds;
  g_ms += static_cast<DWORD>(milliseconds);
}

class FrameTimerTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    g_hasCounter = GetParam();
    g_ticks = 5000;  // the clocks do not start at zero
    g_ms = 5000;
    g_frequencyQueries = g_readings = 0;
    // Installing the clock has to start the timer afresh: the tests expect a base of 0 and a new
    // frequency query whatever ran before them.
    SetFrameTimerClock(&kFake);
  }
  void TearDown() override { SetFrameTimerClock(nullptr); }
};

TEST_P(FrameTimerTest, StartsFrozenAndCountsFromTheFirstResume) {
  EXPECT_FLOAT_EQ(FrameTimer(ReadAbsoluteTime), 5.0f);
  EXPECT_EQ(g_frequencyQueries, 1);
  Advance(1000);
  // The clock began at 5 s and moved on 1 s. With a base of 0 the application time equals the
  // absolute time, 6 s.
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 6.0f) << "before any resume the base is 0";
  EXPECT_FLOAT_EQ(FrameTimer(ResumeClock), 0.0f);
  Advance(250);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 0.25f);
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.25f);
  Advance(100);
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.1f) << "the elapsed measure restarts at each reading";
  EXPECT_FLOAT_EQ(FrameTimer(ReadAbsoluteTime), 6.35f);
  EXPECT_EQ(g_frequencyQueries, 1) << "the frequency is asked once";
}

TEST_P(FrameTimerTest, FreezingStopsAppTimeAndResumingSkipsTheFrozenInterval) {
  FrameTimer(ResumeClock);
  Advance(2000);
  // The timer resumed at 5 s and freezes at 7 s, holding application time at 2 s. The resume at
  // 11.5 s moves the base on by the 4.5 s spent frozen, from 5 to 9.5, so 13 s on the clock reads
  // as 3.5.
  FrameTimer(FreezeClock);
  Advance(3000);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 2.0f);
  Advance(500);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 2.0f) << "frozen: the same value on every call";
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.0f) << "the freeze restarted the elapsed measure";
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.0f);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAbsoluteTime), 10.5f) << "absolute time reads the clock even when frozen";
  // If this second freeze moved the stop time to 10.5 s, the time after the resume would read 5.5
  // instead of 2.
  FrameTimer(FreezeClock);  // already frozen: nothing changes
  Advance(1000);
  FrameTimer(ResumeClock);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 2.0f);
  Advance(1500);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 3.5f);
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 1.5f);
}

TEST_P(FrameTimerTest, ResumeWhileRunningOnlyRestartsTheElapsedMeasure) {
  FrameTimer(ResumeClock);
  Advance(1000);
  // The base stays at 5 s, so application time is 1.2, while the elapsed measure starts again at 6
  // s and gives 0.2.
  FrameTimer(ResumeClock);
  Advance(200);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 1.2f);
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.2f);
}

TEST_P(FrameTimerTest, UnknownCodesReturnMinusOneAndChangeNothing) {
  FrameTimer(ResumeClock);
  Advance(400);
  for (int code : {0, 3, 7, 8, 1000, -1, -7}) {
    // An equal count of readings shows that the code is rejected before the clock is touched. The
    // 0.4 s read after the loop shows that the elapsed measure was not restarted either.
    int before = g_readings;
    EXPECT_FLOAT_EQ(FrameTimer(static_cast<TimerCommand>(code)), -1.0f) << code;
    EXPECT_EQ(g_readings, before) << "code " << code << " read the clock";
  }
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.4f);
  EXPECT_FLOAT_EQ(FrameTimer(ReadAppTime), 0.4f);
}

TEST_P(FrameTimerTest, ResultIsRoundedToSinglePrecision) {
  // About three days: float steps of 1/64 s; thirty days: 1/4 s.
  g_ticks = 259200LL * 1000 + 7;  // 259200.007 s
  g_ms = 259200u * 1000 + 7;
  // Half a float step here is 0.0078125, so .007 rounds down to the whole second. The comparison
  // is exact because EXPECT_FLOAT_EQ would accept a neighbouring float and hide a wrong rounding.
  EXPECT_EQ(FrameTimer(ReadAbsoluteTime), 259200.0f);
  g_ticks = 259200LL * 1000 + 10;  // .010 is nearer 1/64 (.015625) than 0
  g_ms = 259200u * 1000 + 10;
  EXPECT_EQ(FrameTimer(ReadAbsoluteTime), 259200.015625f);
  g_ticks = 2592000LL * 1000 + 130;
  // 2592000130 is above the signed 32-bit range, so the milliseconds must be kept unsigned. The
  // .130 lies just past .125, the middle of a 1/4 s step, and rounds up.
  g_ms = 2592000u * 1000 + 130;
  EXPECT_EQ(FrameTimer(ReadAbsoluteTime), 2592000.25f);
}

INSTANTIATE_TEST_SUITE_P(ClockPaths, FrameTimerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Counter") : std::string("Milliseconds");
                         });

TEST(FrameTimerFallback, TwoReadingsInOneMillisecondGiveZero) {
  g_hasCounter = false;
  g_ms = 1234;
  SetFrameTimerClock(&kFake);
  FrameTimer(ResumeClock);
  g_ms = 1240;
  // This reading covers the 6 ms since the resume and restarts the measure, so the next one in the
  // same millisecond finds no difference.
  FrameTimer(ReadElapsed);
  EXPECT_EQ(FrameTimer(ReadElapsed), 0.0f);
  SetFrameTimerClock(nullptr);
}

TEST(FrameTimerCounter, TickDifferencesAreTakenBeforeConversion) {
  // Near 2^53 ticks a double cannot hold every tick; the 64-bit difference keeps it exact.
  g_hasCounter = true;
  // As a double, 2^53 + 1 rounds to 2^53, while 2^53 + 4 is held exactly. Converting before
  // subtracting would therefore give 4 ticks, 0.004 s, instead of 3.
  g_ticks = (1LL << 53) + 1;
  SetFrameTimerClock(&kFake);
  FrameTimer(ResumeClock);
  g_ticks += 3;
  EXPECT_FLOAT_EQ(FrameTimer(ReadElapsed), 0.003f);
  SetFrameTimerClock(nullptr);
}

}  // namespace
