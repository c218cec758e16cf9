// CMeshObject on a real headless device: loading with materials and textures
// found by the media search, the drawing copy, failures, and release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "real_device.h"

namespace {

// Runs each test inside a folder, as the viewer runs beside its media.
class ScopedCurrentDir {
 public:
  // Changes the folder of the whole process. If the old folder cannot be read, m_saved stays empty
  // and the destructor leaves the folder as it is.
  explicit ScopedCurrentDir(const std::string& dir) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) m_saved = buffer;
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
  }
  ~ScopedCurrentDir() {
    if (!m_saved.empty()) {
      EXPECT_EQ(chdir(m_saved.c_str()), 0);
    }
  }

 private:
  std::string m_saved;
};

class MeshObjectTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the device
  // without checking it again.
  void SetUp() override { ASSERT_NE(m_dev.device(), nullptr) << "no headless device"; }

  // The state expected before a load, after a failed one and after DestroyDeviceObjects: no
  // meshes, no arrays and a count of zero.
  static void ExpectEmpty(const CMeshObject& mesh) {
    EXPECT_EQ(mesh.m_pSourceMesh, nullptr);
    EXPECT_EQ(mesh.m_pDrawMesh, nullptr);
    EXPECT_EQ(mesh.m_dwMaterialCount, 0u);
    EXPECT_EQ(mesh.m_pMaterialArray, nullptr);
    EXPECT_EQ(mesh.m_ppTextureArray, nullptr);
  }

  // Outlives the meshes, which are locals of the test bodies and so release their device objects
  // before this holder lets go of the device.
  prism_test::RealDevice m_dev;
  // The bare file names in the tests resolve against this folder, so it must be current before any
  // load.
  ScopedCurrentDir m_dir{PRISM_TEST_DATA};
};

TEST_F(MeshObjectTest, LoadsSubsetsMaterialsAndTheTexturesTheSearchFinds) {
  CMeshObject mesh("CD3DFile_Mesh");
  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "cube.x"), S_OK);
  ASSERT_NE(mesh.m_pSourceMesh, nullptr);
  EXPECT_EQ(mesh.m_pSourceMesh->GetNumFaces(), 12u);
  // The source mesh lives in system memory, which is why it can survive a device reset.
  EXPECT_TRUE(mesh.m_pSourceMesh->GetOptions() & D3DXMESH_SYSTEMMEM);
  ASSERT_EQ(mesh.m_dwMaterialCount, 4u);
  ASSERT_NE(mesh.m_pMaterialArray, nullptr);
  ASSERT_NE(mesh.m_ppTextureArray, nullptr);

  // Subset i is material i, with the faces the file gives it.
  DWORD ranges = 0;
  // The first call, with a null table, only gives the number of ranges; the second fills a table
  // of that size.
  ASSERT_EQ(mesh.m_pSourceMesh->GetAttributeTable(nullptr, &ranges), S_OK);
  ASSERT_EQ(ranges, 4u);
  std::vector<D3DXATTRIBUTERANGE> table(ranges);
  ASSERT_EQ(mesh.m_pSourceMesh->GetAttributeTable(table.data(), &ranges), S_OK);
  const DWORD expectedFaces[4] = {4, 4, 2, 2};
  for (const D3DXATTRIBUTERANGE& r : table) {
    // Fatal because the id indexes expectedFaces on the next line. The expected counts add up to
    // the 12 faces checked above: 4 + 4 + 2 + 2.
    ASSERT_LT(r.AttribId, 4u);
    EXPECT_EQ(r.FaceCount, expectedFaces[r.AttribId]) << "subset " << r.AttribId;
  }

  const float diffuse[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[i].Diffuse.r, diffuse[i][0]) << i;
    EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[i].Diffuse.g, diffuse[i][1]) << i;
    EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[i].Diffuse.b, diffuse[i][2]) << i;
    EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[i].Power, 20.0f) << i;
  }

  // 0: a plain name in the current folder; 1: a backslash path whose folder
  // does not exist, found by its bare name; 2: a file that is nowhere; 3: no name.
  ASSERT_NE(mesh.m_ppTextureArray[0], nullptr);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(mesh.m_ppTextureArray[0]->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 4u);
  EXPECT_NE(mesh.m_ppTextureArray[1], nullptr);
  EXPECT_EQ(mesh.m_ppTextureArray[2], nullptr);
  EXPECT_EQ(mesh.m_ppTextureArray[3], nullptr);
}

