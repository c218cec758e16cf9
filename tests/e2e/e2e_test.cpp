// The real executable, headless, as a user meets it: the captured frame of a
// normal run, the light marker after turning the light with Shift+Up, and the
// bad-input runs (missing or broken media), none of which may crash or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>

#include "frame_image.h"
#include "prism_runner.h"

namespace prism_e2e {
namespace {

const char* const kAllMedia[] = {"ewer.x", "ewer_glaze.png", "hlsl.fx"};

void CopyAll(const RunFolder& folder) {
  for (const char* name : kAllMedia) folder.CopyMedia(name);
}

void ExpectCleanExit(const RunResult& run) {
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << "prism hung";
  EXPECT_TRUE(run.exited) << "prism died of signal " << run.signal << "\n" << run.stderrText;
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The ewer's screen region at the start angles.
constexpr int kMidX0 = 200, kMidY0 = 130, kMidX1 = 300, kMidY1 = 250;

TEST(EndToEnd, RendersTheLitTexturedEwerOnBlueWithTheFiveOverlayLines) {
  RunFolder folder;
  CopyAll(folder);
  RunResult run = RunPrism(folder, {{"PRISM_FRAMES", "90"}, {"PRISM_CAPTURE", "frame.png"}});
  ExpectCleanExit(run);
  EXPECT_FALSE(Contains(run.stderrText, "ERROR")) << run.stderrText;
  EXPECT_FALSE(Contains(run.stderrText, "hr=")) << run.stderrText;

  FrameImage frame;
  ASSERT_TRUE(frame.Load(folder.File("frame.png"))) << "no capture";
  ASSERT_EQ(frame.width(), 500);
  ASSERT_EQ(frame.height(), 375);
  const int H = frame.height();

  // Blue background where neither the ewer nor the text is.
  for (auto [x, y] : {std::pair{490, 120}, {490, 250}, {10, 150}, {10, 250}, {470, 60}}) {
    Rgb c = frame.At(x, y);
    EXPECT_TRUE(IsBackground(c)) << x << "," << y << " is " << c.r << " " << c.g << " " << c.b;
  }

  // The ewer covers the middle: lit (bright and shaded pixels), textured
  // (the cobalt decoration) and varied.
  const int area = (kMidX1 - kMidX0) * (kMidY1 - kMidY0);
  EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, [](Rgb c) { return !IsBackground(c); }), area * 8 / 10);
  EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, [](Rgb c) { return c.r + c.g + c.b > 600; }), area / 20);
  EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, [](Rgb c) { return !IsBackground(c) && c.r + c.g + c.b < 300; }), area / 50);
  EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, IsCobalt), area / 100);
  EXPECT_GT(frame.DistinctColours(kMidX0, kMidY0, kMidX1, kMidY1), 300);

  // Yellow text on the five lines, none between the top two and the bottom three.
  for (int y0 : {0, 20, H - 20, H - 40, H - 60})
    EXPECT_GT(frame.Count(0, y0, 300, y0 + 16, IsOverlayYellow), 20) << "line at " << y0;
  EXPECT_EQ(frame.Count(0, 50, 120, H - 75, IsOverlayYellow), 0);
  EXPECT_TRUE(frame.Blocks(6, IsMarker).empty()) << "the light starts outside the view";
}

// Measures the frame time of this machine from two runs of different length.
double MeasureFrameSeconds() {
  RunFolder folder;
  CopyAll(folder);
  RunResult shortRun = RunPrism(folder, {{"PRISM_FRAMES", "30"}});
  RunResult longRun = RunPrism(folder, {{"PRISM_FRAMES", "150"}});
  return std::max(1e-3, (longRun.seconds - shortRun.seconds) / 120.0);
}

TEST(EndToEnd, TurningTheLightWithShiftUpBringsTheMarkerIntoView) {
  // Shift+Up raises the light over the ewer and down behind it; it is in view
  // beside the ewer after about 1.8 to 3.8 seconds of holding. Frames are
  // counted, so the hold is sized from the measured frame time.
  bool seen = false;
  std::string attempts;
  for (double target : {2.8, 2.3, 3.3}) {
    const double frameSeconds = MeasureFrameSeconds();
    const int hold = std::max(2, static_cast<int>(std::lround(target / frameSeconds)));
    const int start = 5, stop = start + hold;
    RunFolder folder;
    CopyAll(folder);
    const std::string keys = std::to_string(start) + ":down:SHIFT," + std::to_string(start) + ":down:UP," +
                             std::to_string(stop) + ":up:UP," + std::to_string(stop) + ":up:SHIFT";
    RunResult run = RunPrism(folder, {{"PRISM_FRAMES", std::to_string(stop + 3)},
                                      {"PRISM_CAPTURE", "frame.png"},
                                      {"PRISM_KEYS", keys}});
    ExpectCleanExit(run);
    FrameImage frame;
    ASSERT_TRUE(frame.Load(folder.File("frame.png")));
    const auto squares = frame.Blocks(6, IsMarker);
    attempts += " [" + std::to_string(hold) + " frames of " + std::to_string(frameSeconds) + " s: " +
                std::to_string(squares.size()) + " marker squares]";
    if (!squares.empty()) {
      EXPECT_EQ(squares.size(), 1u);
      // Beside the ewer, to its right (the light keeps an x of about 2).
      EXPECT_GT(squares[0].first, 330);
      seen = true;
      break;
    }
  }
  EXPECT_TRUE(seen) << attempts;
}

