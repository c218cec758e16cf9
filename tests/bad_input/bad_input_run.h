// One bad input as a new user meets it and the check of what prism does
// with it: the media folder, the environment, the message and exit code, the
// time and memory the run may take, no crash and no sanitizer report.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame_image.h"

namespace prism_e2e {

inline const std::string kFatal = "This sample will now exit.";
inline const std::string kMediaMissing = "Prism: Could not load required media.";
inline const std::string kGeneric = "Prism: Generic application error.";
inline const std::string kSwitchToRef = "Switching to the reference rasterizer";
inline const std::string kNoDirect3D = "Prism: Could not initialize Direct3D.";

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// `size` bytes of noise from `seed`.
std::string Garbage(size_t size, unsigned seed);
std::string RenameEverywhere(std::string text, const std::string& from, const std::string& to);

// One bad input: the media folder as the user left it and what prism must do.
struct Case {
  std::string what;
  std::map<std::string, std::optional<std::string>> media;  // replaced files; nullopt: the file is absent
  std::map<std::string, std::string> env;                    // extra environment
  int exitCode;
  std::vector<std::string> expected;  // parts of standard error (headless message boxes, traces)
  std::vector<std::string> absent;    // what must not appear
  bool renders;                       // the scene runs and the capture is written
  double maxSeconds = 240;            // the run ends sooner than this
  std::function<void(const FrameImage&)> checkFrame = nullptr;  // what the captured frame must show
  double maxMegabytes = 0;  // the largest resident size the run may reach (0: not checked)
  std::function<void(const std::string& folder)> prepare = nullptr;  // further setup of the folder
};

// How much slower the sanitizers' build runs, and how much more memory it
// holds, for limits meant for the normal build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 4;
constexpr double kMemoryGrowth = 3;  // shadow memory and quarantine
#else
constexpr double kSlowdown = 1;
constexpr double kMemoryGrowth = 1;
#endif

// Runs prism in a scratch folder holding the committed media with the case's
// replacements; `directories` and `fifos` are made in the folder under those names.
void RunCase(const Case& c, const std::vector<std::string>& directories = {}, const std::vector<std::string>& fifos = {});

// A mesh that cannot be used: the hardware device's media load fails, the shell
// warns and falls back to the reference rasterizer once, that fails the same
// way, and the fatal report ends the program with exit code 0.
Case MeshRejected(const std::string& what, const std::string& text);

}  // namespace prism_e2e
