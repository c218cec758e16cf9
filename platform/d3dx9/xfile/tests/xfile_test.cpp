// X files read into one mesh: the four encodings of one cube agree, the data
// is the file's own (positions, winding, normals, texture coordinates,
// colours, shared vertices), materials come in file order, bad files fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "fvf_layout.h"
#include "xfile_reader.h"
#include "support/fixture_files.h"

namespace {

using prism::d3dx9::FvfLayout;
using prism::d3dx9::LayoutOf;
using prism::d3dx9::MeshData;
using prism::d3dx9::ReadXFile;
using prism::d3dx9::XFileContents;

using Vec3 = std::array<float, 3>;

// The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value. A failed read is therefore recorded and the calling test goes on with whatever contents
// holds.
XFileContents Load(const std::string& name) {
  std::vector<unsigned char> bytes = ReadFixture(name);
  XFileContents contents;
  EXPECT_EQ(ReadXFile(bytes.data(), bytes.size(), &contents), S_OK) << name;
  return contents;
}

// The offset counts bytes from the start of the vertex: 0 for the position, or a field of LayoutOf
// for the rest. Copying the 12 bytes of three floats avoids reading floats through a byte pointer.
Vec3 Floats3(const MeshData& mesh, DWORD vertex, int offset) {
  Vec3 v;
  std::memcpy(v.data(), mesh.Vertex(vertex) + offset, 12);
  return v;
}

// The triangles as corner positions rounded to a grid, rotated so the
// smallest corner leads: equal sets mean equal geometry and winding.
std::multiset<std::array<long, 9>> Triangles(const MeshData& mesh) {
  // A multiset keeps repeats, so a triangle that is lost or stored twice makes the sets differ,
  // while the order of the faces does not matter.
  std::multiset<std::array<long, 9>> out;
  for (DWORD f = 0; f < mesh.NumFaces(); ++f) {
    std::array<std::array<long, 3>, 3> corners;
    for (int c = 0; c < 3; ++c) {
      Vec3 p = Floats3(mesh, mesh.indices[f * 3 + c], 0);
      // Thousandths as whole numbers, so 0.5 becomes 500 and float noise cannot upset the exact
      // comparison of the sets.
      for (int k = 0; k < 3; ++k) corners[c][k] = std::lround(p[k] * 1000.0f);
    }
    // Turning the triangle keeps its cyclic order: (b, c, a) and (a, b, c) give one key, but the
    // reversed (a, c, b) gives another, which is how a flipped winding shows.
    int lead = (int)(std::min_element(corners.begin(), corners.end()) - corners.begin());
    std::array<long, 9> t;
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) t[c * 3 + k] = corners[(lead + c) % 3][k];
    out.insert(t);
  }
  return out;
}

// A corner's place in this table is its number in kCubeQuads, and also the i from which its
// expected texture coordinate is worked out.
const Vec3 kCubeCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const int kCubeQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
const Vec3 kCubeOffset = {0.5f, 0.0f, 2.0f};  // the frame's translation

