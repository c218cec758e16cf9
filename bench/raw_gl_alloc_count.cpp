// Linked into raw_gl_allocs only: counts malloc/calloc/realloc on the main
// thread between frame marks, so the driver's own allocations per frame in a
// plain GL program are known next to prism's. The first half of the frames
// warm up; the count covers the second half and is printed at exit.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

pthread_t g_main = pthread_self();
bool g_counting = false;
long g_count = 0, g_firstCounted = -1, g_lastFrame = -1;

void Count() {
  if (g_counting && pthread_equal(pthread_self(), g_main)) ++g_count;
}

void Print() {
  const long frames = g_lastFrame - g_firstCounted + 1;
  if (g_firstCounted >= 0 && frames > 0)
    fprintf(stderr, "raw_gl: %.2f allocations per frame over %ld steady frames (main thread)\n",
            static_cast<double>(g_count) / frames, frames);
}

}  // namespace

// Called at the start of every frame with the number of frames to run.
extern "C" void RawGlFrameMark(long frame, long frames) {
  if (frame < 0) {
    g_counting = false;
    return;
  }
  if (frame == frames / 2 && !g_counting) {
    g_counting = true;
    g_firstCounted = frame;
    atexit(Print);
  }
  if (g_counting) g_lastFrame = frame;
}

extern "C" {
void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
