// Fullscreen runs for the desktop pair (see fullscreen_session.h): a window
// manager for the run, the program, xdotool for the dialog, and the program's
// CPU time and written bytes read from /proc at both ends of the measured span.
#include "fullscreen_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long kDialogFrame = 30;

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Spawns argv with the given environment and stdout/stderr on /dev/null; 0 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder = "") {
  std::vector<char*> argv, envp;
  std::vector<std::string> a(args), e(env);
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "PRISM_", 6) != 0 && strncmp(*e, "RAW_GL_", 7) != 0) env.emplace_back(*e);
  return env;
}

// The first line a shell command prints (empty when it prints nothing or fails).
std::string Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return "";
  char line[256] = "";
  if (!fgets(line, sizeof line, pipe)) line[0] = 0;
  pclose(pipe);
  std::string s(line);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

bool Succeeds(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Polls until `ready` holds or `seconds` pass.
template <typename Ready>
bool WaitFor(Ready ready, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (ready()) return true;
    Pause(0.1);
  }
  return ready();
}

// Not ended yet (an ended child is left for wait4 to reap).
bool Alive(pid_t pid) {
  siginfo_t info = {};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// User + system seconds of all the threads of a running process.
double CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(')');  // the command name may hold spaces
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15 of stat(5)
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Bytes the process has passed to write calls so far (its X requests among them), or -1.
long long BytesWritten(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (file >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// The visible window with exactly this title, or "".
std::string WindowNamed(const std::string& title) {
  return Output("xdotool search --onlyvisible --name '^" + title + "$' | head -1");
}

// The window covers the whole screen.
bool CoversScreen(const std::string& window) {
  const std::string screen = Output("xdotool getdisplaygeometry");
  const std::string geometry = Output("xdotool getwindowgeometry --shell " + window + " | tr '\\n' ' '");
  int sw = 0, sh = 0;
  if (sscanf(screen.c_str(), "%d %d", &sw, &sh) != 2) return false;
  return geometry.find("X=0 Y=0 WIDTH=" + std::to_string(sw) + " HEIGHT=" + std::to_string(sh) + " ") !=
         std::string::npos;
}

void Key(const std::string& keys) {
  Succeeds("xdotool key --clearmodifiers " + keys);
  Pause(0.3);  // the dialog's change cascade runs on the program's message loop
}

// The settings dialog (opened by F2 from PRISM_KEYS, so the windowed frames
// before it are a fixed number): fullscreen, the mode at `modeIndex` of the resolution
// list, the first present interval (IMMEDIATE, listed first when the device has it), OK.
bool SwitchThroughDialog(int modeIndex) {
  std::string dialog;
  if (!WaitFor([&] { return !(dialog = WindowNamed("Direct3D Settings")).empty(); }, 20)) return false;
  Succeeds("xdotool windowactivate --sync " + dialog);
  Pause(0.5);
  Key("alt+f");
  Key("alt+r");
  Key("Home");
  for (int i = 0; i < modeIndex; ++i) Key("Down");
  Key("alt+i");
  Key("Home");
  Key("Return");
  return WaitFor([] { return WindowNamed("Direct3D Settings").empty(); }, 10);
}

// 800 x 600 in the resolution list of a 1280 x 1024 screen: 640 x 480,
// 720 x 480, 720 x 576, 800 x 600, ... (the standard sizes below the monitor's own).
int ModeIndex(int width, int height) {
  if (Output("xdotool getdisplaygeometry") != "1280 1024" || width != 800 || height != 600) return -1;
  return 3;
}

struct WindowManager {
  pid_t pid = 0;
  explicit WindowManager(const std::vector<std::string>& env) {
    if (Succeeds("wmctrl -m")) return;  // one is running already
    pid = Spawn({"openbox"}, env);
    if (pid && !WaitFor([] { return Succeeds("wmctrl -m"); }, 10)) Stop();
  }
  bool Running() const { return pid != 0 || Succeeds("wmctrl -m"); }
  void Stop() {
    if (!pid) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }
  ~WindowManager() { Stop(); }
};

}  // namespace

FullscreenRun RunFullscreen(const std::string& exe, const std::string& folder, double seconds, bool viaDialog,
                            int width, int height) {
  FullscreenRun run;
  std::vector<std::string> env = Environment();
  const int modeIndex = viaDialog ? ModeIndex(width, height) : 0;
  if (modeIndex < 0) {
    run.error = "the dialog's mode list is known for 800x600 on a 1280x1024 screen only";
    return run;
  }
  int screenWidth = 0, screenHeight = 0;
  if (sscanf(Output("xdotool getdisplaygeometry").c_str(), "%d %d", &screenWidth, &screenHeight) != 2) {
    run.error = "no screen size from xdotool";
    return run;
  }
  WindowManager wm(env);
  if (!wm.Running()) {
    run.error = "no window manager (openbox)";
    return run;
  }
  env.push_back("PRISM_PLATFORM=desktop");
  env.push_back("PRISM_FRAMES=2000000000");  // the run is ended after the measured span
  if (viaDialog) env.push_back("PRISM_KEYS=" + std::to_string(kDialogFrame) + ":down:F2," +
                                std::to_string(kDialogFrame) + ":up:F2");
  if (!viaDialog) {
    env.push_back("RAW_GL_FULLSCREEN=1");
    env.push_back("RAW_GL_SIZE=" + std::to_string(width) + "x" + std::to_string(height));
  }
  const pid_t pid = Spawn({exe}, env, folder);
  if (!pid) {
    run.error = "cannot start " + exe;
    return run;
  }
  auto stop = [pid] {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  };
  const std::string title = viaDialog ? "Prism" : "raw_gl";
  std::string window;
  bool ready = WaitFor([&] { return !(window = WindowNamed(title)).empty() || !Alive(pid); }, 30) && Alive(pid);
  if (ready && viaDialog) ready = SwitchThroughDialog(modeIndex);
  ready = ready && WaitFor([&] { return CoversScreen(window) || !Alive(pid); }, 20) && Alive(pid);
  if (!ready) {
    run.error = "the program did not reach fullscreen";
    stop();
    return run;
  }
  // A second for the new device and the window manager to settle, then the span.
  Pause(1.0);
  const auto start = Clock::now();
  const double cpuAtStart = CpuSeconds(pid);
  const long long bytesAtStart = BytesWritten(pid);
  Pause(seconds);
  const double cpuAtEnd = CpuSeconds(pid);
  const long long bytesAtEnd = BytesWritten(pid);
  run.wall = std::chrono::duration<double>(Clock::now() - start).count();
  const bool alive = Alive(pid);
  stop();
  if (!alive || cpuAtStart < 0 || cpuAtEnd < 0 || bytesAtStart < 0 || bytesAtEnd < 0) {
    run.wall = -1;
    run.error = alive ? "no CPU time or write count in /proc" : "the program ended during the measured span";
    return run;
  }
  // Each presented frame is one full-screen image sent to the X server (both
  // programs send the same requests); the few bytes of other requests round away.
  const double frameBytes = 4.0 * screenWidth * screenHeight;
  run.frames = std::floor(static_cast<double>(bytesAtEnd - bytesAtStart) / frameBytes);
  run.cpu = cpuAtEnd - cpuAtStart;
  if (run.frames < 1) {
    run.wall = -1;
    run.error = "no frames reached the X server in the span (shared-memory images are not counted)";
  }
  return run;
}

}  // namespace bench