// The plain text file is the reference for the other three. Counts, indices and attributes must
// match exactly; only the vertex values get a tolerance.
TEST(XFileReader, CubeEncodingsLoadToTheSameMesh) {
  XFileContents text = Load("cube_text.x");
  for (const char* name : {"cube_binary.x", "cube_tzip.x", "cube_bzip.x"}) {
    SCOPED_TRACE(name);
    XFileContents other = Load(name);
    ASSERT_EQ(other.mesh.fvf, text.mesh.fvf);
    // This and the FVF check must stop the test on failure, because the loop below walks both
    // buffers by the size of the text file's one.
    ASSERT_EQ(other.mesh.NumVertices(), text.mesh.NumVertices());
    ASSERT_EQ(other.mesh.indices, text.mesh.indices);
    ASSERT_EQ(other.mesh.attributes, text.mesh.attributes);
    // The text file rounds 1/sqrt(3) to six digits; the binary one does not.
    const float* a = reinterpret_cast<const float*>(text.mesh.vertices.data());
    const float* b = reinterpret_cast<const float*>(other.mesh.vertices.data());
    // Every component of this cube's vertices is a float: position, normal and one texture
    // coordinate make 32 bytes, so 8 vertices give 64 values. A packed colour in the format could
    // not be compared this way.
    for (size_t i = 0; i < text.mesh.vertices.size() / 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
    ASSERT_EQ(other.materials.size(), 1u);
    // Names come as written: the text files double their backslashes.
    const bool textual = std::string(name) == "cube_tzip.x";
    EXPECT_EQ(other.materials[0].textureFilename.value_or(""), textual ? "maps\\\\cube.bmp" : "maps\\cube.bmp");
  }
}

// Objects the reader does not use are checked for balance and skipped:
// braces and separators inside their strings, references in frames and
// meshes, headers and comments change nothing.
TEST(XFileReader, UnreadTemplatesAndReferencesLeaveTheMeshAsItIs) {
  const std::vector<unsigned char> bytes = ReadFixture("cube_text.x");
  std::string cube(bytes.begin(), bytes.end());
  // Inserts after the first place where the anchor text occurs. The ASSERT leaves only the lambda,
  // so a missing anchor fails the test but the later steps still run.
  auto insertAfter = [&](const std::string& at, const std::string& what) {
    const size_t p = cube.find(at);
    ASSERT_NE(p, std::string::npos) << at;
    cube.insert(p + at.size(), what);
  };
  // The comment and the string both hold unbalanced braces. A reader that counted them would close
  // Note too early or lose its place before the frame.
  insertAfter("xof 0303txt 0032\n", "Header { 1; 0; 1; }\n# a comment } {\nNote { \"} { ; ,\"; 7; }\n");
  // The string looks like the start of a mesh, and Inner nests a level deeper, so skipping Comment
  // needs a count of open braces and not just the next closing one.
  insertAfter("Frame Root {\n", "  { Elsewhere }\n  Comment { \"Mesh { 9; }\"; Inner { 1, 2; } }\n");
  // The duplication list maps each of the 8 vertices to itself, and the reference names the very
  // mesh it stands in. Neither may add or merge vertices.
  insertAfter("4; 0, 1, 5, 4;;\n", "    VertexDuplicationIndices { 8; 8; 0, 1, 2, 3, 4, 5, 6, 7; }\n    { Cube }\n");
  XFileContents plain = Load("cube_text.x");
  XFileContents extra;
  ASSERT_EQ(ReadXFile(cube.data(), cube.size(), &extra), S_OK);
  // Both sides come from the same text numbers, so the bytes must be equal and no tolerance is
  // needed.
  EXPECT_EQ(extra.mesh.vertices, plain.mesh.vertices);
  EXPECT_EQ(extra.mesh.indices, plain.mesh.indices);
  EXPECT_EQ(extra.mesh.attributes, plain.mesh.attributes);
  ASSERT_EQ(extra.materials.size(), 1u);
  EXPECT_EQ(extra.materials[0].textureFilename, plain.materials[0].textureFilename);
}

TEST(XFileReader, CubeKeepsTheFilesVerticesWindingAndAttributes) {
  XFileContents cube = Load("cube_text.x");
  const MeshData& mesh = cube.mesh;
  EXPECT_EQ(mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  EXPECT_EQ(mesh.NumVertices(), 8u) << "shared corners stay shared";
  ASSERT_EQ(mesh.NumFaces(), 12u) << "six quads, two triangles each";

  // The expected mesh holds positions only. That is enough for Triangles, which reads nothing but
  // the position at offset 0, so the two meshes may differ in stride and vertex format.
  MeshData expected;
  expected.fvf = D3DFVF_XYZ;
  expected.stride = 12;
  for (const Vec3& c : kCubeCorners) {
    // The loaded mesh must have the frame's translation already applied: corner 0 at (-1, -1, -1)
    // is expected at (-0.5, -1, 1).
    Vec3 p = {c[0] + kCubeOffset[0], c[1] + kCubeOffset[1], c[2] + kCubeOffset[2]};
    expected.vertices.insert(expected.vertices.end(), reinterpret_cast<BYTE*>(p.data()),
                             reinterpret_cast<BYTE*>(p.data()) + 12);
  }
  // Each quad is split as a fan from its first corner: {0, 3, 2, 1} gives (0, 3, 2) and (0, 2, 1).
  // Cutting along the other diagonal would give different triangles and fail. Attributes go in one
  // per triangle, so two per quad.
  for (const auto& q : kCubeQuads) {
    expected.indices.insert(expected.indices.end(), {(DWORD)q[0], (DWORD)q[1], (DWORD)q[2]});
    expected.indices.insert(expected.indices.end(), {(DWORD)q[0], (DWORD)q[2], (DWORD)q[3]});
    expected.attributes.insert(expected.attributes.end(), {0, 0});
  }
  EXPECT_EQ(Triangles(mesh), Triangles(expected));

  // Each corner keeps its own normal and texture coordinate: the file gives
  // corner i the normal along its direction and (0.125 i, 1 - 0.1 i).
  const FvfLayout layout = LayoutOf(mesh.fvf);
  // Each vertex is matched to its corner by position, so the test does not depend on the order in
  // which the reader stores vertices.
  for (DWORD v = 0; v < mesh.NumVertices(); ++v) {
    Vec3 p = Floats3(mesh, v, 0);
    int corner = -1;
    for (int i = 0; i < 8; ++i)
      if (std::fabs(p[0] - kCubeOffset[0] - kCubeCorners[i][0]) < 1e-6f &&
          std::fabs(p[1] - kCubeCorners[i][1]) < 1e-6f && std::fabs(p[2] - kCubeOffset[2] - kCubeCorners[i][2]) < 1e-6f)
        corner = i;
    // Without a match corner is still -1, and the lookups below would read before the start of
    // kCubeCorners.
    ASSERT_GE(corner, 0);
    Vec3 n = Floats3(mesh, v, layout.normal);
    // 0.57735 is 1/sqrt(3), the length of each component of a unit vector along a cube diagonal.
    // The frame's translation moves positions but must leave normals alone.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], kCubeCorners[corner][k] * 0.57735f, 1e-5f);
    float uv[2];
    std::memcpy(uv, mesh.Vertex(v) + layout.tex[0], 8);
    // Corner 3, for example, must carry (0.375, 0.7).
    EXPECT_NEAR(uv[0], 0.125f * corner, 1e-6f);
    EXPECT_NEAR(uv[1], 1.0f - 0.1f * corner, 1e-6f);
  }
  for (DWORD a : mesh.attributes) EXPECT_EQ(a, 0u);
}

TEST(XFileReader, CubeMaterialIsTheFilesWithoutAmbient) {
  XFileContents cube = Load("cube_text.x");
  ASSERT_EQ(cube.materials.size(), 1u);
  const D3DMATERIAL9& m = cube.materials[0].material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.8f);
  EXPECT_FLOAT_EQ(m.Diffuse.g, 0.6f);
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0.4f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m.Power, 12.5f);
  EXPECT_FLOAT_EQ(m.Specular.r, 0.3f);
  EXPECT_FLOAT_EQ(m.Emissive.g, 0.1f);
  // An X file material has no ambient colour, so the field must come out as zero and not as a copy
  // of the diffuse colour.
  EXPECT_EQ(m.Ambient.r, 0.0f);
  EXPECT_EQ(m.Ambient.a, 0.0f);
  ASSERT_TRUE(cube.materials[0].textureFilename.has_value());
  EXPECT_EQ(*cube.materials[0].textureFilename, "maps\\\\cube.bmp");
}

