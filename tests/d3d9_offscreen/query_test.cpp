// Queries: occlusion counts exact as GL counts them, events turning from
// S_FALSE to S_OK, timestamps, the support test of CreateQuery(type, NULL),
// the Issue rules, and queries as default-pool objects across Reset.
#include <gtest/gtest.h>

#include "offscreen_fixture.h"

namespace d3d9_offscreen_tests {
namespace {

using QueryTest = OffscreenTest;

// Waits for a query's result, flushing; false if it has not come in 30 seconds
// (a loaded machine's software rasteriser may take a while).
template <class T>
bool Result(IDirect3DQuery9* query, T* value) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 30000) {
    const HRESULT hr = query->GetData(value, sizeof *value, D3DGETDATA_FLUSH);
    if (hr == S_OK) return true;
    if (hr != S_FALSE) return false;
    Sleep(1);
  }
  return false;
}

TEST_F(QueryTest, OcclusionCountsTheSamplesOfAQuadPartlyHidden) {
  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  EXPECT_EQ(query->GetType(), D3DQUERYTYPE_OCCLUSION);
  EXPECT_EQ(query->GetDataSize(), sizeof(DWORD));
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  Begin();
  // A 20 x 10 occluder in front; then a 30 x 20 quad behind it, counted.
  DrawRect(9.5f, 9.5f, 29.5f, 19.5f, 0xFFFFFFFF, 0.2f);
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  DrawRect(4.5f, 4.5f, 34.5f, 24.5f, 0xFFFF0000, 0.5f);
  ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
  DWORD samples = 0;
  ASSERT_TRUE(Result(query, &samples));
  EXPECT_EQ(samples, 30u * 20u - 20u * 10u);
  // Nothing drawn between BEGIN and END counts nothing; END alone too.
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
  ASSERT_TRUE(Result(query, &samples));
  EXPECT_EQ(samples, 0u);
  ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
  ASSERT_TRUE(Result(query, &samples));
  EXPECT_EQ(samples, 0u);
  // A second query begun while the first builds ends the first.
  IDirect3DQuery9* second = nullptr;
  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &second), D3D_OK);
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  DrawRect(39.5f, 39.5f, 49.5f, 49.5f, 0xFF00FF00, 0.5f);
  ASSERT_EQ(second->Issue(D3DISSUE_BEGIN), D3D_OK);
  DrawRect(49.5f, 49.5f, 53.5f, 53.5f, 0xFF00FF00, 0.5f);
  ASSERT_EQ(second->Issue(D3DISSUE_END), D3D_OK);
  ASSERT_TRUE(Result(query, &samples));
  EXPECT_EQ(samples, 100u);
  ASSERT_TRUE(Result(second, &samples));
  EXPECT_EQ(samples, 16u);
  End();
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(query->Release(), 0u);
}

TEST_F(QueryTest, AnEventTurnsFromFalseToOk) {
  IDirect3DQuery9* event = nullptr;
  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
  EXPECT_EQ(event->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL) << "events have no BEGIN";
  UseVertexColor();
  Begin();
  // Enough work that the fence is not passed at once.
  for (int i = 0; i < 200; ++i) DrawRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF000000u | static_cast<DWORD>(i));
  ASSERT_EQ(event->Issue(D3DISSUE_END), D3D_OK);
  BOOL done = FALSE;
  const HRESULT first = event->GetData(&done, sizeof done, 0);
  EXPECT_TRUE(first == S_FALSE || first == S_OK);
  EXPECT_EQ(done, first == S_OK ? TRUE : FALSE) << "nothing is written before the result is in";
  ASSERT_TRUE(Result(event, &done));
  EXPECT_EQ(done, TRUE);
  EXPECT_EQ(event->GetData(nullptr, 0, 0), S_OK) << "polling without data";
  EXPECT_EQ(event->GetData(&done, 1, 0), D3DERR_INVALIDCALL) << "a wrong size";
  End();
  event->Release();
}

TEST_F(QueryTest, TimestampsAndTheirFrequency) {
  IDirect3DQuery9* disjoint = nullptr;
  IDirect3DQuery9* frequency = nullptr;
  IDirect3DQuery9* stamps[2] = {};
  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_TIMESTAMPDISJOINT, &disjoint), D3D_OK);
  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, &frequency), D3D_OK);
  for (IDirect3DQuery9*& stamp : stamps) ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, &stamp), D3D_OK);
  ASSERT_EQ(disjoint->Issue(D3DISSUE_BEGIN), D3D_OK);
  UseVertexColor();
  Begin();
  ASSERT_EQ(stamps[0]->Issue(D3DISSUE_END), D3D_OK);
  for (int i = 0; i < 50; ++i) DrawRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF00FF00);
  ASSERT_EQ(stamps[1]->Issue(D3DISSUE_END), D3D_OK);
  End();
  ASSERT_EQ(disjoint->Issue(D3DISSUE_END), D3D_OK);
  ASSERT_EQ(frequency->Issue(D3DISSUE_END), D3D_OK);
  UINT64 t0 = 0, t1 = 0, hz = 0;
  BOOL wasDisjoint = TRUE;
  ASSERT_TRUE(Result(stamps[0], &t0));
  ASSERT_TRUE(Result(stamps[1], &t1));
  ASSERT_TRUE(Result(frequency, &hz));
  ASSERT_TRUE(Result(disjoint, &wasDisjoint));
  EXPECT_EQ(hz, 1000000000u);
  EXPECT_EQ(wasDisjoint, FALSE);
  EXPECT_GT(t0, 0u);
  EXPECT_GE(t1, t0);
  EXPECT_LT(t1 - t0, 60u * hz) << "under a minute apart";
  for (IDirect3DQuery9* q : {disjoint, frequency, stamps[0], stamps[1]}) q->Release();
}

TEST_F(QueryTest, CreateQueryAnswersSupportAndResetWaitsForQueries) {
  for (D3DQUERYTYPE type : {D3DQUERYTYPE_EVENT, D3DQUERYTYPE_OCCLUSION, D3DQUERYTYPE_TIMESTAMP,
                            D3DQUERYTYPE_TIMESTAMPDISJOINT, D3DQUERYTYPE_TIMESTAMPFREQ})
    EXPECT_EQ(m_device->CreateQuery(type, nullptr), D3D_OK) << type;
  for (D3DQUERYTYPE type : {D3DQUERYTYPE_VCACHE, D3DQUERYTYPE_RESOURCEMANAGER, D3DQUERYTYPE_VERTEXSTATS,
                            D3DQUERYTYPE_PIPELINETIMINGS, D3DQUERYTYPE_BANDWIDTHTIMINGS})
    EXPECT_EQ(m_device->CreateQuery(type, nullptr), D3DERR_NOTAVAILABLE) << type;
  IDirect3DQuery9* query = nullptr;
  EXPECT_EQ(m_device->CreateQuery(D3DQUERYTYPE_VCACHE, &query), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(query, nullptr);
  EXPECT_EQ(m_device->CreateQuery(static_cast<D3DQUERYTYPE>(99), nullptr), D3DERR_INVALIDCALL);

  ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(query->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, m_device);
  owner->Release();
  D3DPRESENT_PARAMETERS pp = Params();
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  EXPECT_EQ(query->Release(), 0u) << "released while building";
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
}

}  // namespace
}  // namespace d3d9_offscreen_tests
