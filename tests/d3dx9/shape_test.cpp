// The D3DX shapes on a headless device: vertex and face counts by the
// published formulas, bounding boxes, winding against the normals,
// adjacency, silhouettes drawn with the default culling, and bad sizes.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d9/d3d9_fixture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct ShapeVertex {
  D3DXVECTOR3 position, normal;
};

struct ShapeContents {
  std::vector<ShapeVertex> vertices;
  std::vector<DWORD> indices;
};

ShapeContents Contents(ID3DXMesh* mesh) {
  ShapeContents out;
  void* p = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
  out.vertices.resize(mesh->GetNumVertices());
  if (p) std::memcpy(out.vertices.data(), p, out.vertices.size() * sizeof(ShapeVertex));
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
  out.indices.resize(mesh->GetNumFaces() * 3);
  for (size_t i = 0; p && i < out.indices.size(); ++i)
    out.indices[i] = (mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<DWORD*>(p)[i] : static_cast<WORD*>(p)[i];
  mesh->UnlockIndexBuffer();
  return out;
}

// Faces whose (b - a) x (c - a) points against their corners' normals: with
// clockwise front faces, none.
int FacesAgainstNormals(const ShapeContents& contents) {
  int against = 0;
  for (size_t f = 0; f * 3 < contents.indices.size(); ++f) {
    const DWORD* i = &contents.indices[f * 3];
    D3DXVECTOR3 ab = contents.vertices[i[1]].position - contents.vertices[i[0]].position;
    D3DXVECTOR3 ac = contents.vertices[i[2]].position - contents.vertices[i[0]].position, n;
    D3DXVec3Cross(&n, &ab, &ac);
    const D3DXVECTOR3 sum =
        contents.vertices[i[0]].normal + contents.vertices[i[1]].normal + contents.vertices[i[2]].normal;
    against += D3DXVec3Dot(&n, &sum) <= 0.0f;
  }
  return against;
}

// The volume the faces enclose, positive when they face outwards.
double SignedVolume(const ShapeContents& contents) {
  double volume = 0;
  for (size_t f = 0; f * 3 < contents.indices.size(); ++f) {
    const DWORD* i = &contents.indices[f * 3];
    const D3DXVECTOR3 &a = contents.vertices[i[0]].position, &b = contents.vertices[i[1]].position,
                      &c = contents.vertices[i[2]].position;
    D3DXVECTOR3 ab = b - a, ac = c - a, n;
    D3DXVec3Cross(&n, &ab, &ac);
    volume += D3DXVec3Dot(&a, &n) / 6.0;
  }
  return volume;
}

class ShapeTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 64, 64)), D3D_OK);
  }

  // Pixels covered when the mesh, moved by world, is drawn white on black
  // through an orthographic 4 x 4 view looking along +z (or -z when from
  // behind), with the given culling.
  int Coverage(ID3DXMesh* mesh, const D3DXMATRIX& world, DWORD cull, bool fromBehind = false) {
    D3DXMATRIX view, projection, place;
    D3DXMatrixIdentity(&view);
    if (fromBehind) D3DXMatrixRotationY(&view, kPi);
    D3DXMatrixTranslation(&place, 0, 0, 10);
    view = view * place;
    D3DXMatrixOrthoLH(&projection, 4, 4, 1, 20);
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, cull);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_device->BeginScene();
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    m_device->EndScene();
    int covered = 0;
    for (uint32_t pixel : ReadBack()) covered += (pixel & 0xFFFFFF) != 0;
    return covered;
  }
};

struct ShapeCase {
  const char* name;
  std::function<HRESULT(IDirect3DDevice9*, ID3DXMesh**, ID3DXBuffer**)> create;
  DWORD vertices, faces;
  D3DXVECTOR3 low, high;
  DWORD openEdges;
  double frontArea;  // in view units, seen from -z
  double volume;
};

