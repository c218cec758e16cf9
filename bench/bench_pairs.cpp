// bench_pairs: prism against raw_gl, run side by side as separate processes in
// one benchmark run: frame throughput (headless, and the desktop backend when
// a display is there, windowed and fullscreen), the same as pairs run back to
// back, and start-up to the first presented frame.
// The build folder is the parent of this program's folder (prism and raw_gl
// live there); BENCH_FRAMES sets the frames per throughput run (default 3000).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fullscreen_session.h"

extern char** environ;

namespace {

std::string g_build;

std::string BuildFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  s = s.substr(0, s.rfind('/'));  // bench/
  return s.substr(0, s.rfind('/'));
}

long FramesPerRun() {
  const char* v = getenv("BENCH_FRAMES");
  long n = v ? atol(v) : 3000;
  return n > 1 ? n : 3000;
}

struct RunTime {
  double wall = -1;  // seconds, -1 when the program failed
  double cpu = 0;    // user + system seconds of all its threads
};

// Runs program in folder with the layer's variables set, and `extra`
// (space-separated NAME=VALUE, e.g. the present path of both programs).
RunTime Run(const std::string& program, const std::string& folder, const char* platform, long frames,
            const char* extra = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "PRISM_", 6) != 0 && strncmp(*e, "RAW_GL_", 7) != 0) env.emplace_back(*e);
  env.push_back(std::string("PRISM_PLATFORM=") + platform);
  env.push_back("PRISM_FRAMES=" + std::to_string(frames));
  for (const char* p = extra; *p;) {
    const char* end = strchr(p, ' ');
    const size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n) env.emplace_back(p, n);
    p += n + (end ? 1 : 0);
  }
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = g_build + "/" + program;
  char* argv[] = {exe.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  RunTime t;
  if (rc != 0) return t;
  int status = 0;
  rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid) return t;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
  t.wall = seconds;
  t.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
  return t;
}

const char* DesktopOrSkip(benchmark::State& state, const char* platform) {
  if (strcmp(platform, "desktop") == 0 && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return nullptr;
  }
  return platform;
}

// The folder a scene's programs run in, and the frames of its long runs (the
// large mesh draws a twentieth as many).
std::string SceneFolder(const char* scene) { return g_build + (strcmp(scene, "big") == 0 ? "/bench/big" : ""); }
long SceneFrames(const char* scene) { return strcmp(scene, "big") == 0 ? FramesPerRun() / 20 : FramesPerRun(); }

// The frames of a long run alone: its times minus those of a one-frame run of
// the same program, so start-up and shut-down cancel; wall -1 when a run failed.
RunTime FrameSpan(const char* program, const char* scene, const char* platform, const char* extra = "") {
  const RunTime one = Run(program, SceneFolder(scene), platform, 1, extra);
  const RunTime many = Run(program, SceneFolder(scene), platform, SceneFrames(scene), extra);
  if (one.wall < 0 || many.wall < 0) return RunTime{};
  return RunTime{many.wall - one.wall, many.cpu - one.cpu};
}

// The span of steady fullscreen each fullscreen run is measured over.
double FullscreenSeconds() {
  const char* span = getenv("BENCH_FULLSCREEN_SECONDS");
  return span && atof(span) > 0 ? atof(span) : 10.0;
}

// Throughput: a long run minus a one-frame run of the same program; reported
// as frames per second, with the CPU time per frame of all the program's
// threads (steadier on a loaded machine).
void BM_Frames(benchmark::State& state, const char* program, const char* scene, const char* platform,
               const char* extra = "") {
  if (!DesktopOrSkip(state, platform)) return;
  const long frames = SceneFrames(scene);
  double frameSeconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const RunTime span = FrameSpan(program, scene, platform, extra);
    if (span.wall < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(span.wall);
    frameSeconds += span.wall;
    cpuSeconds += span.cpu;
  }
  const double counted = static_cast<double>(frames - 1) * state.iterations();
  state.counters["fps"] = benchmark::Counter(counted / frameSeconds);
  state.counters["cpu_ms_per_frame"] = benchmark::Counter(1000.0 * cpuSeconds / counted);
}

// Fullscreen throughput at 800 x 600 (IMMEDIATE): prism goes fullscreen
// through its settings dialog, raw_gl starts so. Each run is measured over a
// span of steady fullscreen (BENCH_FULLSCREEN_SECONDS, default 10), its frames
// counted by the screen images the program sent to the X server in that span;
// the iteration time is that of 1,000 such frames.
void BM_FullscreenFrames(benchmark::State& state, const char* program) {
  if (!DesktopOrSkip(state, "desktop")) return;
  const bool prism = strcmp(program, "prism") == 0;
  const double seconds = FullscreenSeconds();
  double frames = 0, frameSeconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const bench::FullscreenRun run = bench::RunFullscreen(g_build + "/" + program, g_build, seconds, prism, 800, 600);
    if (run.wall < 0) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(1000.0 * run.wall / run.frames);
    frames += run.frames;
    frameSeconds += run.wall;
    cpuSeconds += run.cpu;
  }
  state.counters["fps"] = benchmark::Counter(frames / frameSeconds);
  state.counters["cpu_ms_per_frame"] = benchmark::Counter(1000.0 * cpuSeconds / frames);
}