// Materials that name the same file share one texture, each holding a
// reference of its own, so the release loop frees it exactly.
TEST_F(MeshObjectTest, MaterialsNamingOneFileShareOneTextureWithOneReferenceEach) {
  CMeshObject mesh("m");
  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "shared_texture.x"), S_OK);
  ASSERT_EQ(mesh.m_dwMaterialCount, 4u);
  IDirect3DTexture9* shared = mesh.m_ppTextureArray[0];
  ASSERT_NE(shared, nullptr);
  // The empty slot lies between materials that share a texture, so sharing must work across a gap
  // and not just between neighbours.
  EXPECT_EQ(mesh.m_ppTextureArray[1], nullptr);
  EXPECT_EQ(mesh.m_ppTextureArray[2], shared);
  EXPECT_EQ(mesh.m_ppTextureArray[3], shared);
  // Release returns the remaining count, so this pair reads it without changing it: three material
  // references go to 4 and back to 3.
  shared->AddRef();
  EXPECT_EQ(shared->Release(), 3u) << "one reference per material that names the file";
  EXPECT_EQ(mesh.DestroyDeviceObjects(), S_OK);
  // Zero here shows that dropping the three references freed the texture, since a live texture
  // would still hold the device.
  EXPECT_EQ(m_dev.ExtraReferences(), 0u);
}

TEST_F(MeshObjectTest, RestoreMakesADefaultPoolCopyAndReleaseDropsIt) {
  CMeshObject mesh("m");
  // The copy is made from the source mesh, so without a load there is nothing to copy and the call
  // must fail.
  EXPECT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), E_FAIL) << "before any load";
  EXPECT_EQ(mesh.m_pDrawMesh, nullptr);

  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "cube.x"), S_OK);
  EXPECT_EQ(mesh.m_pDrawMesh, nullptr) << "no drawing copy before RestoreVolatileObjects";
  // The second round shows that a release leaves the object ready to be restored again.
  for (int round = 0; round < 2; ++round) {  // as around a reset
    ASSERT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), S_OK);
    ASSERT_NE(mesh.m_pDrawMesh, nullptr);
    EXPECT_NE(mesh.m_pDrawMesh, mesh.m_pSourceMesh);
    EXPECT_EQ(mesh.m_pDrawMesh->GetFVF(), mesh.m_pSourceMesh->GetFVF());
    EXPECT_EQ(mesh.m_pDrawMesh->GetNumFaces(), mesh.m_pSourceMesh->GetNumFaces());
    // With neither the system-memory nor the managed flag set, the copy is in the default pool,
    // which must be released before a device reset.
    EXPECT_EQ(mesh.m_pDrawMesh->GetOptions() & (D3DXMESH_SYSTEMMEM | D3DXMESH_MANAGED), 0u);
    EXPECT_EQ(mesh.ReleaseVolatileObjects(), S_OK);
    EXPECT_EQ(mesh.m_pDrawMesh, nullptr);
    EXPECT_NE(mesh.m_pSourceMesh, nullptr) << "the source survives a reset";
  }
}

TEST_F(MeshObjectTest, UnreadableTextureLeavesNullAndTheLoadSucceeds) {
  CMeshObject mesh("m");
  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "broken_texture_cube.x"), S_OK);
  ASSERT_EQ(mesh.m_dwMaterialCount, 1u);
  ASSERT_NE(mesh.m_ppTextureArray, nullptr);
  EXPECT_EQ(mesh.m_ppTextureArray[0], nullptr);
}