std::vector<ShapeCase> Shapes() {
  const float r = 1.0f;
  return {
      {"box", [](auto d, auto m, auto a) { return D3DXCreateBox(d, 1.0f, 2.0f, 3.0f, m, a); }, 24, 12,
       {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, 0, 2.0, 6.0},
      {"sphere", [](auto d, auto m, auto a) { return D3DXCreateSphere(d, 1.0f, 32, 16, m, a); }, 32 * 15 + 2,
       2 * 32 * 15, {-r, -r, -r}, {r, r, r}, 0, 0.5 * 32 * std::sin(2 * kPi / 32), 4.0 / 3 * kPi},
      {"cone", [](auto d, auto m, auto a) { return D3DXCreateCylinder(d, 1.0f, 0.5f, 2.0f, 24, 3, m, a); },
       24 * 6 + 2, 2 * 24 * 4, {-1, -1, -1}, {1, 1, 1}, 0, 0.5 * 24 * std::sin(2 * kPi / 24),
       kPi * 2 / 3 * (1 + 0.5 + 0.25)},
      {"torus", [](auto d, auto m, auto a) { return D3DXCreateTorus(d, 0.25f, 1.0f, 12, 48, m, a); }, 12 * 48,
       2 * 12 * 48, {-1.25f, -1.25f, -0.25f}, {1.25f, 1.25f, 0.25f}, 0,
       0.5 * 48 * std::sin(2 * kPi / 48) * (1.25 * 1.25 - 0.75 * 0.75), 2 * kPi * kPi * 0.25 * 0.25},
      {"polygon", [](auto d, auto m, auto a) { return D3DXCreatePolygon(d, 1.0f, 6, m, a); }, 7, 6,
       {-1, -std::sqrt(3.0f) / 2, 0}, {1, std::sqrt(3.0f) / 2, 0}, 6, 0.0, 0.0},
  };
}

TEST_F(ShapeTest, CountsBoundsWindingAndAdjacencyFollowTheFormulas) {
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ASSERT_EQ(c.create(m_device, &mesh, &adjacency), D3D_OK);
    EXPECT_EQ(mesh->GetNumVertices(), c.vertices);
    EXPECT_EQ(mesh->GetNumFaces(), c.faces);
    EXPECT_EQ(mesh->GetFVF(), (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL));
    EXPECT_EQ(mesh->GetOptions() & D3DXMESH_MANAGED, (DWORD)D3DXMESH_MANAGED);
    DWORD ranges = 0;
    EXPECT_EQ(mesh->GetAttributeTable(nullptr, &ranges), D3D_OK);
    EXPECT_EQ(ranges, 1u);

    const ShapeContents contents = Contents(mesh);
    D3DXVECTOR3 low, high;
    ASSERT_EQ(D3DXComputeBoundingBox(&contents.vertices[0].position, c.vertices, sizeof(ShapeVertex), &low, &high),
              D3D_OK);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(low[k], c.low[k], 1e-5f) << "axis " << k;
      EXPECT_NEAR(high[k], c.high[k], 1e-5f) << "axis " << k;
    }
    for (const ShapeVertex& v : contents.vertices) EXPECT_NEAR(D3DXVec3Length(&v.normal), 1.0f, 1e-5f);
    EXPECT_EQ(FacesAgainstNormals(contents), 0);
    EXPECT_NEAR(SignedVolume(contents), c.volume, 1e-4 + c.volume * 0.05);

    ASSERT_NE(adjacency, nullptr);
    ASSERT_EQ(adjacency->GetBufferSize(), c.faces * 3 * sizeof(DWORD));
    const DWORD* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    DWORD open = 0;
    for (DWORD f = 0; f < c.faces; ++f) {
      for (int e = 0; e < 3; ++e) {
        const DWORD g = adj[f * 3 + e];
        if (g == 0xFFFFFFFF) {
          ++open;
          continue;
        }
        ASSERT_LT(g, c.faces);
        EXPECT_TRUE(adj[g * 3] == f || adj[g * 3 + 1] == f || adj[g * 3 + 2] == f) << "face " << f << " edge " << e;
      }
    }
    EXPECT_EQ(open, c.openEdges);
    adjacency->Release();
    EXPECT_EQ(mesh->Release(), 0u);
  }
}

