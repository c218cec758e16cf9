// The D3DX mesh tools on a headless device: rays against triangles and
// meshes with their analytic answers, normals recomputed, and meshes written
// as X files (text and binary) read back by our reader and by assimp.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "d3d9/d3d9_fixture.h"

namespace {

struct Vertex {
  D3DXVECTOR3 position, normal;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class MeshToolsTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 16, 16)), D3D_OK);
  }
  template <class T>
  static std::vector<T> Vertices(ID3DXMesh* mesh) {
    std::vector<T> out(mesh->GetNumVertices());
    void* p = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    if (p) std::memcpy(out.data(), p, out.size() * sizeof(T));
    mesh->UnlockVertexBuffer();
    return out;
  }
  static std::vector<DWORD> Indices(ID3DXMesh* mesh) {
    std::vector<DWORD> out(mesh->GetNumFaces() * 3);
    void* p = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
    for (size_t i = 0; p && i < out.size(); ++i) out[i] = wide ? static_cast<DWORD*>(p)[i] : static_cast<WORD*>(p)[i];
    mesh->UnlockIndexBuffer();
    return out;
  }
  static std::vector<DWORD> Attributes(ID3DXMesh* mesh) {
    DWORD* p = nullptr;
    EXPECT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<DWORD> out(p, p + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
    return out;
  }
};