// A material list may name a material defined at the top of the file.
TEST(XFileReader, MaterialReferencedByNameIsTheGlobalOne) {
  const std::vector<unsigned char> bytes = ReadFixture("three_materials.x");
  std::string file(bytes.begin(), bytes.end());
  const size_t first = file.find("    Material {");
  // The search starts one character past the first material, so it finds the second. The text
  // between the two is the whole first material with its indentation.
  const size_t end = file.find("    Material {", first + 1);
  ASSERT_NE(end, std::string::npos);
  std::string red = file.substr(first, end - first);
  // The replacement comes before the insertion at the top, because inserting earlier text would
  // shift everything and make the offset in first stale.
  file.replace(first, red.size(), "    { Red }\n");
  red.replace(red.find("Material {"), 10, "Material Red {");
  // The definition goes right after the header line, so it stands outside every frame and before
  // the list that refers to it.
  file.insert(file.find("\n") + 1, red);
  XFileContents contents;
  ASSERT_EQ(ReadXFile(file.data(), file.size(), &contents), S_OK);
  XFileContents inline_ = Load("three_materials.x");
  ASSERT_EQ(contents.materials.size(), 3u);
  EXPECT_EQ(contents.materials[0].textureFilename.value_or("<none>"), "textures\\\\red.bmp");
  EXPECT_FLOAT_EQ(contents.materials[0].material.Power, 5.0f);
  // The reference must take the same slot in the list as the material it replaces, or the faces'
  // material numbers would point elsewhere.
  EXPECT_EQ(contents.mesh.attributes, inline_.mesh.attributes);
}

