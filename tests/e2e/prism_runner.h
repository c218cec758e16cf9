// Runs the real prism executable as a user would: in a folder of its own,
// with the layer's environment settings, under a time limit.
#pragma once

#include <map>
#include <string>

namespace prism_e2e {

struct RunResult {
  bool started = false;
  bool timedOut = false;
  bool exited = false;  // false: killed by a signal (a crash) or by the time limit
  int exitCode = -1;
  int signal = 0;
  std::string stderrText;
  double seconds = 0;
  long peakKilobytes = 0;  // the largest resident size the process reached
};

// A scratch folder holding prism and copies of the chosen media files.
class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Copies a committed media file (media/<name>) into the folder.
  void CopyMedia(const std::string& name) const;
  void Write(const std::string& name, const std::string& text) const;

 private:
  std::string m_path;
};

// Runs prism from folder with PRISM_PLATFORM=headless plus env, and without
// PRISM_SDK_ROOT unless env sets it. A signal (SIGTERM, say) is sent once,
// four seconds after prism has installed its handler for it (time for the
// device, the media and the first frames, under the sanitizers too), as a
// user's Ctrl+C or kill comes while the scene runs.
RunResult RunPrism(const RunFolder& folder, const std::map<std::string, std::string>& env, int timeoutSeconds = 120,
                   int signal = 0);

std::string ReadFile(const std::string& path);

}  // namespace prism_e2e
