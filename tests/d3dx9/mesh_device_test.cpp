// D3DXLoadMeshFromX and ID3DXMesh on a headless device: failures leave the
// caller's pointers alone, the cube arrives with its materials and adjacency,
// optimisation sorts by attribute, a default-pool clone draws the same pixels.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "d3d9/d3d9_fixture.h"
#include "support/fixture_files.h"
#include "support/image_fixtures.h"

namespace {

// Loads X files into meshes on a real device and checks what comes back, both as data and as
// pixels. SetUp creates a 64 by 64 device, Load turns a fixture file into a mesh, and Render draws
// chosen subsets in white on black and returns the frame. Tests that change or clone a mesh
// compare such frames, so a damaged vertex, index or attribute can show up as a different image.
// Meshes and buffers belong to the test that obtained them, which must release them.
class MeshDeviceTest : public d3d9_tests::DeviceTest {
 protected:
  // The frame size matters to later checks: the centre pixel is found as row 32 of 64 columns. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 64, 64)), D3D_OK);
  }

  // Returns a mesh that the caller must release. A failed load is recorded with EXPECT, since
  // ASSERT cannot be used in a function that returns a value. Callers therefore test for null
  // before they use the result.
  ID3DXMesh* Load(const std::string& name, DWORD options, ID3DXBuffer** adjacency = nullptr,
                  ID3DXBuffer** materials = nullptr, DWORD* count = nullptr) {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromX(FixturePath(name).c_str(), options, m_device, adjacency, materials, nullptr, count,
                                &mesh),
              S_OK)
        << name;
    return mesh;
  }

  // Renders subsets [0, subsets) of the mesh (white, unlit) and reads the frame back.
  std::vector<uint32_t> Render(ID3DXMesh* mesh, DWORD subsets = 1) {
    D3DXMATRIX world, view, proj;
    D3DXMatrixIdentity(&world);
    // Eye and target share the same x and y, so the camera looks straight along +z from half a
    // unit to the side.
    D3DXVECTOR3 eye(0.5f, 0, -4), at(0.5f, 0, 2), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &proj);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Without depth testing later triangles overwrite earlier ones. As all are meant to be the
    // same white, the order of faces does not change the picture, which allows frames to be
    // compared before and after sorting.
    m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    // EXPECT carries on after a failure, so EndScene still closes the scene if a subset does not
    // draw.
    for (DWORD i = 0; i < subsets; ++i) EXPECT_EQ(mesh->DrawSubset(i), S_OK);
    m_device->EndScene();
    return ReadBack();
  }
};

