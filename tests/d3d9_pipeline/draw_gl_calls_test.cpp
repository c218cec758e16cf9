// What a draw costs in GL calls: a draw that changes nothing issues the GL
// draw alone, and a change issues what it shapes and nothing more (no
// program, framebuffer, vertex-array or uniform call it does not need).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "draw_test_device.h"
#include "support/gl_call_log.h"

namespace d3d9_pipeline_tests {

namespace {

struct LitVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DrawGLCalls : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    ASSERT_NE(m_device, nullptr);
    const LitVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0xFFFF0000, 0, 0},
                               {0.5f, 0.5f, 0.5f, 0xFF00FF00, 1, 0},
                               {0.5f, -0.5f, 0.5f, 0xFF0000FF, 1, 1},
                               {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1}};
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    void* bytes = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof quad, 0, kLitFVF, D3DPOOL_MANAGED, &m_vertices, nullptr), D3D_OK);
    ASSERT_EQ(m_vertices->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, quad, sizeof quad);
    m_vertices->Unlock();
    ASSERT_EQ(m_device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_indices, nullptr),
              D3D_OK);
    ASSERT_EQ(m_indices->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, indices, sizeof indices);
    m_indices->Unlock();
    const uint32_t texels[4] = {0xFFFFFFFF, 0xFF808080, 0xFF808080, 0xFFFFFFFF};
    m_textures[0] = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    m_textures[1] = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    m_device->SetStreamSource(0, m_vertices, 0, sizeof(LitVertex));
    m_device->SetIndices(m_indices);
    m_device->SetFVF(kLitFVF);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetTexture(0, m_textures[0]);
  }
  void TearDown() override {
    for (IDirect3DTexture9* t : m_textures)
      if (t) t->Release();
    if (m_indices) m_indices->Release();
    if (m_vertices) m_vertices->Release();
    DrawTest::TearDown();
  }
  void DrawIndexed() {
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  }

  IDirect3DVertexBuffer9* m_vertices = nullptr;
  IDirect3DIndexBuffer9* m_indices = nullptr;
  IDirect3DTexture9* m_textures[2] = {};
};

D3DMATRIX Shifted(float x) {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  m._41 = x;
  return m;
}

}  // namespace

// The second of two identical draws, and draws after changes that shape no
// program, issue only the GL calls of what changed and the draw itself.
TEST_F(DrawGLCalls, ADrawIssuesOnlyWhatChangedSinceTheLast) {
  struct Case {
    const char* change;
    void (*apply)(IDirect3DDevice9* device, IDirect3DTexture9* other);
    std::set<std::string> allowed;  // besides the draw; an empty set allows nothing
  };
  const Case cases[] = {
      {"nothing", [](IDirect3DDevice9*, IDirect3DTexture9*) {}, {}},
      {"the same states set again",
       [](IDirect3DDevice9* d, IDirect3DTexture9*) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
         d->SetRenderState(D3DRS_LIGHTING, FALSE);
         d->SetFVF(kLitFVF);
       },
       {}},
      {"a new world matrix",
       [](IDirect3DDevice9* d, IDirect3DTexture9*) {
         const D3DMATRIX m = Shifted(0.25f);
         d->SetTransform(D3DTS_WORLD, &m);
       },
       {"glUniformMatrix4fv"}},
      {"alpha blending on",
       [](IDirect3DDevice9* d, IDirect3DTexture9*) { d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE); },
       {"glEnable", "glBlendFuncSeparate", "glBlendEquationSeparate", "glBlendColor"}},
      {"depth test off",
       [](IDirect3DDevice9* d, IDirect3DTexture9*) { d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE); },
       {"glDisable", "glDepthMask", "glDepthFunc"}},
      {"another texture",
       [](IDirect3DDevice9* d, IDirect3DTexture9* other) { d->SetTexture(0, other); },
       {"glActiveTexture", "glBindTexture"}},
  };
  Begin();
  DrawIndexed();
  for (const Case& c : cases) {
    DrawIndexed();  // whatever the last case left is drawn once
    c.apply(m_device, m_textures[1]);
    prism_test::GLCallLog log;
    DrawIndexed();
    const auto& calls = log.Calls();
    ASSERT_FALSE(calls.empty()) << c.change << ": no draw reached GL";
    EXPECT_STREQ(calls.back().name, "glDrawElementsBaseVertex") << c.change << ": " << log.Names();
    for (size_t i = 0; i + 1 < calls.size(); ++i)
      EXPECT_TRUE(c.allowed.count(calls[i].name)) << c.change << ": " << calls[i].name << " in " << log.Names();
    if (!c.allowed.empty()) {
      EXPECT_GT(calls.size(), 1u) << c.change << ": the change never reached GL";
    }
  }
  End();
}

// Non-indexed draws from a vertex buffer are as cheap.
TEST_F(DrawGLCalls, ASecondIdenticalDrawPrimitiveIsTheDrawAlone) {
  Begin();
  ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  prism_test::GLCallLog log;
  ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  ASSERT_EQ(log.Calls().size(), 1u) << log.Names();
  EXPECT_STREQ(log.Calls()[0].name, "glDrawArrays");
  End();
}

// After the device's GL state is forgotten (a texture is made, which binds
// GL objects of its own), the next draw issues its state again, and the one
// after it the draw alone.
TEST_F(DrawGLCalls, StateForgottenIsIssuedOnceAgain) {
  Begin();
  DrawIndexed();
  IDirect3DTexture9* fresh = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fresh, nullptr), D3D_OK);
  {
    prism_test::GLCallLog log;
    DrawIndexed();
    const std::string names = log.Names();
    EXPECT_NE(names.find("glUseProgram"), std::string::npos) << names;
    EXPECT_NE(names.find("glBindFramebuffer"), std::string::npos) << names;
    EXPECT_NE(names.find("glBindTexture"), std::string::npos) << names;
  }
  {
    prism_test::GLCallLog log;
    DrawIndexed();
    EXPECT_EQ(log.Calls().size(), 1u) << log.Names();
  }
  fresh->Release();
  const std::vector<uint32_t> pixels = End();
  EXPECT_LT(CountPixels(pixels, 0xFF000000), static_cast<int>(pixels.size())) << "the quad was not drawn";
}

}  // namespace d3d9_pipeline_tests
