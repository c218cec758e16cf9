// bench_allocs: heap allocations per frame in steady state. Runs CSceneApp
// through the real shell (headless unless PRISM_PLATFORM says otherwise) with
// malloc/calloc/realloc counted on the main thread (operator new lands in
// malloc), split by phase (StepFrame, RenderFrame, the shell's frame work
// around them: stats, Present, messages), and prints where each distinct
// steady-state allocation comes from. Run from the folder holding the media.
// Usage: bench_allocs [WARMUP_FRAMES MEASURED_FRAMES]   (default 200 400)
#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/scene.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

enum Phase { kShell, kStep, kRender, kPhases };
const char* const kPhaseNames[kPhases] = {"shell (stats, Present, messages)", "StepFrame", "RenderFrame"};

constexpr int kDepth = 24;
constexpr int kMaxStacks = 512;

struct Stack {
  void* frames[kDepth];
  int depth;
  Phase phase;
  long count;
};

pthread_t g_main;
bool g_counting = false;
Phase g_phase = kShell;
long g_counts[kPhases] = {};
long g_otherThreads = 0;
Stack g_stacks[kMaxStacks];
int g_stackCount = 0;
long g_unrecorded = 0;
thread_local bool t_inHook = false;

void Record() {
  if (!g_counting) return;
  if (!pthread_equal(pthread_self(), g_main)) {
    __atomic_add_fetch(&g_otherThreads, 1, __ATOMIC_RELAXED);
    return;
  }
  if (t_inHook) return;
  t_inHook = true;
  ++g_counts[g_phase];
  void* frames[kDepth];
  const int depth = backtrace(frames, kDepth);
  bool found = false;
  for (int i = 0; i < g_stackCount && !found; ++i) {
    Stack& s = g_stacks[i];
    if (s.depth == depth && s.phase == g_phase && std::memcmp(s.frames, frames, sizeof(void*) * depth) == 0) {
      ++s.count;
      found = true;
    }
  }
  if (!found) {
    if (g_stackCount < kMaxStacks) {
      Stack& s = g_stacks[g_stackCount++];
      std::memcpy(s.frames, frames, sizeof(void*) * depth);
      s.depth = depth;
      s.phase = g_phase;
      s.count = 1;
    } else {
      ++g_unrecorded;
    }
  }
  t_inHook = false;
}

// "module(mangled+0x12) [0x...]" to "demangled+0x12 (module)".
std::string Pretty(const char* symbol) {
  std::string s(symbol);
  const size_t open = s.find('('), plus = s.find('+', open), close = s.find(')', open);
  if (open == std::string::npos || plus == std::string::npos || close == std::string::npos || plus == open + 1)
    return s;
  const std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  if (name.size() > 110) name = name.substr(0, 107) + "...";
  const std::string module = s.substr(0, open);
  return name + s.substr(plus, close - plus) + "  (" + module.substr(module.rfind('/') + 1) + ")";
}

class CBenchScene : public CSceneApp {
 public:
  CBenchScene(long warmup, long measured) : m_warmup(warmup), m_end(warmup + measured) {}
  HRESULT StepFrame() override {
    // Frame m_frames begins here; the shell's work after RenderFrame belongs to it.
    if (m_frames == m_warmup) g_counting = true;
    if (m_frames == m_end) g_counting = false;
    ++m_frames;
    g_phase = kStep;
    HRESULT hr = CSceneApp::StepFrame();
    g_phase = kShell;
    return hr;
  }
  HRESULT RenderFrame() override {
    g_phase = kRender;
    HRESULT hr = CSceneApp::RenderFrame();
    g_phase = kShell;
    return hr;
  }
  long m_frames = 0;

 private:
  long m_warmup, m_end;
};

}  // namespace