TEST_F(MeshDeviceTest, MissingOrBrokenFilesLeaveTheOutputsAlone) {
  // A valid text header followed by a mesh block that stops after its first count, 3. The vertices
  // and the closing brace never come, so the file opens but cannot be parsed.
  const std::string broken = ::testing::TempDir() + "/broken_mesh.x";
  ASSERT_TRUE(WriteFile(broken, {'x', 'o', 'f', ' ', '0', '3', '0', '3', 't', 'x', 't', ' ', '0', '0', '3', '2',
                                 'M', 'e', 's', 'h', ' ', '{', ' ', '3', ';'}));
  struct Case {
    std::string path;
    HRESULT expected;
  } cases[] = {{FixturePath("no_such_mesh.x"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
               {FixturePath("no_such_folder/cube.x"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
               {broken, D3DXERR_INVALIDDATA},
               {PRISM_TEST_DATA, D3DXERR_INVALIDDATA}};
  for (const Case& c : cases) {
    // Recognisable non-null addresses that are only compared. Unlike null, they reveal a loader
    // that clears its outputs on failure as well as one that fills them.
    ID3DXBuffer* const sentinelBuffer = reinterpret_cast<ID3DXBuffer*>(0x1234);
    ID3DXMesh* const sentinelMesh = reinterpret_cast<ID3DXMesh*>(0x5678);
    ID3DXBuffer *adjacency = sentinelBuffer, *materials = sentinelBuffer, *instances = sentinelBuffer;
    DWORD count = 77;
    ID3DXMesh* mesh = sentinelMesh;
    EXPECT_EQ(D3DXLoadMeshFromX(c.path.c_str(), D3DXMESH_SYSTEMMEM, m_device, &adjacency, &materials, &instances,
                                &count, &mesh),
              c.expected)
        << c.path;
    EXPECT_EQ(adjacency, sentinelBuffer);
    EXPECT_EQ(materials, sentinelBuffer);
    EXPECT_EQ(instances, sentinelBuffer);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(mesh, sentinelMesh);
  }
  // ERROR_FILE_NOT_FOUND is 2, and the macro adds the failure bit and the Win32 facility, giving
  // 0x80070002.
  EXPECT_EQ(0x80070002, (DWORD)HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(MeshDeviceTest, CubeLoadsWithMaterialsAdjacencyAndSystemMemoryBuffers) {
  ID3DXBuffer *adjacency = nullptr, *materials = nullptr;
  DWORD count = 0;
  // Backslashes separate folders as they do on the real platform.
  std::string path = FixturePath("cube_bzip.x");
  std::replace(path.begin(), path.end(), '/', '\\');
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, m_device, &adjacency, &materials, nullptr, &count,
                              &mesh),
            S_OK);
  // Six sides of two triangles make 12 faces, and the corners are shared, so 8 vertices are
  // enough. Each takes 12 bytes of position, 12 of normal and 8 of texture coordinate: 32.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  EXPECT_EQ(mesh->GetFVF(), (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
  EXPECT_EQ(mesh->GetOptions(), (DWORD)D3DXMESH_SYSTEMMEM);

  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(mesh->GetVertexBuffer(&vb), S_OK);
  D3DVERTEXBUFFER_DESC desc{};
  vb->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(desc.Size, 8u * 32u);
  // The getters for the buffer and the device each add a reference, which has to be returned here
  // or the object would outlive the test.
  vb->Release();
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(mesh->GetDevice(&device), S_OK);
  EXPECT_EQ(device, m_device);
  device->Release();

  // A closed cube: every edge has a neighbour, and neighbours agree.
  ASSERT_EQ(adjacency->GetBufferSize(), 12u * 3u * sizeof(DWORD));
  const DWORD* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  for (DWORD f = 0; f < 12; ++f)
    for (int e = 0; e < 3; ++e) {
      // Each face has three consecutive entries, one for each edge. If face 0 names face 5, then
      // exactly one of entries 15 to 17 must be 0. An edge without a neighbour holds 0xFFFFFFFF
      // and fails the range check, which also guards the index used on the next line.
      const DWORD n = adj[f * 3 + e];
      ASSERT_LT(n, 12u) << "face " << f << " edge " << e;
      EXPECT_TRUE(std::count(adj + n * 3, adj + n * 3 + 3, f) == 1) << "face " << n << " names " << f;
    }

  ASSERT_EQ(count, 1u);
  // A minimum, not an exact size, because the buffer may also hold data that the structures point
  // to, such as the texture name.
  ASSERT_GE(materials->GetBufferSize(), sizeof(D3DXMATERIAL));
  const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_FLOAT_EQ(m[0].MatD3D.Diffuse.r, 0.8f);
  ASSERT_NE(m[0].pTextureFilename, nullptr);
  EXPECT_STREQ(m[0].pTextureFilename, "maps\\cube.bmp");

  // Zero from each Release shows that nothing else still holds the object.
  EXPECT_EQ(adjacency->Release(), 0u);
  EXPECT_EQ(materials->Release(), 0u);
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(MeshDeviceTest, OptimizeInplaceSortsByAttributeAndRemapsFaces) {
  ID3DXBuffer* adjacency = nullptr;
  ID3DXMesh* mesh = Load("grid.x", D3DXMESH_SYSTEMMEM, &adjacency);
  ASSERT_NE(mesh, nullptr);
  // Taken first because the mesh is optimised in place, after which the original order can no
  // longer be drawn.
  const std::vector<uint32_t> before = Render(mesh, 2);
  const DWORD faces = mesh->GetNumFaces();
  // The caller supplies these arrays: one entry for each face in the remap, and three for each
  // face in the new adjacency.
  std::vector<DWORD> faceRemap(faces), adjacencyOut(faces * 3);
  ID3DXBuffer* vertexRemap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                  static_cast<const DWORD*>(adjacency->GetBufferPointer()), adjacencyOut.data(),
                                  faceRemap.data(), &vertexRemap),
            S_OK);
  EXPECT_EQ(mesh->GetNumFaces(), faces);
  ASSERT_NE(vertexRemap, nullptr);
  // The vertex count is read after the call, since compacting may remove unused vertices.
  EXPECT_EQ(vertexRemap->GetBufferSize(), mesh->GetNumVertices() * sizeof(DWORD));
  vertexRemap->Release();

  DWORD tableSize = 0;
  // A null table asks for the number of ranges. It is asserted to be 2 before the second call,
  // which writes into an array of exactly that size.
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &tableSize), S_OK);
  ASSERT_EQ(tableSize, 2u);
  D3DXATTRIBUTERANGE table[2];
  ASSERT_EQ(mesh->GetAttributeTable(table, &tableSize), S_OK);
  EXPECT_EQ(table[0].FaceCount + table[1].FaceCount, faces);
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), S_OK);
  EXPECT_TRUE(std::is_sorted(attributes, attributes + faces));
  mesh->UnlockAttributeBuffer();
  // Once sorted, no two neighbours may be equal and the largest must be faces - 1. That many
  // distinct values with that maximum can only be 0 to faces - 1, each used once.
  std::sort(faceRemap.begin(), faceRemap.end());
  EXPECT_EQ(std::adjacent_find(faceRemap.begin(), faceRemap.end()), faceRemap.end()) << "a permutation";
  EXPECT_EQ(faceRemap.back(), faces - 1);

  // Drawn through the attribute table of a default-pool copy, the subsets
  // cover what the unsorted mesh covered.
  ID3DXMesh* drawCopy = nullptr;
  // Options of 0 ask for the default pool, unlike the system memory source.
  ASSERT_EQ(mesh->CloneMeshFVF(0, mesh->GetFVF(), m_device, &drawCopy), S_OK);
  const std::vector<uint32_t> after = Render(drawCopy, 2);
  EXPECT_EQ(after, before);
  // Two black frames would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(std::count(after.begin(), after.end(), 0xFFFFFFFFu), 100);
  EXPECT_EQ(drawCopy->Release(), 0u);

  adjacency->Release();
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(MeshDeviceTest, DefaultPoolCloneHasTheSameDataAndDrawsTheSamePixels) {
  ID3DXMesh* source = Load("cube_text.x", D3DXMESH_SYSTEMMEM);
  ASSERT_NE(source, nullptr);
  ID3DXMesh* clone = nullptr;
  ASSERT_EQ(source->CloneMeshFVF(0, source->GetFVF(), m_device, &clone), S_OK);
  EXPECT_EQ(clone->GetOptions(), 0u);
  EXPECT_EQ(clone->GetFVF(), source->GetFVF());
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(clone->GetVertexBuffer(&vb), S_OK);
  D3DVERTEXBUFFER_DESC desc{};
  vb->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  vb->Release();

  void *a = nullptr, *b = nullptr;
  ASSERT_EQ(source->LockVertexBuffer(D3DLOCK_READONLY, &a), S_OK);
  ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, &b), S_OK);
  // A byte comparison is valid because both meshes use the same FVF and so the same stride. Both
  // buffers are unlocked again before anything is drawn.
  EXPECT_EQ(std::memcmp(a, b, source->GetNumVertices() * source->GetNumBytesPerVertex()), 0);
  source->UnlockVertexBuffer();
  clone->UnlockVertexBuffer();

  ID3DXMesh* managed = nullptr;
  ASSERT_EQ(source->CloneMeshFVF(D3DXMESH_MANAGED, source->GetFVF(), m_device, &managed), S_OK);
  // The managed copy provides the reference image for the default-pool clone and for the
  // positions-only clone further down.
  const std::vector<uint32_t> expected = Render(managed);
  const std::vector<uint32_t> drawn = Render(clone);
  EXPECT_EQ(drawn, expected);
  const size_t lit = std::count_if(drawn.begin(), drawn.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; });
  EXPECT_GT(lit, 200u) << "the cube covers the middle of the frame";
  // Rows are stored one after another, so index 32 * 64 + 32 = 2080 is the middle of the frame.
  // The mask drops alpha, and the corner at index 0 must still show the black background.
  EXPECT_EQ(drawn[32 * 64 + 32] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(drawn[0] & 0xFFFFFF, 0u);

  // A clone with fewer components keeps the positions.
  ID3DXMesh* positions = nullptr;
  // Normals and texture coordinates are dropped, leaving 12 bytes for each vertex. Drawing is
  // unlit, so the picture must not change.
  ASSERT_EQ(source->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, m_device, &positions), S_OK);
  EXPECT_EQ(positions->GetNumBytesPerVertex(), 12u);
  EXPECT_EQ(Render(positions), expected);

  EXPECT_EQ(positions->Release(), 0u);
  EXPECT_EQ(managed->Release(), 0u);
  EXPECT_EQ(clone->Release(), 0u);
  EXPECT_EQ(source->Release(), 0u);
}

