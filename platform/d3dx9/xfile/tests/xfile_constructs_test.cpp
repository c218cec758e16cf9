// Each construct exporters write, in a few lines of text: templates, headers,
// comments and line ends, frames and their transforms, material lists and
// references, vertex order and normal splits, polygons, skipped objects,
// lenient separators; and the same mesh compressed and in binary, written by
// the test's own writers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fvf_layout.h"
#include "xfile_reader.h"
#include "support/xfile_mszip_writer.h"
#include "xfile_binary_writer.h"

namespace {

using prism::d3dx9::LayoutOf;
using prism::d3dx9::MeshData;
using prism::d3dx9::ReadXFile;
using prism::d3dx9::XFileContents;
using Vec3 = std::array<float, 3>;

// Checks ReadXFile against small X files written out by hand. Constructs lists texts with the
// counts, materials and attributes they must give, and ExpectConstruct reads one and compares; the
// first test does this for each text both plain and compressed. The later tests assemble binary
// files token by token, compare one with an equivalent text, and feed in files whose header or
// stated size does not fit their contents. Position and Normal copy raw vertex bytes out so the
// checks can compare whole vectors.
Vec3 Position(const MeshData& mesh, DWORD v) {
  Vec3 p;
  std::memcpy(p.data(), mesh.Vertex(v), 12);
  return p;
}

Vec3 Normal(const MeshData& mesh, DWORD v) {
  Vec3 n;
  // The offset depends on the vertex format, so the checks that call this first assert that the
  // format contains a normal.
  std::memcpy(n.data(), mesh.Vertex(v) + LayoutOf(mesh.fvf).normal, 12);
  return n;
}

// The triangle of the FVFData constructs: its own positions and texture
// coordinates, the normals and colours of the FVFData.
void ExpectColouredTriangle(const XFileContents& c) {
  ASSERT_EQ(c.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  const auto layout = LayoutOf(c.mesh.fvf);
  EXPECT_EQ(Position(c.mesh, 1), (Vec3{1, 0, 0}));
  EXPECT_EQ(Normal(c.mesh, 1), (Vec3{0, 0, 1}));
  DWORD colors[3];
  for (DWORD v = 0; v < 3; ++v) std::memcpy(&colors[v], c.mesh.Vertex(v) + layout.diffuse, 4);
  EXPECT_EQ(colors[0], 0xFF00FF00u);
  EXPECT_EQ(colors[1], 0xFFFF0000u);
  EXPECT_EQ(colors[2], 0xFF0000FFu);
  float uv[2];
  std::memcpy(uv, c.mesh.Vertex(1) + layout.tex[0], 8);
  EXPECT_EQ(uv[1], 0.75f) << "MeshTextureCoords, not FVFData";
}

// Material lines: diffuse RGBA; power; specular; emissive.
const std::string kRed = "Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
// A diffuse red of 0 tells Blue apart from Red, with 1, and from the grey default material, with
// 0.5, by the one component the table compares.
const std::string kBlue = "Material Blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
// Three vertices, then one face of three corners. The surrounding braces are left out so that a
// case can append nested objects inside the same mesh.
const std::string kTriangle = "3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;";

// One file text and what reading it must give. A `diffuseRed` of just 0.5 stands for the default
// material of a mesh that has no material list.
struct Construct {
  const char* what;
  std::string file;
  // Counted after polygons are cut into triangles; `vertices` likewise includes copies made by
  // normal splits.
  DWORD faces;
  DWORD vertices;
  std::vector<float> diffuseRed;  // Diffuse.r of each material, in order
  // One entry per resulting triangle, indexing the material list of the whole file rather than
  // that of one mesh.
  std::vector<DWORD> attributes;
  // Null where the counts, materials and attributes already settle the case.
  std::function<void(const XFileContents&)> check;
};

std::vector<Construct> Constructs() {
  const std::string h = "xof 0303txt 0032\n";
  return {
      {"template declarations, open and restricted, before the mesh",
       h +
           "template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
           "template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }\n"
           "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices];\n"
           "  DWORD nFaces; array MeshFace faces[nFaces]; [ ... ] }\n"
           "template MeshMaterialList { <F6F23F42-7686-11cf-8F52-0040333594A3> DWORD nMaterials;\n"
           "  [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>, TextureFilename] }\n"
           "Mesh { " +
           kTriangle + " }\n",
       1,
       3,
       {0.5f},
       {0},
       nullptr},
      {"a Header object, // and # comments, CRLF line ends",
       "xof 0302txt 0032\r\nHeader { 1; 0; 1; }\r\n// a comment { }\r\n# another ;;\r\nMesh {\r\n" + kTriangle +
           "\r\n}\r\n",
       1,
       3,
       {0.5f},
       {0},
       nullptr},
      {"64-bit floats",
       "xof 0303txt 0064\nMesh { 3; 0.0;0.0;0.0;, 0.125000000000;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n",
       1,
       3,
       {0.5f},
       {0},
       [](const XFileContents& c) { EXPECT_EQ(Position(c.mesh, 1)[0], 0.125f); }},
      {"materials per mesh list in file order: a global one used twice comes twice",
       h + kRed + kBlue + "Mesh A { " + kTriangle + " MeshMaterialList { 1; 1; 0;; { Red } } }\n" + "Mesh B { " +
           kTriangle + " MeshMaterialList { 2; 1; 1;; { Red } { Blue } } }\n",
       2,
       6,
       {1.0f, 1.0f, 0.0f},
       {0, 2},
       nullptr},
      {"a material defined inside a frame, used by name from another frame's mesh",
       h +
           "Frame One { Material Blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n"
           "Frame Two { Mesh { " +
           kTriangle + " MeshMaterialList { 1; 1; 0;; { Blue } } } }\n",
       1,
       3,
       {0.0f},
       {0},
       nullptr},
      {"references by name, by GUID and by both; a material defined after its use",
       h +
           "Frame { { Elsewhere } { <3D82AB44-62DA-11cf-AB39-0020AF71E433> }\n"
           "Mesh { " +
           kTriangle + " MeshMaterialList { 2; 1; 1;; { Red <3D82AB4D-62DA-11cf-AB39-0020AF71E433> } { Late } } } }\n" +
           kRed + "Material Late { 0.25;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n",
       1,
       3,
       {1.0f, 0.25f},
       {1},
       nullptr},
      {"the file's vertices in the file's order, duplicates and unused ones kept",
       h + "Mesh { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;0.0;0.0;, 5.0;5.0;5.0;; 1; 3;2,1,0;; }\n",
       1,
       4,
       {0.5f},
       {0},
       [](const XFileContents& c) {
         EXPECT_EQ(Position(c.mesh, 1), (Vec3{1, 0, 0}));
         EXPECT_EQ(Position(c.mesh, 3), (Vec3{5, 5, 5}));
         EXPECT_EQ(c.mesh.indices, (std::vector<DWORD>{2, 1, 0})) << "winding as written";
       }},
      {"a vertex split only where faces give it different normals, the copy appended",
       h + "Mesh { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
           "MeshNormals { 3; 0.0;0.0;1.0;, 1.0;0.0;0.0;, 0.0;0.0;1.0;; 2; 3;0,0,2;, 3;1,1,1;; } }\n",
       2,
       6,
       {0.5f},
       {0, 0},
       [](const XFileContents& c) {
         // Face 2 gives vertices 0 and 2 another normal: only they are copied
         // (vertex 2's normal index 2 has the value of index 0, so it is no split).
         EXPECT_EQ(c.mesh.indices, (std::vector<DWORD>{0, 1, 2, 4, 5, 3}));
       }},
      {"polygons become fans from their first corner",
       h + "Mesh { 5; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.5;1.5;0.0;, 0.0;1.0;0.0;; 1; 5;0,1,2,3,4;; }\n",
       3,
       5,
       {0.5f},
       {0, 0, 0},
       [](const XFileContents& c) {
         EXPECT_EQ(c.mesh.indices, (std::vector<DWORD>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
       }},
      {"frame transforms through the hierarchy, in row-vector order",
       h +
           "Frame Outer { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; "
           "}\n"
           "  Frame Inner { FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, "
           "0.0,1.0,0.0,1.0;; }\n"
           "    Mesh { " +
           kTriangle + " } } }\n",
       1,
       3,
       {0.5f},
       {0},
       [](const XFileContents& c) {
         // Scaled by 2, moved by (0,1,0) in the outer frame, then by (10,0,0).
         EXPECT_EQ(Position(c.mesh, 0), (Vec3{10, 1, 0}));
         EXPECT_EQ(Position(c.mesh, 1), (Vec3{12, 1, 0}));
       }},
      {"one material index for every face; TextureFileName spelled with a capital N",
       h +
           "Mesh { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
           "MeshMaterialList { 2; 1; 1;; { Red } Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
           "  TextureFileName { \"sub\\\\green.png\"; } } } }\n" +
           kRed,
       2,
       4,
       {1.0f, 0.0f},
       {1, 1},
       [](const XFileContents& c) { EXPECT_EQ(c.materials[1].textureFilename.value_or(""), "sub\\\\green.png"); }},
      {"lenient separators: a list ending in ';,', items without a separator, a space after a name",
       h + "Mesh  Tri  { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0; 0.0;1.0;0.0;,; 1; 3;0,1,2;,; }\n",
       1,
       3,
       {0.5f},
       {0},
       nullptr},
      {"objects a mesh does not use, nested or not, are skipped whole",
       h + "AnimTicksPerSecond { 24; }\nMesh Body { " + kTriangle +
           "\n"
           "  VertexDuplicationIndices { 3; 3; 0, 1, 2; }\n  XSkinMeshHeader { 1; 2; 1; }\n"
           "  SkinWeights { \"Bone\"; 1; 0; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }\n"
           "  MeshFaceWraps { 1; 0;0;; }\n"
           "  MeshMaterialList { 1; 1; 0;; Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
           "    EffectInstance { \"fx.fx\"; EffectParamDWord { \"x\"; 1; } } } }\n"
           "  KeyValuePair { \"k\"; \"v\"; } }\n"
           "AnimationSet Walk { Animation { { Body } AnimationKey { 0; 1; 0; 4; 1.0;0.0;0.0;0.0;;; } } }\n",
       1,
       3,
       {1.0f},
       {0},
       nullptr},
      {"a mesh without a material list among listed ones gets a grey default in its place",
       h + kRed + "Mesh { " + kTriangle + " MeshMaterialList { 1; 1; 0;; { Red } } }\nMesh { " + kTriangle + " }\n" +
           "Mesh { " + kTriangle + " MeshMaterialList { 1; 1; 0;; { Red } } }\n",
       3,
       9,
       {1.0f, 0.5f, 1.0f},
       {0, 1, 2},
       [](const XFileContents& c) {
         EXPECT_FALSE(c.materials[1].textureFilename.has_value());
         EXPECT_EQ(c.materials[1].material.Diffuse.a, 1.0f);
       }},
      {"texture coordinates and vertex colours, unlisted vertices white",
       h + "Mesh { " + kTriangle +
           " MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.25;, 0.0;1.0;; }\n"
           "MeshVertexColors { 1; 1; 1.0;0.0;0.0;1.0;;; } }\n",
       1,
       3,
       {0.5f},
       {0},
       [](const XFileContents& c) {
         const auto layout = LayoutOf(c.mesh.fvf);
         ASSERT_EQ(c.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
         float uv[2];
         std::memcpy(uv, c.mesh.Vertex(1) + layout.tex[0], 8);
         EXPECT_EQ(uv[1], 0.25f) << "V as written";
         DWORD colors[3];
         for (DWORD v = 0; v < 3; ++v) std::memcpy(&colors[v], c.mesh.Vertex(v) + layout.diffuse, 4);
         EXPECT_EQ(colors[0], 0xFFFFFFFFu);
         EXPECT_EQ(colors[1], 0xFFFF0000u);
       }},
      {"DeclData gives normals and texture coordinates where the mesh has no objects for them",
       // Elements: FLOAT3 normal, FLOAT2 texture coordinate; 5 DWORDs per vertex
       // (0x3F800000 = 1.0, 0x3E800000 = 0.25).
       h + "Mesh { " + kTriangle +
           " DeclData { 2; 2;0;3;0;, 1;0;5;0;; 15;\n"
           "  0,0,1065353216, 0,1048576000, 0,0,1065353216, 1065353216,0, 0,0,1065353216, 0,1065353216;; } }\n",
       1,
       3,
       {0.5f},
       {0},
       [](const XFileContents& c) {
         ASSERT_EQ(c.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
         EXPECT_EQ(Normal(c.mesh, 2), (Vec3{0, 0, 1}));
         float uv[2];
         std::memcpy(uv, c.mesh.Vertex(0) + LayoutOf(c.mesh.fvf).tex[0], 8);
         EXPECT_EQ(uv[1], 0.25f);
       }},
      {"FVFData without a position gives normals and texture coordinates in FVF order",
       // NORMAL | TEX1: three floats then two, 5 DWORDs per vertex
       // (0x3F800000 = 1.0, 0x3F000000 = 0.5, 0x3E800000 = 0.25).
       h + "Mesh { " + kTriangle +
           " FVFData { 272; 15;\n"
           "  0,0,1065353216, 1056964608,1048576000, 0,1065353216,0, 1065353216,0, 1065353216,0,0, 0,1065353216;; } }\n",
       1,
       3,
       {0.5f},
       {0},
       [](const XFileContents& c) {
         ASSERT_EQ(c.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
         EXPECT_EQ(Normal(c.mesh, 0), (Vec3{0, 0, 1}));
         EXPECT_EQ(Normal(c.mesh, 1), (Vec3{0, 1, 0}));
         EXPECT_EQ(Normal(c.mesh, 2), (Vec3{1, 0, 0}));
         float uv[2];
         std::memcpy(uv, c.mesh.Vertex(0) + LayoutOf(c.mesh.fvf).tex[0], 8);
         EXPECT_EQ(uv[0], 0.5f);
         EXPECT_EQ(uv[1], 0.25f);
         EXPECT_EQ(Position(c.mesh, 1), (Vec3{1, 0, 0}));
       }},
      {"FVFData naming a position holds what follows it; the mesh's own texture coordinates win",
       // XYZ | NORMAL | DIFFUSE | TEX1 without the position: 6 DWORDs per
       // vertex, colours 0xFF00FF00, 0xFFFF0000, 0xFF0000FF.
       h + "Mesh { " + kTriangle +
           " FVFData { 338; 18;\n"
           "  0,0,1065353216, 4278255360, 1048576000,1056964608,\n"
           "  0,0,1065353216, 4294901760, 1048576000,1056964608,\n"
           "  0,0,1065353216, 4278190335, 1048576000,1056964608;; }\n"
           " MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.75;, 0.0;1.0;; } }\n",
       1,
       3,
       {0.5f},
       {0},
       ExpectColouredTriangle},
      {"FVFData holding the position too, told by its count, is read past it; the mesh's positions win",
       // The same with positions 2.0 (0x40000000) in front: 9 DWORDs per vertex.
       h + "Mesh { " + kTriangle +
           " FVFData { 338; 27;\n"
           "  1073741824,1073741824,1073741824, 0,0,1065353216, 4278255360, 1048576000,1056964608,\n"
           "  1073741824,1073741824,1073741824, 0,0,1065353216, 4294901760, 1048576000,1056964608,\n"
           "  1073741824,1073741824,1073741824, 0,0,1065353216, 4278190335, 1048576000,1056964608;; }\n"
           " MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.75;, 0.0;1.0;; } }\n",
       1,
       3,
       {0.5f},
       {0},
       ExpectColouredTriangle},
  };
}

void ExpectConstruct(const Construct& c, const std::string& bytes) {
  XFileContents out;
  // A failed ASSERT leaves just this function, so the calling loop still goes on to the next
  // construct.
  ASSERT_EQ(ReadXFile(bytes.data(), bytes.size(), &out), S_OK);
  EXPECT_EQ(out.mesh.NumFaces(), c.faces);
  EXPECT_EQ(out.mesh.NumVertices(), c.vertices);
  // The sizes must agree before the loop below indexes both lists.
  ASSERT_EQ(out.materials.size(), c.diffuseRed.size());
  // Exact comparison works because the expected values, such as 0.25 and 0.5, have exact float
  // representations.
  for (size_t i = 0; i < c.diffuseRed.size(); ++i) EXPECT_EQ(out.materials[i].material.Diffuse.r, c.diffuseRed[i]) << i;
  EXPECT_EQ(out.mesh.attributes, c.attributes);
  if (c.check) c.check(out);
}

TEST(XFileConstructs, EachConstructReadsAsTheFileSaysPlainAndCompressed) {
  for (const Construct& c : Constructs()) {
    SCOPED_TRACE(c.what);
    ExpectConstruct(c, c.file);
    // This trace adds to the one above, so a failure in the second read reports both the construct
    // and that it was compressed.
    SCOPED_TRACE("compressed by the test's MSZIP writer");
    ExpectConstruct(c, prism_test::CompressXFile(c.file));
  }
}

// The same quad with two materials, written as binary by the test's own
// writer (plain and compressed), reads as the text does.
TEST(XFileConstructs, BinaryAndCompressedBinaryReadAsTheTextDoes) {
  // One four-cornered face with a single material index, 1. Once the quad is cut in two, that
  // index has to cover both triangles.
  const std::string text =
      "xof 0303txt 0032\nMesh { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;; 1; 4;0,1,2,3;;\n"
      "MeshMaterialList { 2; 1; 1;; Material { 1.0;0.0;0.0;1.0;; 2.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
      "Material { 0.0;1.0;0.0;1.0;; 3.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"a\\\\b.png\"; } } } }\n";
  std::vector<BYTE> bytes;
  // The constructor replaces the contents of `bytes` with the file header and keeps a reference to
  // it, so the vector has to outlive the writer.
  prism::test::xfile::BinaryWriter w(&bytes);
  // Leaves the material's brace open so that the caller can nest a TextureFilename before closing
  // it.
  auto material = [&](float r, float g, float power) {
    w.Name("Material");
    w.OpenBrace();
    // Eleven floats in the text's order: four diffuse, the power, three specular, three emissive.
    for (float v : {r, g, 0.0f, 1.0f, power, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) w.Float(v);
  };
  w.Name("Mesh");
  w.OpenBrace();
  w.Int(4);
  // Changing from integers to floats ends the open list and fills in its count, so the vertex
  // count, the coordinates and the faces become three separate lists.
  for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.Float(v);
  // One face, four corners, then its indices, all in one integer list.
  for (DWORD v : {1u, 4u, 0u, 1u, 2u, 3u}) w.Int(v);
  w.Name("MeshMaterialList");
  w.OpenBrace();
  // Two materials, one face index, and that index is 1.
  for (DWORD v : {2u, 1u, 1u}) w.Int(v);
  material(1, 0, 2);
  w.CloseBrace();
  material(0, 1, 3);
  w.Name("TextureFilename");
  w.OpenBrace();
  // The literal yields two backslashes, the same characters that the text version holds between
  // its quotes.
  w.String("a\\\\b.png");
  w.CloseBrace();
  // The remaining three braces close the second Material, the MeshMaterialList and the Mesh.
  w.CloseBrace();
  w.CloseBrace();
  w.CloseBrace();
  // CloseBrace has already filled in the last count, so this call changes nothing here; a file
  // ending in numbers would depend on it.
  w.Finish();
  const std::string binary(bytes.begin(), bytes.end());

  XFileContents expected;
  ASSERT_EQ(ReadXFile(text.data(), text.size(), &expected), S_OK);
  // Makes sure the text gave real geometry, so that the comparisons below cannot pass on two empty
  // meshes.
  ASSERT_EQ(expected.mesh.NumFaces(), 2u);
  for (const std::string& file : {binary, prism_test::CompressXFile(binary)}) {
    // Bytes 8 to 11 of the header hold the format tag, "bin " for the plain file, so a failure
    // names the variant.
    SCOPED_TRACE(file.substr(8, 4));
    XFileContents out;
    ASSERT_EQ(ReadXFile(file.data(), file.size(), &out), S_OK);
    EXPECT_EQ(out.mesh.vertices, expected.mesh.vertices);
    EXPECT_EQ(out.mesh.indices, expected.mesh.indices);
    EXPECT_EQ(out.mesh.attributes, (std::vector<DWORD>{1, 1}));
    ASSERT_EQ(out.materials.size(), 2u);
    EXPECT_EQ(out.materials[1].material.Power, 3.0f);
    EXPECT_EQ(out.materials[1].textureFilename, expected.materials[1].textureFilename);
  }
}

// DeclData as the last child of the last mesh of a binary file: its element
// count, elements, word count and words are one integer list with nothing
// after it but closing braces, and it reads as the text does.
TEST(XFileConstructs, BinaryDeclDataAtTheEndReadsAsTheTextDoes) {
  // FLOAT3 normal, FLOAT2 texture coordinate and four FLOAT1 blend weights:
  // more elements than bytes follow the list.
  std::vector<DWORD> decl = {6, 2, 0, 3, 0, 1, 0, 5, 0};
  for (DWORD i = 0; i < 4; ++i) decl.insert(decl.end(), {0, 0, 1, i});
  decl.push_back(27);
  for (int v = 0; v < 3; ++v) decl.insert(decl.end(), {0, 0, 0x3F800000, 0, 0x3E800000, 1, 2, 3, 4});
  std::string text = "xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;\n DeclData { ";
  for (size_t i = 0; i < decl.size(); ++i) text += std::to_string(decl[i]) + (i + 1 < decl.size() ? ";" : ";; } }\n");
  std::vector<BYTE> bytes;
  prism::test::xfile::BinaryWriter w(&bytes);
  w.Name("Mesh");
  w.OpenBrace();
  w.Int(3);
  for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.Float(v);
  for (DWORD v : {1u, 3u, 0u, 1u, 2u}) w.Int(v);
  w.Name("DeclData");
  w.OpenBrace();
  for (DWORD v : decl) w.Int(v);
  w.CloseBrace();
  w.CloseBrace();
  w.Finish();
  XFileContents expected, out;
  ASSERT_EQ(ReadXFile(text.data(), text.size(), &expected), S_OK);
  ASSERT_EQ(expected.mesh.fvf, (DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  ASSERT_EQ(ReadXFile(bytes.data(), bytes.size(), &out), S_OK);
  EXPECT_EQ(out.mesh.fvf, expected.mesh.fvf);
  EXPECT_EQ(out.mesh.vertices, expected.mesh.vertices);
}

// A binary file with 64-bit floats: its float lists hold doubles.
TEST(XFileConstructs, BinaryWith64BitFloatsReadsItsDoubles) {
  std::string file = "xof 0303bin 0064";
  // Values are appended in the machine's byte order, which matches the little-endian format on the
  // platforms Direct3D 9 runs on.
  auto word = [&](uint16_t w) { file.append(reinterpret_cast<const char*>(&w), 2); };
  auto dword = [&](uint32_t d) { file.append(reinterpret_cast<const char*>(&d), 4); };
  word(1);  // name
  dword(4);
  file += "Mesh";
  word(10);  // {
  word(6);   // integer list: the vertex count
  dword(1);
  dword(3);
  word(7);  // float list of doubles
  // The count is in numbers, not bytes: nine doubles take up 72 bytes.
  dword(9);
  for (double v : {0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 1.0, 0.0}) file.append(reinterpret_cast<const char*>(&v), 8);
  word(6);  // the faces
  // One face, three corners and the indices 0, 1, 2 make five integers.
  dword(5);
  for (uint32_t v : {1u, 3u, 0u, 1u, 2u}) dword(v);
  word(11);  // }
  XFileContents out;
  ASSERT_EQ(ReadXFile(file.data(), file.size(), &out), S_OK);
  ASSERT_EQ(out.mesh.NumFaces(), 1u);
  // 0.1 has no exact binary form, so this holds only if the double was read whole and then
  // narrowed to float.
  EXPECT_EQ(Position(out.mesh, 1), (Vec3{0.1f, 0, 0}));
  // Just the 16-byte header changes. Nine 32-bit floats use up 36 of the 72 bytes, so reading
  // resumes in the middle of the fifth double, where no valid token starts.
  const std::string as32 = std::string("xof 0303bin 0032") + file.substr(16);
  EXPECT_EQ(ReadXFile(as32.data(), as32.size(), &out), D3DXERR_INVALIDDATA) << "the same lists read as 32-bit floats";
}

// Compressed files that do not hold what they say are refused.
TEST(XFileConstructs, CompressedFilesAreBoundByTheSizeTheyState) {
  // The trailing spaces push the text past two MSZIP blocks of at most 32768 bytes, so sizes have
  // to be tracked across blocks.
  const std::string text = "xof 0303txt 0032\nMesh { " + kTriangle + " }\n" + std::string(70000, ' ');
  XFileContents out;
  const std::string honest = prism_test::CompressXFile(text);
  // The honest file must be accepted first; otherwise the refusals below could have some other
  // cause.
  EXPECT_EQ(ReadXFile(honest.data(), honest.size(), &out), S_OK);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"inflates past the stated size", prism_test::CompressXFile(text, 40000)},
      {"states more than any file may hold", prism_test::CompressXFile(text, 0xF0000000u)},
      {"a block cut short", honest.substr(0, honest.size() - 3)},
  };
  // Just the result code is checked, so `out` can be reused from one case to the next.
  for (const auto& c : cases) EXPECT_EQ(ReadXFile(c.file.data(), c.file.size(), &out), D3DXERR_INVALIDDATA) << c.what;
}

}  // namespace