TEST_F(MeshToolsTest, RaysMeetTrianglesWhereTheAlgebraSays) {
  const D3DXVECTOR3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  const struct {
    const char* name;
    D3DXVECTOR3 from, direction;
    bool hit;
    float u, v, dist;
  } cases[] = {
      {"front", {0.25f, 0.5f, -2}, {0, 0, 1}, true, 0.25f, 0.5f, 2},
      {"back side", {0.1f, 0.1f, 3}, {0, 0, -2}, true, 0.1f, 0.1f, 1.5f},  // dist in units of the direction
      {"edge", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 0.5f, 0.5f, 1},
      {"outside", {0.8f, 0.8f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"behind the ray", {0.2f, 0.2f, 1}, {0, 0, 1}, false, 0, 0, 0},
      {"parallel", {0.2f, 0.2f, 0}, {1, 0, 0}, false, 0, 0, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    float u = -1, v = -1, dist = -1;
    EXPECT_EQ(D3DXIntersectTri(&a, &b, &c, &t.from, &t.direction, &u, &v, &dist), t.hit ? TRUE : FALSE);
    if (!t.hit) continue;
    EXPECT_NEAR(u, t.u, 1e-6f);
    EXPECT_NEAR(v, t.v, 1e-6f);
    EXPECT_NEAR(dist, t.dist, 1e-6f);
  }
}

TEST_F(MeshToolsTest, RaysMeetMeshesAtTheNearestFace) {
  ID3DXMesh* box = nullptr;
  ASSERT_EQ(D3DXCreateBox(m_device, 2, 2, 2, &box, nullptr), D3D_OK);
  const D3DXVECTOR3 from(0.3f, 0.2f, -5), along(0, 0, 1);
  BOOL hit = FALSE;
  DWORD face = 99, count = 0;
  float u, v, dist = 0;
  ID3DXBuffer* all = nullptr;
  ASSERT_EQ(D3DXIntersect(box, &from, &along, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
  EXPECT_TRUE(hit);
  EXPECT_FLOAT_EQ(dist, 4.0f);  // the -z side at z = -1
  EXPECT_EQ(count, 2u);         // in at -z, out at +z
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));
  const auto* hits = static_cast<const D3DXINTERSECTINFO*>(all->GetBufferPointer());
  EXPECT_FLOAT_EQ(std::max(hits[0].Dist, hits[1].Dist), 6.0f);
  EXPECT_EQ(std::min(hits[0].FaceIndex, hits[1].FaceIndex) == face || std::max(hits[0].FaceIndex, hits[1].FaceIndex) == face, true);
  all->Release();
  // The hit point from the face's corners and (u, v) is where the ray is.
  const auto corners = Vertices<D3DXVECTOR3[2]>(box);
  const auto indices = Indices(box);
  const D3DXVECTOR3 p0 = corners[indices[face * 3]][0], p1 = corners[indices[face * 3 + 1]][0],
                    p2 = corners[indices[face * 3 + 2]][0];
  const D3DXVECTOR3 at = p0 + (p1 - p0) * u + (p2 - p0) * v;
  EXPECT_NEAR(at.x, 0.3f, 1e-5f);
  EXPECT_NEAR(at.y, 0.2f, 1e-5f);
  EXPECT_NEAR(at.z, -1.0f, 1e-5f);

  const D3DXVECTOR3 away(0, 0, -1);
  ASSERT_EQ(D3DXIntersect(box, &from, &away, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
  EXPECT_FALSE(hit);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(all, nullptr);
  ASSERT_EQ(D3DXIntersectSubset(box, 1, &from, &along, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, &count),
            D3D_OK);
  EXPECT_FALSE(hit);  // every face is in subset 0
  EXPECT_EQ(D3DXIntersect(nullptr, &from, &along, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  box->Release();

  // A sphere of radius 1 crossed off its axis: its surface within the facets' sag.
  ID3DXMesh* sphere = nullptr;
  ASSERT_EQ(D3DXCreateSphere(m_device, 1, 64, 32, &sphere, nullptr), D3D_OK);
  const D3DXVECTOR3 side(-5, 0.1f, 0.13f), across(1, 0, 0);
  ASSERT_EQ(D3DXIntersect(sphere, &side, &across, &hit, &face, &u, &v, &dist, nullptr, &count), D3D_OK);
  EXPECT_TRUE(hit);
  EXPECT_EQ(count, 2u);
  EXPECT_NEAR(dist, 5 - std::sqrt(1 - 0.1f * 0.1f - 0.13f * 0.13f), 0.005f);
  sphere->Release();
}

TEST_F(MeshToolsTest, NormalsComeFromTheFaces) {
  ID3DXMesh* box = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ASSERT_EQ(D3DXCreateBox(m_device, 2, 2, 2, &box, &adjacency), D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(box->LockVertexBuffer(0, &p), D3D_OK);
  for (DWORD i = 0; i < box->GetNumVertices(); ++i) std::memset(static_cast<BYTE*>(p) + i * 24 + 12, 0, 12);
  box->UnlockVertexBuffer();

  // Each vertex its own: the face's normal, pointing out.
  ASSERT_EQ(D3DXComputeNormals(box, nullptr), D3D_OK);
  for (const auto& v : Vertices<D3DXVECTOR3[2]>(box)) {
    const D3DXVECTOR3& position = v[0];
    const D3DXVECTOR3& normal = v[1];
    EXPECT_NEAR(D3DXVec3Length(&normal), 1.0f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Dot(&normal, &position), 1.0f, 1e-6f);  // the side's distance from the centre
  }
  // Connected: the three sides at a corner share one normal along the diagonal.
  ASSERT_EQ(D3DXComputeNormals(box, static_cast<const DWORD*>(adjacency->GetBufferPointer())), D3D_OK);
  for (const auto& v : Vertices<D3DXVECTOR3[2]>(box)) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[1][k], v[0][k] / std::sqrt(3.0f), 1e-5f);
  }
  adjacency->Release();
  box->Release();
  ID3DXMesh* unlit = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, m_device, &unlit), D3D_OK);
  EXPECT_EQ(D3DXComputeNormals(unlit, nullptr), D3DERR_INVALIDCALL);  // nowhere to put them
  unlit->Release();
}

TEST_F(MeshToolsTest, SavedXFilesLoadBackTheSame) {
  // A sphere with texture coordinates and two materials, half its faces each.
  ID3DXMesh* sphere = nullptr;
  ASSERT_EQ(D3DXCreateSphere(m_device, 1.5f, 12, 8, &sphere, nullptr), D3D_OK);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(sphere->CloneMeshFVF(D3DXMESH_MANAGED, kFvf, m_device, &mesh), D3D_OK);
  sphere->Release();
  Vertex* vertices = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)), D3D_OK);
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    vertices[i].u = vertices[i].position.x * 0.25f + 0.5f;
    vertices[i].v = 1.0f / (i + 3);
  }
  mesh->UnlockVertexBuffer();
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) attributes[f] = f % 2;
  mesh->UnlockAttributeBuffer();
  D3DXMATERIAL materials[2] = {};
  materials[0].MatD3D.Diffuse = {1, 0, 0, 1};
  materials[0].MatD3D.Power = 8;
  materials[1].MatD3D.Diffuse = {0, 0.5f, 1, 0.75f};
  materials[1].MatD3D.Emissive = {0.1f, 0.2f, 0.3f, 1};
  char texture[] = "textures\\glaze.png";
  materials[1].pTextureFilename = texture;

  for (DWORD format : {(DWORD)D3DXF_FILEFORMAT_TEXT, (DWORD)D3DXF_FILEFORMAT_BINARY}) {
    SCOPED_TRACE(format);
    const std::string path = ::testing::TempDir() + "/d3dx9_saved_" + std::to_string(format) + ".x";
    ASSERT_EQ(D3DXSaveMeshToX(path.c_str(), mesh, nullptr, materials, nullptr, 2, format), D3D_OK);

    ID3DXMesh* loaded = nullptr;
    ID3DXBuffer* loadedMaterials = nullptr;
    DWORD count = 0;
    ASSERT_EQ(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, m_device, nullptr, &loadedMaterials, nullptr, &count,
                                 &loaded),
              D3D_OK);
    EXPECT_EQ(loaded->GetFVF(), kFvf);
    ASSERT_EQ(loaded->GetNumVertices(), mesh->GetNumVertices());
    ASSERT_EQ(loaded->GetNumFaces(), mesh->GetNumFaces());
    const auto want = Vertices<Vertex>(mesh), got = Vertices<Vertex>(loaded);
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].position, want[i].position) << i;
      EXPECT_EQ(got[i].normal, want[i].normal) << i;
      EXPECT_EQ(got[i].u, want[i].u) << i;
      EXPECT_EQ(got[i].v, want[i].v) << i;
    }
    EXPECT_EQ(Indices(loaded), Indices(mesh));
    EXPECT_EQ(Attributes(loaded), Attributes(mesh));
    ASSERT_EQ(count, 2u);
    const auto* m = static_cast<const D3DXMATERIAL*>(loadedMaterials->GetBufferPointer());
    EXPECT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(m[0].MatD3D.Power, 8.0f);
    EXPECT_EQ(m[0].pTextureFilename, nullptr);
    EXPECT_EQ(m[1].MatD3D.Diffuse.a, 0.75f);
    EXPECT_EQ(m[1].MatD3D.Emissive.g, 0.2f);
    ASSERT_NE(m[1].pTextureFilename, nullptr);
    EXPECT_STREQ(m[1].pTextureFilename, "textures\\glaze.png");
    loadedMaterials->Release();
    loaded->Release();

    // Another reader of the format takes the file too: the same triangles.
    const aiScene* scene = aiImportFile(path.c_str(), aiProcess_Triangulate);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    unsigned faces = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
    EXPECT_EQ(faces, mesh->GetNumFaces());
    EXPECT_EQ(scene->mNumMaterials, 2u);
    aiReleaseImport(scene);
  }
  EXPECT_EQ(D3DXSaveMeshToX("x.x", mesh, nullptr, materials, nullptr, 2, D3DXF_FILEFORMAT_COMPRESSED),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveMeshToX("x.x", mesh, nullptr, materials, nullptr, 1, D3DXF_FILEFORMAT_TEXT),
            D3DERR_INVALIDCALL);  // faces of material 1 without it
  EXPECT_EQ(D3DXSaveMeshToX(nullptr, mesh, nullptr, nullptr, nullptr, 0, D3DXF_FILEFORMAT_TEXT), D3DERR_INVALIDCALL);
  mesh->Release();
}