extern "C" {
void* malloc(size_t n) {
  Record();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Record();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Record();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

int main(int argc, char** argv) {
  const long warmup = argc == 3 ? atol(argv[1]) : 200, measured = argc == 3 ? atol(argv[2]) : 400;
  if (warmup < 1 || measured < 1) return 2;
  g_main = pthread_self();
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before any hook needs it
  setenv("PRISM_PLATFORM", getenv("PRISM_PLATFORM") ? getenv("PRISM_PLATFORM") : "headless", 1);
  setenv("PRISM_FRAMES", std::to_string(warmup + measured + 2).c_str(), 1);

  CBenchScene app(warmup, measured);
  InitCommonControls();
  if (FAILED(app.Create(GetModuleHandleA(nullptr)))) {
    fprintf(stderr, "bench_allocs: start-up failed\n");
    return 1;
  }
  app.Run();
  g_counting = false;
  if (app.m_frames < warmup + measured) {
    fprintf(stderr, "bench_allocs: only %ld frames ran\n", app.m_frames);
    return 1;
  }

  long total = 0;
  for (long c : g_counts) total += c;
  printf("allocations per frame over %ld steady frames (after %ld): %.2f\n", measured, warmup,
         static_cast<double>(total) / measured);
  for (int p = 0; p < kPhases; ++p)
    printf("  %-34s %.2f\n", kPhaseNames[p], static_cast<double>(g_counts[p]) / measured);
  printf("  (other threads, the driver's: %.2f)\n", static_cast<double>(g_otherThreads) / measured);
  // Summary: by the innermost frame in this program (the layer or the system),
  // which is the code that asked, directly or through a library.
  printf("\nby innermost caller in prism's own code (per frame):\n");
  std::string callers[kMaxStacks];
  long callerCounts[kMaxStacks] = {};
  int callerCount = 0;
  for (int i = 0; i < g_stackCount; ++i) {
    char** symbols = backtrace_symbols(g_stacks[i].frames, g_stacks[i].depth);
    // Direct: the first frame past the allocator is prism's own code; else
    // the allocation is made by a library (the GL driver) that prism called.
    std::string caller = "(outside prism)";
    bool direct = false, pastAllocator = false;
    for (int f = 2; symbols && f < g_stacks[i].depth; ++f) {
      std::string line = Pretty(symbols[f]);
      const bool ours = line.find("(bench_allocs)") != std::string::npos || line.find("bench_allocs(+") != std::string::npos;
      const bool allocator = line.find("libstdc++") != std::string::npos || line.find("libc.so") != std::string::npos;
      if (ours) {
        direct = !pastAllocator;
        caller = line.substr(0, line.find('+'));
        break;
      }
      if (!allocator) pastAllocator = true;
    }
    caller = (direct ? "direct        " : "in a library  ") + caller;
    std::free(symbols);
    int k = 0;
    while (k < callerCount && callers[k] != caller) ++k;
    if (k == callerCount) callers[callerCount++] = caller;
    callerCounts[k] += g_stacks[i].count;
  }
  for (int k = 0; k < callerCount; ++k)
    printf("  %7.2f  %s\n", static_cast<double>(callerCounts[k]) / measured, callers[k].c_str());
  printf("\ncall sites (per frame), innermost frames first:\n");
  for (int i = 0; i < g_stackCount; ++i) {
    Stack& s = g_stacks[i];
    printf("\n[%s] %.2f per frame\n", kPhaseNames[s.phase], static_cast<double>(s.count) / measured);
    char** symbols = backtrace_symbols(s.frames, s.depth);
    // Frame 0 is Record, 1 the hook itself.
    for (int f = 2; symbols && f < s.depth; ++f) {
      const std::string line = Pretty(symbols[f]);
      printf("    %s\n", line.c_str());
      if (line.find("CD3DAppShell::Run") != std::string::npos) break;
    }
    std::free(symbols);
  }
  if (g_unrecorded) printf("\n%ld allocations from call sites beyond the first %d\n", g_unrecorded, kMaxStacks);
  return 0;
}