// Ctrl+C or kill while the scene runs (no PRISM_FRAMES): the normal shut-down,
// exit code 0, and the last frame captured.
TEST(EndToEnd, SigintOrSigtermClosesTheRunNormallyAndTheCaptureIsWritten) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    RunFolder folder;
    CopyAll(folder);
    RunResult run = RunPrism(folder, {{"PRISM_CAPTURE", "frame.png"}}, 120, signal);
    ExpectCleanExit(run);
    EXPECT_FALSE(Contains(run.stderrText, "hr=")) << run.stderrText;
    FrameImage frame;
    ASSERT_TRUE(frame.Load(folder.File("frame.png"))) << "no capture";
    EXPECT_EQ(frame.width(), 500);
    EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, [](Rgb c) { return !IsBackground(c); }), 0)
        << "the ewer is in the frame";
  }
}

TEST(EndToEnd, MissingTextureLeavesTheGlazeUntexturedButLit) {
  RunFolder folder;
  folder.CopyMedia("ewer.x");
  folder.CopyMedia("hlsl.fx");
  RunResult run = RunPrism(folder, {{"PRISM_FRAMES", "30"}, {"PRISM_CAPTURE", "frame.png"}});
  ExpectCleanExit(run);
  EXPECT_FALSE(Contains(run.stderrText, "hr=")) << run.stderrText;
  FrameImage frame;
  ASSERT_TRUE(frame.Load(folder.File("frame.png")));
  const int area = (kMidX1 - kMidX0) * (kMidY1 - kMidY0);
  EXPECT_GT(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, [](Rgb c) { return !IsBackground(c); }), area * 8 / 10);
  EXPECT_EQ(frame.Count(kMidX0, kMidY0, kMidX1, kMidY1, IsCobalt), 0);
  EXPECT_GT(frame.DistinctColours(kMidX0, kMidY0, kMidX1, kMidY1), 100) << "shaded, not flat";
}

TEST(EndToEnd, BadMediaEndsWithAMessageAndATraceNeverACrashOrAHang) {
  const std::string fx = ReadFile(PRISM_SOURCE_ROOT "/media/hlsl.fx");
  const std::string mesh = ReadFile(PRISM_SOURCE_ROOT "/media/ewer.x");
  std::string brokenFx = fx;
  const std::string good = "float3 N = normalize(Normal);";
  ASSERT_NE(brokenFx.find(good), std::string::npos);
  brokenFx.replace(brokenFx.find(good), good.size(), "float3 N = normalize(Normal;");

  struct Case {
    const char* what;
    bool withMesh, withEffect;
    std::string meshText, effectText;  // replacements; empty: the committed file
    std::vector<std::string> expected;  // parts of standard error
  } cases[] = {
      {"missing ewer.x", false, true, "", "",
       {"Prism: Could not load required media.", "Load Object (hr=ERROR_FILE_NOT_FOUND (0x80070002))"}},
      {"missing hlsl.fx", true, false, "", "",
       {"Prism: Could not load required media.", "CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND (0x80070002))"}},
      {"broken hlsl.fx", true, true, "", brokenFx, {"ERROR: ", "hlsl.fx(", "CreateEffectFromFile (hr=", "This sample will now exit."}},
      {"truncated ewer.x", true, true, mesh.substr(0, 4000), "", {"Load Object (hr=", "This sample will now exit."}},
      {"empty ewer.x", true, true, " ", "", {"Load Object (hr="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    folder.CopyMedia("ewer_glaze.png");
    if (c.withMesh) {
      if (c.meshText.empty()) folder.CopyMedia("ewer.x");
      else folder.Write("ewer.x", c.meshText);
    }
    if (c.withEffect) {
      if (c.effectText.empty()) folder.CopyMedia("hlsl.fx");
      else folder.Write("hlsl.fx", c.effectText);
    }
    RunResult run = RunPrism(folder, {{"PRISM_FRAMES", "30"}}, 180);
    ExpectCleanExit(run);
    for (const std::string& part : c.expected) EXPECT_TRUE(Contains(run.stderrText, part)) << part << "\n---\n" << run.stderrText;
  }
}

}  // namespace
}  // namespace prism_e2e