TEST_F(MeshToolsTest, WeldingJoinsWhatIsEqualWithinTheEpsilons) {
  const struct {
    const char* name;
    DWORD flags;
    DWORD vertices;  // left in the mesh
    size_t distinct;  // vertices the faces use
  } cases[] = {
      {"position alone", D3DXWELDEPSILONS_WELDALL, 8, 8},
      {"every component", 0, 24, 24},  // the sides' normals differ
      {"kept in place", D3DXWELDEPSILONS_WELDALL | D3DXWELDEPSILONS_DONOTREMOVEVERTICES, 24, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ID3DXMesh* box = nullptr;
    ASSERT_EQ(D3DXCreateBox(m_device, 2, 2, 2, &box, nullptr), D3D_OK);
    const auto before = Vertices<D3DXVECTOR3[2]>(box);
    const auto beforeIndices = Indices(box);
    std::vector<DWORD> adjacency(12 * 3), faceRemap(12);
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(D3DXWeldVertices(box, c.flags, nullptr, nullptr, adjacency.data(), faceRemap.data(), &vertexRemap),
              D3D_OK);
    EXPECT_EQ(box->GetNumVertices(), c.vertices);
    ASSERT_EQ(box->GetNumFaces(), 12u);
    const auto after = Vertices<D3DXVECTOR3[2]>(box);
    const auto indices = Indices(box);
    EXPECT_EQ(std::set<DWORD>(indices.begin(), indices.end()).size(), c.distinct);
    // Every corner is still where it was.
    for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(after[indices[i]][0], before[beforeIndices[i]][0]) << i;
    ASSERT_NE(vertexRemap, nullptr);
    ASSERT_EQ(vertexRemap->GetBufferSize(), c.vertices * sizeof(DWORD));
    const DWORD* old = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    for (DWORD i = 0; i < c.vertices; ++i) EXPECT_EQ(after[i][0], before[old[i]][0]);
    for (DWORD f = 0; f < 12; ++f) EXPECT_EQ(faceRemap[f], f);
    EXPECT_EQ(D3DXValidMesh(box, adjacency.data(), nullptr), D3D_OK);
    vertexRemap->Release();
    box->Release();
  }
}

TEST_F(MeshToolsTest, ValidMeshNamesWhatIsWrong) {
  ID3DXMesh* box = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ASSERT_EQ(D3DXCreateBox(m_device, 1, 1, 1, &box, &adjacency), D3D_OK);
  std::vector<DWORD> adj(static_cast<DWORD*>(adjacency->GetBufferPointer()),
                         static_cast<DWORD*>(adjacency->GetBufferPointer()) + 36);
  adjacency->Release();
  ID3DXBuffer* report = reinterpret_cast<ID3DXBuffer*>(1);
  EXPECT_EQ(D3DXValidMesh(box, adj.data(), &report), D3D_OK);
  EXPECT_EQ(report, nullptr);

  std::vector<DWORD> wrong = adj;
  wrong[0] = 40;  // no such face
  EXPECT_EQ(D3DXValidMesh(box, wrong.data(), &report), D3DXERR_INVALIDMESH);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(std::string(static_cast<const char*>(report->GetBufferPointer())).find("neighbour 40"), std::string::npos);
  report->Release();

  WORD* indices = nullptr;
  ASSERT_EQ(box->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)), D3D_OK);
  indices[1] = indices[0];  // face 0 collapses: a warning only
  box->UnlockIndexBuffer();
  EXPECT_EQ(D3DXValidMesh(box, nullptr, &report), D3D_OK);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(std::string(static_cast<const char*>(report->GetBufferPointer())).find("face 0 has two equal corners"),
            std::string::npos);
  report->Release();
  ASSERT_EQ(box->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)), D3D_OK);
  indices[5] = 99;  // past the 24 vertices
  box->UnlockIndexBuffer();
  EXPECT_EQ(D3DXValidMesh(box, nullptr, &report), D3DXERR_INVALIDMESH);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(std::string(static_cast<const char*>(report->GetBufferPointer())).find("face 1 names vertex 99"),
            std::string::npos);
  report->Release();
  EXPECT_EQ(D3DXValidMesh(nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  box->Release();
}

TEST_F(MeshToolsTest, BoundsOfStridedPositions) {
  // Corners of a 2 x 4 x 6 box off the origin, each followed by a normal.
  std::vector<D3DXVECTOR3[2]> corners(8);
  for (int i = 0; i < 8; ++i) corners[i][0] = D3DXVECTOR3(i & 1 ? 2.0f : 0.0f, i & 2 ? 5.0f : 1.0f, i & 4 ? 3.0f : -3.0f);
  D3DXVECTOR3 centre, low, high;
  float radius = 0;
  ASSERT_EQ(D3DXComputeBoundingSphere(&corners[0][0], 8, 24, &centre, &radius), D3D_OK);
  EXPECT_EQ(centre, D3DXVECTOR3(1, 3, 0));  // the corners' average
  EXPECT_FLOAT_EQ(radius, std::sqrt(14.0f));
  ASSERT_EQ(D3DXComputeBoundingBox(&corners[0][0], 8, 24, &low, &high), D3D_OK);
  EXPECT_EQ(low, D3DXVECTOR3(0, 1, -3));
  EXPECT_EQ(high, D3DXVECTOR3(2, 5, 3));
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 8, 24, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(&corners[0][0], 0, 24, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingBox(&corners[0][0], 8, 24, nullptr, &high), D3DERR_INVALIDCALL);
}

}  // namespace