// Paired throughput: one iteration runs both programs back to back, in an
// order that alternates between repetitions, so a slow spell of the shared
// machine falls on both. The counters are that pair's own ratios: throughput
// (raw_gl's time per frame over prism's) and CPU time per frame (prism's over
// raw_gl's). Their medians over many repetitions take the machine's drift out
// of the comparison, where the unpaired medians above keep it.
struct PairRatios {
  double throughput = 0, cpu = 0;
};

void ReportPair(benchmark::State& state, const PairRatios& sum, double prismSeconds) {
  state.SetIterationTime(prismSeconds);
  state.counters["throughput"] = benchmark::Counter(sum.throughput, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ratio"] = benchmark::Counter(sum.cpu, benchmark::Counter::kAvgIterations);
}

// Calls run(0) for prism and run(1) for raw_gl, prism first in every other
// pair; false as soon as one fails.
template <class RunOne>
bool RunPair(RunOne run) {
  static int pairs = 0;
  const bool prismFirst = pairs++ % 2 == 0;
  return run(prismFirst ? 0 : 1) && run(prismFirst ? 1 : 0);
}

void BM_PairedFrames(benchmark::State& state, const char* scene, const char* platform) {
  if (!DesktopOrSkip(state, platform)) return;
  PairRatios sum;
  for (auto _ : state) {
    RunTime span[2];  // prism, raw_gl
    const bool ran = RunPair([&](int which) {
      span[which] = FrameSpan(which == 0 ? "prism" : "raw_gl", scene, platform);
      return span[which].wall >= 0;
    });
    if (!ran) {
      state.SkipWithError("a program failed");
      return;
    }
    sum.throughput += span[1].wall / span[0].wall;
    sum.cpu += span[0].cpu / span[1].cpu;
    ReportPair(state, sum, span[0].wall);
  }
}

void BM_PairedFullscreen(benchmark::State& state) {
  if (!DesktopOrSkip(state, "desktop")) return;
  const double seconds = FullscreenSeconds();
  PairRatios sum;
  for (auto _ : state) {
    bench::FullscreenRun run[2];  // prism, raw_gl
    const bool ran = RunPair([&](int which) {
      run[which] = bench::RunFullscreen(g_build + (which == 0 ? "/prism" : "/raw_gl"), g_build, seconds, which == 0,
                                        800, 600);
      return run[which].wall >= 0;
    });
    if (!ran) {
      state.SkipWithError((run[0].error.empty() ? run[1] : run[0]).error.c_str());
      return;
    }
    // Per frame: each run's span holds its own number of frames.
    const double prismFrame = run[0].wall / run[0].frames, rawFrame = run[1].wall / run[1].frames;
    sum.throughput += rawFrame / prismFrame;
    sum.cpu += (run[0].cpu / run[0].frames) / (run[1].cpu / run[1].frames);
    ReportPair(state, sum, 1000.0 * prismFrame);
  }
}

// Start-up to the first presented frame: a run of one frame (start, one frame, shut-down).
void BM_Startup(benchmark::State& state, const char* program, const char* scene) {
  for (auto _ : state) {
    const RunTime one = Run(program, SceneFolder(scene), "headless", 1);
    if (one.wall < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(one.wall);
  }
}

}  // namespace

#define PAIR(fn, name, ...)                                                                        \
  BENCHMARK_CAPTURE(fn, prism_##name, "prism", __VA_ARGS__)->UseManualTime()->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(fn, raw_##name, "raw_gl", __VA_ARGS__)->UseManualTime()->Unit(benchmark::kMillisecond)

PAIR(BM_Frames, ewer_headless, "ewer", "headless");
PAIR(BM_Frames, ewer_desktop, "ewer", "desktop");
// The earlier desktop path of both: each frame read back into a cairo surface.
PAIR(BM_Frames, ewer_desktop_cairo, "ewer", "desktop", "PRISM_PRESENT=cairo RAW_GL_PRESENT=cairo");
BENCHMARK_CAPTURE(BM_FullscreenFrames, prism_ewer_fullscreen_800x600, "prism")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullscreenFrames, raw_ewer_fullscreen_800x600, "raw_gl")->UseManualTime()->Unit(benchmark::kMillisecond);
PAIR(BM_Frames, big_headless, "big", "headless");
PAIR(BM_Startup, ewer, "ewer");
// One iteration per repetition: each is one pair, and the repetitions' medians
// are the figures (scripts/bench-paired).
BENCHMARK_CAPTURE(BM_PairedFrames, ewer_headless, "ewer", "headless")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairedFrames, ewer_desktop, "ewer", "desktop")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairedFullscreen)->Name("BM_PairedFullscreen/ewer_fullscreen_800x600")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
PAIR(BM_Startup, big, "big");

int main(int argc, char** argv) {
  g_build = BuildFolder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
