// Steady-state frames of the real scene allocate nothing on the C++ heap: the
// shell's frame work (stats, Present, messages), StepFrame and RenderFrame
// (mesh, effect, marker, overlay text) counted through a replaced global
// operator new on the main thread. The GL driver allocates with malloc, which
// is not counted here (bench_allocs reports those).
#include <gtest/gtest.h>
#include <pthread.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "scene_test_app.h"
#include "prism_testing/window_hooks.h"

namespace {

pthread_t g_main;
std::atomic<bool> g_counting{false};
long g_allocations = 0;

void Count() {
  if (g_counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_main)) ++g_allocations;
}

void* Allocate(std::size_t size) {
  Count();
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// The replaced operator new allocates with malloc, so free is the matching release;
// gcc cannot see that pairing through the replacement and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr long kWarmupFrames = 60;
constexpr long kCountedFrames = 240;

// Counts from the first frame after the warm-up to the end of the last
// counted one, then closes the window.
class CountingScene : public prism_test::SceneTestApp {
 public:
  long frames = 0;
  HRESULT StepFrame() override {
    if (frames == kWarmupFrames) g_counting = true;
    if (frames == kWarmupFrames + kCountedFrames) {
      g_counting = false;
      PostMessageA(m_hAppWnd, WM_CLOSE, 0, 0);
    }
    ++frames;
    return SceneTestApp::StepFrame();
  }
};

int* volatile g_kept = nullptr;

TEST(SceneFrameAllocations, TheCounterSeesAllocationsOfTheMainThread) {
  g_main = pthread_self();
  g_allocations = 0;
  g_counting = true;
  g_kept = new int(1);
  g_counting = false;
  delete g_kept;
  EXPECT_EQ(g_allocations, 1);
}

TEST(SceneFrameAllocations, SteadyStateFramesOfTheSceneAllocateNothing) {
  g_main = pthread_self();
  g_allocations = 0;
  prism::test::ResetWindowSystem();
  prism_test::MediaFolder media;
  {
    CountingScene app;
    ASSERT_EQ(app.Create(GetModuleHandleA(nullptr)), S_OK);
    ASSERT_NE(app.m_pEffect, nullptr);
    ASSERT_NE(app.m_pFont, nullptr);
    app.Run();
    g_counting = false;
    ASSERT_GT(app.frames, kWarmupFrames + kCountedFrames) << "the scene stopped early";
  }
  prism::test::ResetWindowSystem();
  EXPECT_EQ(g_allocations, 0) << "operator new calls over " << kCountedFrames << " steady-state frames";
}

}  // namespace
