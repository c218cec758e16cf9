// Running one bad input: prism in a scratch folder, then the checks of its case.
#include "bad_input_run.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "prism_runner.h"

namespace prism_e2e {

std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string RenameEverywhere(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

namespace {

void ExpectNoSanitizerReport(const std::string& err) {
  for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer"})
    EXPECT_FALSE(Contains(err, report)) << report << "\n---\n" << err;
}

}  // namespace

void RunCase(const Case& c, const std::vector<std::string>& directories, const std::vector<std::string>& fifos) {
  SCOPED_TRACE(c.what);
  RunFolder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const char* name : {"ewer.x", "ewer_glaze.png", "hlsl.fx"}) {
    auto replaced = c.media.find(name);
    if (replaced == c.media.end()) folder.CopyMedia(name);
    else if (replaced->second) folder.Write(name, *replaced->second);
  }
  for (const auto& [name, text] : c.media)  // further files, such as includes
    if (text && name != "ewer.x" && name != "ewer_glaze.png" && name != "hlsl.fx") folder.Write(name, *text);
  for (const std::string& name : directories) std::filesystem::create_directory(folder.File(name));
  for (const std::string& name : fifos) ASSERT_EQ(mkfifo(folder.File(name).c_str(), 0600), 0) << name;
  if (c.prepare) c.prepare(folder.path());
  std::map<std::string, std::string> env = c.env;
  env.emplace("PRISM_FRAMES", "20");
  env.emplace("PRISM_CAPTURE", "frame.png");
  RunResult run = RunPrism(folder, env, 240);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << "prism hung";
  EXPECT_LT(run.seconds, c.maxSeconds) << "prism took too long";
  std::printf("[   case   ] %s: %.2f s, %ld MB\n", c.what.c_str(), run.seconds, run.peakKilobytes / 1024);
  if (c.maxMegabytes > 0) {
    EXPECT_LT(run.peakKilobytes, c.maxMegabytes * 1024 * kMemoryGrowth) << "prism took too much memory";
  }
  ASSERT_TRUE(run.exited) << "prism died of signal " << run.signal << "\n" << run.stderrText;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
  for (const std::string& part : c.expected) EXPECT_TRUE(Contains(run.stderrText, part)) << part << "\n---\n" << run.stderrText;
  for (const std::string& part : c.absent) EXPECT_FALSE(Contains(run.stderrText, part)) << part << "\n---\n" << run.stderrText;
  ExpectNoSanitizerReport(run.stderrText);
  const bool captured = std::filesystem::exists(folder.File("frame.png")) && std::filesystem::file_size(folder.File("frame.png")) > 0;
  EXPECT_EQ(captured, c.renders) << run.stderrText;
  if (captured && c.checkFrame) {
    FrameImage frame;
    ASSERT_TRUE(frame.Load(folder.File("frame.png")));
    c.checkFrame(frame);
  }
}

Case MeshRejected(const std::string& what, const std::string& text) {
  return {what, {{"ewer.x", text}}, {}, 0, {"Load Object (hr=D3DXERR_INVALIDDATA", kGeneric, kSwitchToRef, kFatal}, {}, false};
}

}  // namespace prism_e2e