TEST(XFileReader, ThreeMaterialsInFileOrderWithTheirFaces) {
  XFileContents strip = Load("three_materials.x");
  ASSERT_EQ(strip.materials.size(), 3u);
  EXPECT_EQ(strip.materials[0].textureFilename.value_or("<none>"), "textures\\\\red.bmp");
  // A material without a texture has no file name at all, which is not the same as an empty one.
  EXPECT_FALSE(strip.materials[1].textureFilename.has_value());
  EXPECT_EQ(strip.materials[2].textureFilename.value_or("<none>"), "blue.png");
  EXPECT_FLOAT_EQ(strip.materials[0].material.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(strip.materials[1].material.Diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(strip.materials[2].material.Power, 40.0f);

  // File faces (0,2,1) (0,3,2) (1,2,5) (1,5,4) use materials 2, 0, 1, 0.
  const MeshData& mesh = strip.mesh;
  ASSERT_EQ(mesh.NumFaces(), 4u);
  EXPECT_EQ(mesh.NumVertices(), 6u);
  const float xs[6] = {0, 1, 1, 0, 2, 2}, ys[6] = {0, 0, 1, 1, 0, 1};
  // Gives the file's number of a loaded vertex, or -1 if it is none of the six. Comparing floats
  // exactly works here because small whole numbers have exact float values.
  auto fileIndex = [&](DWORD v) {
    Vec3 p = Floats3(mesh, v, 0);
    for (int i = 0; i < 6; ++i)
      if (p[0] == xs[i] && p[1] == ys[i] && p[2] == 0.0f) return i;
    return -1;
  };
  const int faces[4][3] = {{0, 2, 1}, {0, 3, 2}, {1, 2, 5}, {1, 5, 4}};
  const DWORD attributes[4] = {2, 0, 1, 0};
  int matched = 0;
  // Loaded faces may come in any order, so each is looked up among the file's faces and its
  // attribute is checked against the face it matched. The corners are compared from the first one
  // on, so a rotated triangle counts as no match.
  for (DWORD f = 0; f < 4; ++f) {
    int got[3] = {fileIndex(mesh.indices[f * 3]), fileIndex(mesh.indices[f * 3 + 1]), fileIndex(mesh.indices[f * 3 + 2])};
    for (int g = 0; g < 4; ++g) {
      if (std::equal(got, got + 3, faces[g])) {
        EXPECT_EQ(mesh.attributes[f], attributes[g]) << "file face " << g;
        ++matched;
      }
    }
  }
  EXPECT_EQ(matched, 4) << "every face keeps its corners in the file's order";

  // Vertex colours as ARGB: vertex i is (i/5, 1 - i/5, 0.5, 1).
  ASSERT_TRUE(mesh.fvf & D3DFVF_DIFFUSE);
  const FvfLayout layout = LayoutOf(mesh.fvf);
  for (DWORD v = 0; v < mesh.NumVertices(); ++v) {
    // The expected colour follows the file's vertex number, not the place in the loaded buffer.
    int i = fileIndex(v);
    DWORD color;
    std::memcpy(&color, mesh.Vertex(v) + layout.diffuse, 4);
    // For i = 2 red is 0.4 * 255 = 102 and green is 0.6 * 255 = 153. Blue is 127.5, which rounds
    // up to 128, so the colour is 0xFF669980.
    const DWORD r = (DWORD)std::lround(i / 5.0 * 255), g = (DWORD)std::lround((1 - i / 5.0) * 255);
    EXPECT_EQ(color, 0xFF000000u | (r << 16) | (g << 8) | 128u) << "vertex " << i;
  }
}

TEST(XFileReader, BadFilesFailWithInvalidData) {
  const std::string cube(reinterpret_cast<const char*>(ReadFixture("cube_text.x").data()),
                         ReadFixture("cube_text.x").size());
  const std::vector<unsigned char> zip = ReadFixture("cube_tzip.x");
  const std::vector<unsigned char> bin = ReadFixture("cube_binary.x");
  auto replace = [&](std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<unsigned char> stripBytes = ReadFixture("three_materials.x");
  std::string strip(stripBytes.begin(), stripBytes.end());
  // The list names three materials; an unknown object stands in for one.
  const size_t second = strip.find("Material {", strip.find("Material {") + 1);
  std::string missingMaterial = strip;
  missingMaterial.replace(second, 8, "Unknown ");
  std::string zipCorrupt(zip.begin(), zip.end());
  for (size_t i = 30; i < zipCorrupt.size(); i += 7) zipCorrupt[i] = (char)(zipCorrupt[i] ^ 0x5A);
  // A triangle with FVFData NORMAL | TEX1 (5 DWORDs per vertex, 15 in all).
  auto fvfData = [](const std::string& fvf, const std::string& words, const std::string& data) {
    return "xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;\nFVFData { " + fvf +
           "; " + words + "; " + data + ";; } }\n";
  };
  const std::string fifteen = "0,0,1,0,0, 0,0,1,0,0, 0,0,1,0,0";
  const Case cases[] = {
      {"FVFData with more DWORDs stated than it holds", fvfData("272", "16", fifteen)},
      {"FVFData with fewer DWORDs stated than it holds", fvfData("272", "14", fifteen)},
      {"FVFData with a huge DWORD count", fvfData("272", "4294967295", fifteen)},
      {"FVFData whose count holds but is not the vertex count times the stride",
       fvfData("272", "12", "0,0,1,0,0, 0,0,1,0,0, 0,0")},
      {"FVFData naming a position, its count matching neither the data after the position nor all of it",
       fvfData("274", "12", "0,0,1,0, 0,0,1,0, 0,0,1,0")},
      {"FVFData whose code has bits outside the FVF", fvfData("273", "15", fifteen)},
      {"FVFData with more than eight texture coordinate sets", fvfData("3856", "15", fifteen)},
      {"empty", ""},
      {"not an X file", "hello world, this is not a mesh"},
      {"header only", "xof 0303txt 0032"},
      {"truncated text", cube.substr(0, cube.size() / 2)},
      {"face index past the vertices", replace(cube, "4; 0, 1, 5, 4;;", "4; 0, 1, 5, 9;;")},
      {"face index equal to the vertex count", replace(cube, "4; 0, 1, 5, 4;;", "4; 0, 1, 5, 8;;")},
      {"fewer materials than the list names", missingMaterial},
      {"material index past the list", replace(strip, "2, 0, 1, 0;;", "2, 0, 3, 0;;")},
      // A tokeniser that took ")Material" as one unknown word would lose the material.
      {"a bracket glued to a material", replace(strip, "Material {", ")Material {")},
      {"numbers after the material's colours", replace(strip, "Material {", "Material { 1; 2;")},
      {"a number among the frame's children", replace(cube, "Mesh Cube {", "5; Mesh Cube {")},
      {"a reference without a name in a material list", replace(strip, "Material {", "{ } Material {")},
      {"an infinite coordinate", replace(cube, "-1; -1; -1;,", "-1; -1e39; -1;,")},
      {"a frame that moves the mesh to infinity",
       replace(replace(cube, "1, 0, 0, 0,\n", "3e38, 0, 0, 0,\n"), "0.5, 0, 2, 1;;", "3e38, 0, 2, 1;;")},
      {"nested frames that scale the mesh to infinity",
       replace(replace(cube, "1, 0, 0, 0,\n", "1e30, 0, 0, 0,\n"), "  Mesh Cube {",
               "  Frame Inner { FrameTransformMatrix { 1e30,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n  Mesh Cube {") + "}\n"},
      {"normals for fewer faces", replace(cube, "      6;\n      4; 0, 3, 2, 1;,", "      5;\n      4; 0, 3, 2, 1;,")},
      {"truncated binary", std::string(bin.begin(), bin.begin() + (long)bin.size() / 2)},
      {"corrupt compressed data", zipCorrupt},
      {"truncated compressed data", std::string(zip.begin(), zip.begin() + 40)},
  };
  for (const Case& c : cases) {
    XFileContents out;
    out.materials.resize(5);
    EXPECT_EQ(ReadXFile(c.bytes.data(), c.bytes.size(), &out), D3DXERR_INVALIDDATA) << c.what;
    EXPECT_EQ(out.materials.size(), 5u) << c.what << ": output untouched";
  }
}

}  // namespace