TEST_F(MeshDeviceTest, BadArgumentsFailWithoutACrash) {
  ID3DXMesh* mesh = nullptr;
  // Each of the three calls leaves out one required argument: the path, the device or the output.
  // The optional outputs are null throughout, as in valid calls.
  EXPECT_EQ(D3DXLoadMeshFromX(nullptr, 0, m_device, nullptr, nullptr, nullptr, nullptr, &mesh), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromX(FixturePath("cube_text.x").c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromX(FixturePath("cube_text.x").c_str(), 0, m_device, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh, nullptr);
  mesh = Load("cube_text.x", D3DXMESH_MANAGED);
  ASSERT_NE(mesh, nullptr);
  ID3DXMesh* clone = nullptr;
  EXPECT_EQ(mesh->CloneMeshFVF(0, 0, m_device, &clone), D3DERR_INVALIDCALL) << "no position";
  EXPECT_EQ(mesh->CloneMeshFVF(0, mesh->GetFVF(), nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->GetAttributeTable(nullptr, nullptr), D3DERR_INVALIDCALL);
  // The range starts at face 10 and has 5 faces, so it reaches face 14. The refusal depends on the
  // mesh having fewer than 15 faces.
  D3DXATTRIBUTERANGE beyond = {0, 10, 5, 0, 8};
  EXPECT_EQ(mesh->SetAttributeTable(&beyond, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->DrawSubset(5), S_OK) << "an attribute no face has draws nothing";
  // The refused calls must not have kept a reference, or this would not reach 0.
  EXPECT_EQ(mesh->Release(), 0u);
}

}  // namespace
