// Steady-state drawing allocates nothing on the heap: the frame loop of the
// text drawer and the marker (state blocks, UP draws, buffer draws) counted
// through a replaced global operator new.
#include "draw_test_device.h"

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow form too (the GL driver's compiler uses it): with only the plain
// form replaced, its blocks would come from another allocator and reach free().
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace d3d9_pipeline_tests {
namespace {

using Allocations = DrawTest;

TEST_F(Allocations, SteadyStateFramesAllocateNothing) {
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  IDirect3DStateBlock9* saved = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&saved), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(300 * sizeof(TexturedVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                         kTexturedFVF, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  const ColorVertex marker[4] = {{10, 10, 0.5f, 1, 0xFFFFFFFF}, {16, 10, 0.5f, 1, 0xFFFFFFFF},
                                 {16, 16, 0.5f, 1, 0xFFFFFFFF}, {10, 16, 0.5f, 1, 0xFFFFFFFF}};
  auto frame = [&] {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->BeginScene();
    saved->Capture();
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    std::memset(data, 0, 300 * sizeof(TexturedVertex));
    buffer->Unlock();
    m_device->SetFVF(kTexturedFVF);
    m_device->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
    m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
    saved->Apply();
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_device->SetFVF(kColorFVF);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, marker, sizeof(ColorVertex));
    m_device->EndScene();
  };
  // The first frames build programs and warm up; later ones must not allocate.
  for (int i = 0; i < 3; ++i) frame();
  const long before = g_allocations.load();
  ASSERT_GT(before, 0) << "the counter saw no allocation at all, even building programs";
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(g_allocations.load() - before, 0) << "heap allocations in 20 steady-state frames";
  buffer->Release();
  saved->Release();
}

}  // namespace
}  // namespace d3d9_pipeline_tests