// A mesh without a material list is drawn with one default material:
// mid-grey, no texture.
TEST_F(MeshObjectTest, FileWithoutMaterialsGetsOneGreyUntexturedMaterial) {
  CMeshObject mesh("m");
  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "plain_cube.x"), S_OK);
  ASSERT_NE(mesh.m_pSourceMesh, nullptr);
  ASSERT_EQ(mesh.m_dwMaterialCount, 1u);
  ASSERT_NE(mesh.m_pMaterialArray, nullptr);
  ASSERT_NE(mesh.m_ppTextureArray, nullptr);
  EXPECT_EQ(mesh.m_ppTextureArray[0], nullptr);
  EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[0].Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[0].Diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[0].Diffuse.b, 0.5f);
  EXPECT_FLOAT_EQ(mesh.m_pMaterialArray[0].Diffuse.a, 1.0f);
  // The default material must not get in the way of making the drawing copy.
  EXPECT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), S_OK);
}

TEST_F(MeshObjectTest, FailedLoadsLeaveNothing) {
  struct Case {
    const char* file;
    // S_OK serves as a marker here, not as an expected result: every case must fail, and only a
    // case with another value also has its exact code compared.
    HRESULT expected;  // S_OK: any failure
  } cases[] = {
      {"no_such_mesh.x", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"malformed.x", S_OK},
      {"checker.bmp", S_OK},
  };
  for (const Case& c : cases) {
    CMeshObject mesh("m");
    HRESULT hr = mesh.LoadFromFile(m_dev.device(), c.file);
    EXPECT_TRUE(FAILED(hr)) << c.file;
    if (c.expected != S_OK) {
      EXPECT_EQ(hr, c.expected) << c.file;
    }
    ExpectEmpty(mesh);
    EXPECT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), E_FAIL) << c.file;
  }
  // Checked after the loop, when the mesh of each case has been destroyed, so any remaining
  // reference was leaked by a failed load.
  EXPECT_EQ(m_dev.ExtraReferences(), 0u) << "a failed load holds the device";
}

TEST_F(MeshObjectTest, DestroyReleasesEverythingAndIsSafeToRepeat) {
  CMeshObject mesh("m");
  EXPECT_EQ(mesh.DestroyDeviceObjects(), S_OK) << "on an empty object";
  ExpectEmpty(mesh);

  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "cube.x"), S_OK);
  ASSERT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), S_OK);
  // Shows that the counter does see held references, without which the zero after
  // DestroyDeviceObjects would prove nothing.
  EXPECT_GT(m_dev.ExtraReferences(), 0u) << "meshes and textures hold the device";
  EXPECT_EQ(mesh.DestroyDeviceObjects(), S_OK);
  ExpectEmpty(mesh);
  EXPECT_EQ(m_dev.ExtraReferences(), 0u) << "something is still held after DestroyDeviceObjects";
  EXPECT_EQ(mesh.DestroyDeviceObjects(), S_OK);
  ExpectEmpty(mesh);

  // Loaded again for a new device, as after a device change.
  ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "cube.x"), S_OK);
  // The mesh is left loaded on purpose of the reload check; its destructor releases it before the
  // fixture's device goes.
  EXPECT_EQ(mesh.m_dwMaterialCount, 4u);
}

TEST_F(MeshObjectTest, DestructorReleasesWhatIsLeft) {
  {
    // The inner scope ends the mesh's life before the count is read, so only the destructor can
    // have released its objects.
    CMeshObject mesh("m");
    ASSERT_EQ(mesh.LoadFromFile(m_dev.device(), "cube.x"), S_OK);
    ASSERT_EQ(mesh.RestoreVolatileObjects(m_dev.device()), S_OK);
  }
  EXPECT_EQ(m_dev.ExtraReferences(), 0u);
}

// The 600-character name must be cut to its first 511 characters and still be terminated, since
// strlen is used on it. A null name must give an empty string.
TEST(MeshObjectName, KeepsAtMost511Characters) {
  // Must outlive the cases, which keep only a pointer to its characters.
  const std::string longName(600, 'n');
  struct Case {
    const char* name;
    size_t expectedLength;
  } cases[] = {{"CD3DFile_Mesh", 13}, {longName.c_str(), 511}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    CMeshObject mesh(c.name);
    EXPECT_EQ(std::strlen(mesh.m_szName), c.expectedLength);
    if (c.name) {
      EXPECT_EQ(std::string(mesh.m_szName), std::string(c.name).substr(0, 511));
    }
    EXPECT_EQ(mesh.m_pSourceMesh, nullptr);
    EXPECT_EQ(mesh.m_dwMaterialCount, 0u);
  }
}

