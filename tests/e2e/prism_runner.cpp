// RunPrism: fork, enter the folder, exec prism with a prepared environment and
// standard error in a file; wait with a time limit, killing on expiry.
#include "prism_runner.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Runs the executable in a scratch folder and reports how it ended. RunFolder creates the folder
// with the program in it, tests add media, and RunPrism merges the environment, forks and polls
// until the child ends or the time is up. The child's standard error goes to a file in that folder
// and is read after the child has ended, so the folder must outlive the call.
extern char** environ;

namespace prism_e2e {

namespace fs = std::filesystem;

RunFolder::RunFolder() {
  char pattern[] = "/tmp/prism-e2e-XXXXXX";
  // mkdtemp fills in the pattern in place. If it fails, m_path stays empty, and both the copy here
  // and the removal in the destructor are skipped.
  if (mkdtemp(pattern)) m_path = pattern;
  if (!m_path.empty()) fs::copy_file(PRISM_EXE, fs::path(m_path) / "prism");
}

RunFolder::~RunFolder() {
  std::error_code ec;
  // The error_code form reports a failed removal through ec instead of throwing out of a
  // destructor.
  if (!m_path.empty() && !std::getenv("PRISM_E2E_KEEP")) fs::remove_all(m_path, ec);
}

void RunFolder::CopyMedia(const std::string& name) const {
  fs::copy_file(fs::path(PRISM_SOURCE_ROOT) / "media" / name, fs::path(m_path) / name, fs::copy_options::overwrite_existing);
}

void RunFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(File(name), std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Whether the process has a handler for the signal: the SigCgt mask of its
// /proc status, one bit per signal.
bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

}  // namespace

RunResult RunPrism(const RunFolder& folder, const std::map<std::string, std::string>& env, int timeoutSeconds,
                   int signal) {
  RunResult result;
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const char* name : {"PRISM_SDK_ROOT", "PRISM_FRAMES", "PRISM_CAPTURE", "PRISM_KEYS"}) vars.erase(name);
  vars["PRISM_PLATFORM"] = "headless";
  for (const auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> strings;
  for (const auto& [k, v] : vars) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const std::string errPath = folder.File("stderr.txt");
  const std::string exe = folder.File("prism");
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    FILE* err = std::fopen(errPath.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  result.started = true;
  int status = 0;
  std::chrono::steady_clock::time_point caught{};
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (signal && caught == std::chrono::steady_clock::time_point{} && CatchesSignal(pid, signal))
      caught = std::chrono::steady_clock::now();
    if (signal && caught != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - caught > std::chrono::seconds(4)) {
      kill(pid, signal);
      signal = 0;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(timeoutSeconds)) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakKilobytes = usage.ru_maxrss;
  if (!result.timedOut && WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.stderrText = ReadFile(errPath);
  return result;
}

}  // namespace prism_e2e