TEST_F(ShapeTest, PublishedVertexOrders) {
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateSphere(m_device, 2.0f, 4, 3, &mesh, nullptr), D3D_OK);
  ShapeContents sphere = Contents(mesh);
  EXPECT_EQ(sphere.vertices.front().position, D3DXVECTOR3(0, 0, 2));  // north pole first
  EXPECT_EQ(sphere.vertices.back().position, D3DXVECTOR3(0, 0, -2));  // south pole last
  EXPECT_NEAR(sphere.vertices[1].position.x, 2 * std::sin(kPi / 3), 1e-5f);  // rings start on +x
  EXPECT_NEAR(sphere.vertices[2].position.y, 2 * std::sin(kPi / 3), 1e-5f);  // and turn towards +y
  mesh->Release();

  ASSERT_EQ(D3DXCreatePolygon(m_device, 2.0f, 4, &mesh, nullptr), D3D_OK);
  ShapeContents square = Contents(mesh);
  EXPECT_EQ(square.vertices[0].position, D3DXVECTOR3(0, 0, 0));  // the centre first
  EXPECT_NEAR(square.vertices[1].position.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_EQ(square.vertices[1].normal, D3DXVECTOR3(0, 0, 1));
  mesh->Release();

  ASSERT_EQ(D3DXCreateCylinder(m_device, 1.0f, 3.0f, 4.0f, 3, 1, &mesh, nullptr), D3D_OK);
  ShapeContents cylinder = Contents(mesh);
  EXPECT_EQ(cylinder.vertices[0].position, D3DXVECTOR3(0, 0, 2));  // the +z cap's centre first
  EXPECT_NEAR(cylinder.vertices[1].position.x, 3.0f, 1e-5f);       // Radius2 at the +z end
  EXPECT_EQ(cylinder.vertices.back().position, D3DXVECTOR3(0, 0, -2));
  EXPECT_NEAR(cylinder.vertices[cylinder.vertices.size() - 4].position.x, 1.0f, 1e-5f);  // Radius1 at -z
  mesh->Release();
}

TEST_F(ShapeTest, SilhouettesCoverTheirAreaOnlyFromTheFront) {
  // 64 pixels span 4 view units: 256 pixels per square unit.
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(c.create(m_device, &mesh, nullptr), D3D_OK);
    const double expected = c.frontArea * 256;
    EXPECT_NEAR(Coverage(mesh, world, D3DCULL_CCW), expected, 6 + expected * 0.03);
    if (std::string(c.name) == "polygon") {
      // Facing +z: seen from behind (looking along -z) it is front-facing.
      const double hexagon = 1.5 * std::sqrt(3.0) * 256;
      EXPECT_NEAR(Coverage(mesh, world, D3DCULL_CCW, true), hexagon, hexagon * 0.03);
      EXPECT_EQ(Coverage(mesh, world, D3DCULL_CW, true), 0);
    } else {
      // Closed solids: culling the front faces leaves the same outline.
      EXPECT_NEAR(Coverage(mesh, world, D3DCULL_CW), expected, 6 + expected * 0.03);
    }
    mesh->Release();
  }
}

