// Every X file of the shared folder of files written by other tools loads
// with the triangles, vertices and materials the file holds. The figures
// were worked out once from the files by a separate generic reader (an
// object tree, then meshes, fans, normal splits and material lists). Beside
// them, fixtures of our own of what such writers put in a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fvf_layout.h"
#include "xfile_reader.h"

namespace {

using prism::d3dx9::LayoutOf;
using prism::d3dx9::ReadXFile;
using prism::d3dx9::XFileContents;

struct RealFile {
  const char* name;
  DWORD triangles;
  DWORD vertices;  // the file's vertices plus one copy per further normal
  size_t materials;
  const char* firstTexture;  // of the first material that names one; "" for none
};

// Texture names are as written: text files double their backslashes.
const RealFile kRealFiles[] = {
    {"aw_alienworld_altar.X", 134, 371, 1, "../textures/alienworld_altar.png"},
    {"aw_bot.X", 516, 817, 2, "../textures/bot_body.png"},
    {"aw_dummymodel.x", 36, 88, 1, "../textures/dummytexture.png"},
    {"b3d_CASTLE1.X", 1506, 3640, 20, "CASTLEST.JPG"},
    {"b3d_Canyon.x", 4030, 12090, 4, "Textures\\\\Rock.bmp"},
    {"b3d_Head.x", 2418, 1343, 1, "Face.tga"},
    {"b3d_interior.X", 1878, 5238, 8, "ladders.BMP"},
    {"b3d_mak_running.x", 1554, 4329, 38, "DKSHINE.JPG"},
    {"b3d_mariorun.x", 1118, 1092, 20, "suspenders.bmp"},
    {"b3d_pistol.x", 287, 200, 3, "gun.png"},
    {"b3d_ship.x", 228, 271, 4, ""},
    {"b3d_supplies.x", 12, 24, 2, "supplies_0.bmp"},
    {"b3d_totem.x", 184, 290, 13, "totem_0.bmp"},
    {"irr_dwarf.x", 1896, 1479, 2, "axe.jpg"},
    {"irr_earth.x", 4512, 2307, 1, "earth.jpg"},
    {"rcd_bird.x", 14, 29, 3, "bird.bmp"},
    {"rcd_trainer_fixed.x", 434, 362, 1,
     "..\\\\..\\\\..\\\\Projects\\\\SVN\\\\source\\\\RCSim\\\\Meshes\\\\Repository\\\\trainer.png"},
};

std::vector<unsigned char> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CI must have the folder; a clone of the project on its own may not.
bool FolderRequired() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

void ExpectLoads(const std::filesystem::path& path, const RealFile& file, XFileContents* contents) {
  const std::vector<unsigned char> bytes = ReadWhole(path);
  ASSERT_FALSE(bytes.empty()) << "cannot read " << path;
  ASSERT_EQ(ReadXFile(bytes.data(), bytes.size(), contents), S_OK);
  EXPECT_EQ(contents->mesh.NumFaces(), file.triangles);
  EXPECT_EQ(contents->mesh.NumVertices(), file.vertices);
  EXPECT_EQ(contents->materials.size(), file.materials);
  std::string first;
  for (const auto& m : contents->materials)
    if (m.textureFilename) {
      first = *m.textureFilename;
      break;
    }
  EXPECT_EQ(first, file.firstTexture);
  for (DWORD a : contents->mesh.attributes) ASSERT_LT(a, contents->materials.size());
}

TEST(XFileRealFiles, EveryFileLoadsWithItsTrianglesVerticesAndMaterials) {
  const std::filesystem::path folder = PRISM_XFILES_DIR;
  if (!std::filesystem::is_directory(folder)) {
    const std::string why = "the folder of real X files is missing: " + folder.string() +
                            " (configure with -DPRISM_XFILES_DIR=<folder> where it lives elsewhere)";
    if (FolderRequired()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  std::set<std::string> listed;
  for (const RealFile& file : kRealFiles) {
    SCOPED_TRACE(file.name);
    listed.insert(file.name);
    XFileContents contents;
    ExpectLoads(folder / file.name, file, &contents);
  }
  // A file added to the folder needs its figures here.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".x" || ext == ".X") {
      EXPECT_TRUE(listed.count(name)) << name << " has no row in the table";
    }
  }
}

// Writers put in FVFData the components that follow the position in the FVF
// layout, the position left to the mesh: here code 0x102 (XYZ | TEX1), two
// DWORDs per vertex, on an n x n grid whose vertex (x, y) has u = x / n and
// v = y / n.
TEST(XFileRealFiles, FvfDataOfTextureCoordinatesAloneGivesThemToTheGrid) {
  struct Grid {
    RealFile file;
    int n;
  };
  const Grid grids[] = {
      {{"fvfdata_text.x", 8, 9, 1, "grid.png"}, 2},
      {{"fvfdata_binary.x", 2 * 49 * 49, 50 * 50, 1, "grid.png"}, 49},
  };
  for (const Grid& grid : grids) {
    SCOPED_TRACE(grid.file.name);
    XFileContents contents;
    ExpectLoads(std::filesystem::path(PRISM_TEST_DATA) / grid.file.name, grid.file, &contents);
    const auto layout = LayoutOf(contents.mesh.fvf);
    ASSERT_EQ(contents.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_TEX1));
    for (DWORD v = 0; v < contents.mesh.NumVertices(); ++v) {
      float position[3], uv[2];
      std::memcpy(position, contents.mesh.Vertex(v), sizeof position);
      std::memcpy(uv, contents.mesh.Vertex(v) + layout.tex[0], sizeof uv);
      ASSERT_EQ(position[0], (float)(v % (grid.n + 1))) << v;
      ASSERT_EQ(position[1], (float)(v / (grid.n + 1))) << v;
      ASSERT_FLOAT_EQ(uv[0], position[0] / grid.n) << v;
      ASSERT_FLOAT_EQ(uv[1], position[1] / grid.n) << v;
    }
  }
}

}  // namespace