// The committed ewer: two materials, the glaze textured, a modest triangle
// count, inside the camera's view, and faces turned outwards (clockwise seen
// from outside gives a positive enclosed volume).
TEST(EwerMedia, LoadsAsAClosedOutwardFacingTexturedMesh) {
  prism_test::RealDevice dev;
  ASSERT_NE(dev.device(), nullptr);
  ScopedCurrentDir dir(PRISM_SOURCE_ROOT "/media");
  CMeshObject mesh("CD3DFile_Mesh");
  ASSERT_EQ(mesh.LoadFromFile(dev.device(), "ewer.x"), S_OK);
  ASSERT_EQ(mesh.m_dwMaterialCount, 2u);
  EXPECT_NE(mesh.m_ppTextureArray[0], nullptr) << "the glaze names ewer_glaze.png";
  EXPECT_EQ(mesh.m_ppTextureArray[1], nullptr) << "the gilt is untextured";

  ID3DXMesh* m = mesh.m_pSourceMesh;
  const DWORD faces = m->GetNumFaces();
  EXPECT_GT(faces, 5000u);
  EXPECT_LT(faces, 20000u);
  // The mask ignores other format bits; position, normal and texture bits must all be present.
  EXPECT_EQ(m->GetFVF() & (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));

  // The stride comes from the mesh, so the walk does not depend on the exact vertex layout. The
  // position is the first element of an FVF vertex, so it is read at offset 0.
  const DWORD stride = m->GetNumBytesPerVertex();
  // Indices are 32 bits wide only when the mesh has this option and 16 bits otherwise; reading
  // with the wrong width would give wrong vertices.
  const bool wide = (m->GetOptions() & D3DXMESH_32BIT) != 0;
  void* pv = nullptr;
  void* pi = nullptr;
  // Both pointers are valid only until the unlock calls below. The loops between contain no fatal
  // assertion, so the unlocks are always reached once both locks succeed.
  ASSERT_EQ(m->LockVertexBuffer(D3DLOCK_READONLY, &pv), S_OK);
  ASSERT_EQ(m->LockIndexBuffer(D3DLOCK_READONLY, &pi), S_OK);
  auto pos = [&](DWORD index) { return reinterpret_cast<const float*>(static_cast<const BYTE*>(pv) + index * stride); };
  auto idx = [&](DWORD k) { return wide ? static_cast<const DWORD*>(pi)[k] : static_cast<const WORD*>(pi)[k]; };

  double volume = 0;
  float maxRadius = 0;
  for (DWORD f = 0; f < faces; ++f) {
    const float* a = pos(idx(3 * f));
    const float* b = pos(idx(3 * f + 1));
    const float* c = pos(idx(3 * f + 2));
    // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
    double cx = (b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]);
    double cy = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
    double cz = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    // Adds the signed volume of the tetrahedron from the origin to the face. For a = (1,0,0), b =
    // (0,1,0), c = (0,0,1) the cross product is (1,1,1), giving 1/6; swapping b and c gives -1/6.
    // Over a closed mesh the sum is the enclosed volume, positive when faces point outwards.
    volume += (a[0] * cx + a[1] * cy + a[2] * cz) / 6.0;
  }
  // Finds the vertex farthest from the origin, so the limit below bounds the mesh in every
  // direction.
  for (DWORD v = 0; v < m->GetNumVertices(); ++v) {
    const float* p = pos(v);
    maxRadius = std::max(maxRadius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
  }
  m->UnlockIndexBuffer();
  m->UnlockVertexBuffer();
  EXPECT_GT(volume, 0.3) << "faces turned inwards?";
  EXPECT_LT(maxRadius, 1.2f) << "the ewer must fit the camera's view";
}

}  // namespace