TEST_F(ShapeTest, TheTeapotIsWholeAndFacesOutwards) {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ASSERT_EQ(D3DXCreateTeapot(m_device, &mesh, &adjacency), D3D_OK);
  ASSERT_NE(adjacency, nullptr);
  EXPECT_EQ(adjacency->GetBufferSize(), mesh->GetNumFaces() * 12);
  const ShapeContents contents = Contents(mesh);
  D3DXVECTOR3 low, high;
  ASSERT_EQ(D3DXComputeBoundingBox(&contents.vertices[0].position, mesh->GetNumVertices(), sizeof(ShapeVertex), &low,
                                   &high),
            D3D_OK);
  // The bottom's centre and the knob's top are patch corners; the body is 2
  // wide at its widest; the handle and the spout reach out along x.
  EXPECT_NEAR(low.y, -0.7875f, 1e-5f);
  EXPECT_NEAR(high.y, 0.7875f, 1e-5f);
  EXPECT_NEAR(low.z, -1.0f, 1e-5f);
  EXPECT_NEAR(high.z, 1.0f, 1e-5f);
  EXPECT_GT(low.x, -1.55f);
  EXPECT_LT(low.x, -1.40f);
  EXPECT_GT(high.x, 1.60f);
  EXPECT_LT(high.x, 1.80f);
  EXPECT_EQ(FacesAgainstNormals(contents), 0);
  // About the pot's volume (its body alone is some 1.9 cubic units at this scale).
  EXPECT_GT(SignedVolume(contents), 1.5);
  EXPECT_EQ(mesh->GetNumFaces(), 2256u);  // the published teapot's face count
  // From every side, the outline with back faces culled is the outline
  // with nothing culled: no patch is turned inside out.
  for (float angle : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
    SCOPED_TRACE(angle);
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, angle);
    const int whole = Coverage(mesh, world, D3DCULL_NONE);
    EXPECT_GT(whole, 400);
    EXPECT_NEAR(Coverage(mesh, world, D3DCULL_CCW), whole, whole * 0.01);
  }
  adjacency->Release();
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(ShapeTest, BadSizesFailWithTheOutputsNulled) {
  using Create = std::function<HRESULT(ID3DXMesh**, ID3DXBuffer**)>;
  IDirect3DDevice9* device = m_device;
  const struct {
    const char* name;
    Create create;
    HRESULT expected;
  } cases[] = {
      {"box without a device", [](auto m, auto a) { return D3DXCreateBox(nullptr, 1, 1, 1, m, a); },
       D3DERR_INVALIDCALL},
      {"box of negative width", [=](auto m, auto a) { return D3DXCreateBox(device, -1, 1, 1, m, a); },
       D3DERR_INVALIDCALL},
      {"sphere of one slice", [=](auto m, auto a) { return D3DXCreateSphere(device, 1, 1, 4, m, a); },
       D3DERR_INVALIDCALL},
      {"sphere of one stack", [=](auto m, auto a) { return D3DXCreateSphere(device, 1, 4, 1, m, a); },
       D3DERR_INVALIDCALL},
      {"sphere of negative radius", [=](auto m, auto a) { return D3DXCreateSphere(device, -1, 4, 4, m, a); },
       D3DERR_INVALIDCALL},
      {"cylinder of no stacks", [=](auto m, auto a) { return D3DXCreateCylinder(device, 1, 1, 1, 4, 0, m, a); },
       D3DERR_INVALIDCALL},
      {"cylinder of negative length",
       [=](auto m, auto a) { return D3DXCreateCylinder(device, 1, 1, -1, 4, 1, m, a); }, D3DERR_INVALIDCALL},
      {"torus of two sides", [=](auto m, auto a) { return D3DXCreateTorus(device, 1, 2, 2, 4, m, a); },
       D3DERR_INVALIDCALL},
      {"torus of two rings", [=](auto m, auto a) { return D3DXCreateTorus(device, 1, 2, 4, 2, m, a); },
       D3DERR_INVALIDCALL},
      {"polygon of two sides", [=](auto m, auto a) { return D3DXCreatePolygon(device, 1, 2, m, a); },
       D3DERR_INVALIDCALL},
      {"teapot without a device", [](auto m, auto a) { return D3DXCreateTeapot(nullptr, m, a); },
       D3DERR_INVALIDCALL},
      {"sphere of 4 billion vertices",
       [=](auto m, auto a) { return D3DXCreateSphere(device, 1, 0x10000, 0x10000, m, a); }, E_OUTOFMEMORY},
      {"torus of 2^64 faces", [=](auto m, auto a) { return D3DXCreateTorus(device, 1, 2, ~0u, ~0u, m, a); },
       E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(1);
    EXPECT_EQ(c.create(&mesh, &adjacency), c.expected);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(adjacency, nullptr);
  }
  EXPECT_EQ(D3DXCreateBox(m_device, 1, 1, 1, nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
