// Bad inputs as a new user meets them: prism run headless in a scratch folder
// with each piece of media missing, empty, truncated, garbage or subtly wrong,
// and without a display or a usable OpenGL; each case pins the message, the
// exit code, and that the process neither crashes, hangs nor trips a sanitizer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bad_input_run.h"
#include "frame_image.h"
#include "prism_runner.h"
#include "support/xfile_mszip_writer.h"

namespace prism_e2e {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The committed ewer.x with one line changed, found by its structure (the line
// after a template's opening, or the face count after the vertex list), so the
// cases follow a regenerated mesh.
class EwerText {
 public:
  EwerText() : m_lines(SplitLines(ReadFile(PRISM_SOURCE_ROOT "/media/ewer.x"))) {}
  bool ok() const { return VertexCountLine() > 0 && !m_lines.empty(); }

  size_t LineAfter(const std::string& opening) const {
    for (size_t i = 0; i + 1 < m_lines.size(); ++i)
      if (Contains(m_lines[i], opening)) return i + 1;
    return 0;
  }
  size_t VertexCountLine() const { return LineAfter("Mesh "); }
  size_t FaceCountLine() const {
    const size_t at = VertexCountLine();
    return at + 1 + std::strtoul(m_lines[at].c_str(), nullptr, 10);
  }
  std::string With(size_t line, const std::string& replacement) const {
    std::vector<std::string> changed = m_lines;
    changed.at(line) = replacement;
    return JoinLines(changed);
  }
  std::string Whole() const { return JoinLines(m_lines); }

 private:
  std::vector<std::string> m_lines;
};

TEST(BadInput, MeshFiles) {
  const EwerText ewer;
  ASSERT_TRUE(ewer.ok());
  const std::string whole = ewer.Whole();
  const size_t faces = ewer.FaceCountLine();
  const size_t materials = ewer.LineAfter("MeshMaterialList {");
  ASSERT_GT(materials, 0u);
  const Case cases[] = {
      {"missing ewer.x", {{"ewer.x", std::nullopt}}, {}, 0,
       {"Load Object (hr=ERROR_FILE_NOT_FOUND (0x80070002))", kMediaMissing, kFatal}, {kSwitchToRef}, false},
      MeshRejected("empty ewer.x", ""),
      MeshRejected("header only", "xof 0303txt 0032\n"),
      MeshRejected("truncated in the vertex list", whole.substr(0, whole.size() / 8)),
      MeshRejected("truncated in the material list", whole.substr(0, whole.size() - 400)),
      MeshRejected("garbage", Garbage(6000, 1)),
      MeshRejected("garbage after a binary header", "xof 0303bin 0032" + Garbage(6000, 2)),
      MeshRejected("garbage after a compressed header", "xof 0303tzip0032" + Garbage(6000, 3)),
      MeshRejected("face index past the vertices", ewer.With(faces + 1, " 3;0,1,4000000;,")),
      MeshRejected("negative face index", ewer.With(faces + 1, " 3;0,1,-2;,")),
      MeshRejected("vertex count larger than the file", ewer.With(ewer.VertexCountLine(), " 4000000000;")),
      MeshRejected("face count larger than the file", ewer.With(faces, " 99999999;")),
      MeshRejected("face with more corners than the file", ewer.With(faces + 1, " 1000000;0,1,2;,")),
      MeshRejected("normal count larger than the file", ewer.With(ewer.LineAfter("MeshNormals {"), "  99999999;")),
      MeshRejected("material count larger than the file", ewer.With(materials, "  99999;")),
      MeshRejected("material index past the materials", ewer.With(materials + 2, "  7,")),
      MeshRejected("stray number before a material", ReadFile(PRISM_TEST_DATA "/stray_number_in_material_list.x")),
      // Found by fuzzing an earlier reader: it asked for 37 GB for this 1.4 kB file.
      MeshRejected("faces again after a child of the mesh", ReadFile(PRISM_TEST_DATA "/numbers_after_a_mesh_child.x")),
      // Found by fuzzing an earlier reader: ")Material" in a material list
      // lost the material, and the reader read past its empty material table.
      MeshRejected("a bracket glued to a material", ReadFile(PRISM_TEST_DATA "/bracket_glued_to_a_material.x")),
  };
  for (const Case& c : cases) RunCase(c);
}

// Media that is not a file: a FIFO where the mesh, the texture or the effect
// belongs is refused at once, never waited on. The media search finds no file by that
// name, so the mesh is missing media.
TEST(BadInput, FifoAsMedia) {
  RunCase({"ewer.x is a FIFO", {{"ewer.x", std::nullopt}}, {}, 0,
           {"Load Object (hr=ERROR_FILE_NOT_FOUND (0x80070002))", kMediaMissing, kFatal}, {kSwitchToRef}, false, 30},
          {}, {"ewer.x"});
  RunCase({"ewer_glaze.png is a FIFO", {{"ewer_glaze.png", std::nullopt}}, {}, 0, {}, {"Prism:", "hr="}, true, 30},
          {}, {"ewer_glaze.png"});
  RunCase({"hlsl.fx is a FIFO", {{"hlsl.fx", std::nullopt}}, {}, 0,
           {"CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND (0x80070002))", kMediaMissing, kFatal}, {kSwitchToRef}, false, 30},
          {}, {"hlsl.fx"});
}

std::string Vertex(double x, double y, double z) {
  char text[96];
  std::snprintf(text, sizeof text, "%.6f;%.6f;%.6f;", x, y, z);
  return text;
}

// A fan of `triangles` triangles around vertex 0, all of one normal.
std::string FanAroundOneVertex(int triangles) {
  std::string x = "xof 0303txt 0032\nMesh {\n" + std::to_string(triangles + 2) + ";\n" + Vertex(0, 0, 0) + ",\n";
  for (int i = 0; i <= triangles; ++i) {
    const double a = 6.283185307179586 * i / triangles;
    x += Vertex(0.8 * std::cos(a), 0.8 * std::sin(a), 0.0) + (i == triangles ? ";\n" : ",\n");
  }
  std::string faces = std::to_string(triangles) + ";\n";
  for (int i = 1; i <= triangles; ++i) faces += "3;0," + std::to_string(i + 1) + "," + std::to_string(i) + (i == triangles ? ";;\n" : ";,\n");
  x += faces;
  std::string normalFaces = std::to_string(triangles) + ";\n";
  for (int i = 1; i <= triangles; ++i) normalFaces += i == triangles ? "3;0,0,0;;\n" : "3;0,0,0;,\n";
  return x + "MeshNormals {\n1;\n0.0;0.0;-1.0;;\n" + normalFaces + "}\n}\n";
}

// One face of `corners` corners on a circle.
std::string PolygonOfCorners(int corners) {
  std::string x = "xof 0303txt 0032\nMesh {\n" + std::to_string(corners) + ";\n";
  for (int i = 0; i < corners; ++i) {
    const double a = -6.283185307179586 * i / corners;
    x += Vertex(0.8 * std::cos(a), 0.8 * std::sin(a), 0.0) + (i + 1 == corners ? ";\n" : ",\n");
  }
  x += "1;\n" + std::to_string(corners) + ";";
  for (int i = 0; i < corners; ++i) x += std::to_string(i) + (i + 1 == corners ? ";;\n" : ",");
  return x + "}\n";
}

// One triangle with `materials` materials that all name the ewer's texture.
std::string MaterialsNamingOneTexture(int materials) {
  std::string x = "xof 0303txt 0032\nMesh {\n3;\n0.0;0.5;0.0;,\n0.5;-0.5;0.0;,\n-0.5;-0.5;0.0;;\n1;\n3;0,1,2;;\n";
  x += "MeshTextureCoords {\n3;\n0.5;0.0;,\n1.0;1.0;,\n0.0;1.0;;\n}\n";
  x += "MeshMaterialList {\n" + std::to_string(materials) + ";\n1;\n0;;\n";
  for (int i = 0; i < materials; ++i)
    x += "Material {\n1.0;1.0;1.0;1.0;;\n8.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\nTextureFilename {\n\"ewer_glaze.png\";\n}\n}\n";
  return x + "}\n}\n";
}

// MSZIP blocks of zeros: 32 KiB each from a few dozen bytes.
std::string ZeroBomb(size_t packedBytes, uint32_t declaredSize) {
  std::string out = "xof 0303tzip0032";
  prism_test::AppendLittleEndian(out, declaredSize, 4);
  const std::string zeros(32768, '\0');
  std::string block = prism_test::MszipBlock(zeros, zeros);
  while (out.size() < packedBytes) out += block;
  return out;
}

// Media that is large or strange in shape: each run ends within seconds in
// bounded memory; the fan, the polygon and the materials load and draw.
TEST(BadInput, LargeMediaEndsInSecondsInBoundedMemory) {
  const std::string fan = FanAroundOneVertex(250000);
  EXPECT_GT(fan.size(), 10u << 20);
  Case loads[] = {
      {"a fan of 250,000 triangles around one vertex", {{"ewer.x", fan}}, {{"PRISM_FRAMES", "3"}}, 0, {}, {"Prism:", "hr="}, true, 60},
      {"one polygon of 1,000,000 corners", {{"ewer.x", PolygonOfCorners(1000000)}}, {{"PRISM_FRAMES", "3"}}, 0, {}, {"Prism:", "hr="},
       true, 60},
      {"2,000 materials naming one texture", {{"ewer.x", MaterialsNamingOneTexture(2000)}}, {}, 0, {}, {"Prism:", "hr="}, true, 60},
  };
  for (const Case& c : loads) RunCase(c);
  // The bomb inflates to 3.2 GB: refused at once when its header says so,
  // and as soon as it passes the size it states when that is a lie.
  Case truthful = MeshRejected("an MSZIP bomb that states its size", ZeroBomb(5u << 20, 0xC0000000u));
  Case lying = MeshRejected("an MSZIP bomb that states a small size", ZeroBomb(5u << 20, 100000));
  for (Case* c : {&truthful, &lying}) {
    c->maxSeconds = 30;
    RunCase(*c);
  }
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 2l << 20) << "peak kB of one run";
}

// The texture is optional: whatever is wrong with it, the ewer is drawn
// without it, silently (the mesh object ignores texture failures).
TEST(BadInput, TextureFiles) {
  const std::string png = ReadFile(PRISM_SOURCE_ROOT "/media/ewer_glaze.png");
  ASSERT_GT(png.size(), 200u);
  const Case cases[] = {
      {"missing texture", {{"ewer_glaze.png", std::nullopt}}, {}, 0, {}, {"Prism:", "hr="}, true},
      {"empty texture", {{"ewer_glaze.png", ""}}, {}, 0, {}, {"Prism:", "hr="}, true},
      {"truncated texture", {{"ewer_glaze.png", png.substr(0, 200)}}, {}, 0, {}, {"Prism:", "hr="}, true},
      {"garbage texture", {{"ewer_glaze.png", Garbage(4000, 4)}}, {}, 0, {}, {"Prism:", "hr="}, true},
      {"PNG header with a giant size", {{"ewer_glaze.png", png.substr(0, 16) + std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8) + png.substr(24)}},
       {}, 0, {}, {"Prism:", "hr="}, true},
  };
  for (const Case& c : cases) RunCase(c);
  RunCase({"texture is a folder", {{"ewer_glaze.png", std::nullopt}}, {}, 0, {}, {"Prism:", "hr="}, true}, {"ewer_glaze.png"});
}

TEST(BadInput, EffectFiles) {
  const std::string fx = ReadFile(PRISM_SOURCE_ROOT "/media/hlsl.fx");
  ASSERT_TRUE(Contains(fx, "technique TShader"));
  const std::string good = "float3 N = normalize(Normal);";
  ASSERT_TRUE(Contains(fx, good));
  // Compile errors come in the "ERROR" box first, then the generic report.
  const std::vector<std::string> rejected = {"ERROR: hlsl.fx(", "CreateEffectFromFile (hr=", kGeneric, kSwitchToRef, kFatal};
  std::vector<Case> cases = {
      {"missing hlsl.fx", {{"hlsl.fx", std::nullopt}}, {}, 0,
       {"CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND (0x80070002))", kMediaMissing, kFatal}, {kSwitchToRef, "ERROR:"}, false},
      {"syntax error in the pixel shader", {{"hlsl.fx", RenameEverywhere(fx, good, "float3 N = normalize(Normal;")}}, {}, 0, rejected, {}, false},
      {"undeclared identifier", {{"hlsl.fx", RenameEverywhere(fx, good, "float3 N = normalize(Nromal);")}}, {}, 0, rejected, {}, false},
      {"garbage hlsl.fx", {{"hlsl.fx", Garbage(3000, 5)}}, {}, 0, rejected, {}, false},
      // Found by fuzzing: the HLSL compiler crashed on an entry point input without a name.
      // Found by fuzzing: the HLSL compiler crashed on a parameter changed inside a call.
      {"a parameter changed in a call", {{"hlsl.fx", RenameEverywhere(fx, "mul(Pos, mWVP)", "mul(Pos, mWVP++)")}}, {}, 0,
       {"ERROR: hlsl.fx(33,", "l-value specifies const object 'mWVP'", "CreateEffectFromFile (hr=", kGeneric, kFatal},
       {}, false},
      {"pixel shader input without a name",
       {{"hlsl.fx", RenameEverywhere(fx, "float4 PS(float2 Tex", "float4 PS(float2 : TEXCOORD5, float2 Tex")}}, {}, 0,
       {"ERROR: hlsl.fx(44,11): error: parameter 'float2 : TEXCOORD5' of entry point 'PS' has no name",
        "CreateEffectFromFile (hr=", kGeneric, kSwitchToRef, kFatal},
       {}, false},
      {"truncated hlsl.fx", {{"hlsl.fx", fx.substr(0, fx.size() / 2)}}, {}, 0, rejected, {}, false},
      // SetTechnique fails and the effect keeps its first technique, which is drawn.
      {"no technique TShader", {{"hlsl.fx", RenameEverywhere(fx, "technique TShader", "technique TOther")}}, {}, 0, {}, {"Prism:", "ERROR:"}, true},
  };
  // A parameter the scene sets but the effect lacks: that Set call fails and
  // is ignored; the frame is drawn with the parameter's absence showing.
  for (const char* parameter : {"mWVP", "LightPos", "fShift", "DecaleTex"})
    cases.push_back({std::string("no parameter ") + parameter, {{"hlsl.fx", RenameEverywhere(fx, parameter, std::string(parameter) + "Renamed")}},
                     {}, 0, {}, {"Prism:", "ERROR:"}, true});
  for (const Case& c : cases) RunCase(c);
}

// An effect without techniques compiles, and Begin and Pass fail on it; the
// scene then draws the ewer with the device's own state, as Direct3D 9 does:
// the fixed-function pipeline with lighting off (the scene turns it off), so
// every vertex is the default white, transformed by the world matrix alone
// (view and projection stay identity) and clipped to the unit box with depth
// 0 to 1. A flat white silhouette, clipped, on the background.
TEST(BadInput, EffectWithoutTechniquesDrawsTheFixedFunctionSilhouette) {
  auto silhouette = [](const FrameImage& frame) {
    // Between the overlay's top and bottom lines only two colours appear.
    const int white = frame.Count(0, 45, frame.width(), 300, [](Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; });
    const int background = frame.Count(0, 45, frame.width(), 300, IsBackground);
    EXPECT_GT(white, 2000);
    EXPECT_EQ(white + background, frame.width() * 255) << "shaded pixels in a fixed-function silhouette";
    EXPECT_TRUE(IsBackground(frame.At(250, 150)));  // the clipped-away middle of the body
  };
  for (const char* text : {"", " \n\t\n", "// nothing but a comment\n/* and another */\n"})
    RunCase({std::string("effect without techniques: '") + text + "'", {{"hlsl.fx", std::string(text)}}, {}, 0, {},
             {"Prism:", "ERROR:"}, true, 240, silhouette});
}

// Effects built to exhaust the compiler: each is refused or loaded within a
// few seconds (the normal build takes one or two).
TEST(BadInput, EffectsThatStrainTheCompiler) {
  const std::string fx = ReadFile(PRISM_SOURCE_ROOT "/media/hlsl.fx");
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  std::string constants, parameters;
  for (int i = 0; i < 90000; ++i) constants += "static const float c" + std::to_string(i) + " = " + std::to_string(i) + ".0;\n";
  for (int i = 0; i < 10000; ++i) parameters += "float4 unused" + std::to_string(i) + ";\n";
  std::map<std::string, std::optional<std::string>> bomb = {{"hlsl.fx", "#include \"i1.fx\"\n#include \"i1.fx\"\n" + fx}};
  for (int i = 1; i < 30; ++i)
    bomb["i" + std::to_string(i) + ".fx"] = repeat("#include \"i" + std::to_string(i + 1) + ".fx\"\n", 2);
  bomb["i30.fx"] = "// the last level\n";
  const int lines = static_cast<int>(std::count(fx.begin(), fx.end(), '\n'));
  const std::string nextLine = "ERROR: hlsl.fx(" + std::to_string(lines + 1) + ",";
  auto refused = [&](const std::string& message) {
    return std::vector<std::string>{nextLine, message, "CreateEffectFromFile (hr=", kGeneric, kFatal};
  };
  const Case cases[] = {
      {"4,000 parentheses in an unused function", {{"hlsl.fx", fx + "float Deep() { return " + repeat("(", 4000) + "1" + repeat(")", 4000) + "; }\n"}},
       {}, 0, refused("nesting deeper than 256 levels"), {}, false, 10 * kSlowdown},
      {"50,000 blocks in an unused function", {{"hlsl.fx", fx + "void Deep() { " + repeat("{", 50000) + repeat("}", 50000) + " }\n"}},
       {}, 0, refused("nesting deeper than 256 levels"), {}, false, 10 * kSlowdown},
      {"an include bomb", bomb, {}, 0, {"ERROR: i29.fx(", "#include files opened", "CreateEffectFromFile (hr=", kGeneric, kFatal}, {}, false, 10 * kSlowdown},
      {"a 50 MB line", {{"hlsl.fx", fx + std::string(50u << 20, 'x') + "\n"}}, {}, 0, refused("the source is larger than 16 MB"), {}, false, 10 * kSlowdown},
      {"90,000 constants", {{"hlsl.fx", constants + fx}}, {}, 0, {}, {"Prism:", "ERROR:"}, true, 10 * kSlowdown},
      {"10,000 unused parameters", {{"hlsl.fx", parameters + fx}}, {}, 0, {}, {"Prism:", "ERROR:"}, true, 10 * kSlowdown},
  };
  for (const Case& c : cases) RunCase(c);
}

// A folder where the effect file should be is not an empty effect: it cannot
// be read, so the effect is not created.
TEST(BadInput, EffectPathIsAFolder) {
  RunCase({"hlsl.fx is a folder", {{"hlsl.fx", std::nullopt}}, {}, 0,
           {"CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND", kMediaMissing, kFatal}, {kSwitchToRef}, false},
          {"hlsl.fx"});
}

// Without Direct3D's ground (no EGL driver at all, or a GL too old for the
// layer) the shell's first step fails: the fixed "initialize Direct3D" report.
TEST(BadInput, NoUsableOpenGL) {
  const Case cases[] = {
      {"no EGL driver", {}, {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"}}, 0, {kNoDirect3D, kFatal}, {}, false},
      {"OpenGL 3.0 only", {}, {{"MESA_GL_VERSION_OVERRIDE", "3.0"}}, 0, {kNoDirect3D, kFatal}, {}, false},
  };
  for (const Case& c : cases) RunCase(c);
}

// The desktop backend without a display: one line on standard error, exit 1.
TEST(BadInput, NoDisplay) {
  std::map<std::string, std::string> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name)) saved[name] = value;
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  RunCase({"desktop without DISPLAY", {}, {{"PRISM_PLATFORM", "desktop"}}, 1,
           {"cannot open a display", "PRISM_PLATFORM=headless"}, {"Prism:"}, false});
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

// The layer's settings with bad values are reported on standard error, and a
// failing step is traced with the file name alone, not the build machine's path.
TEST(BadInput, LayerSettingsAndTraces) {
  const std::string sourceRoot = std::string(PRISM_SOURCE_ROOT) + "/";
  const Case cases[] = {
      {"capture to a full disk", {}, {{"PRISM_CAPTURE", "/dev/full"}}, 0,
       {"prism: PRISM_CAPTURE=\"/dev/full\" could not be written (No space left on device); frame lost"}, {}, false},
      {"capture into a missing folder", {}, {{"PRISM_CAPTURE", "no/such/folder/frame.png"}}, 0,
       {"prism: PRISM_CAPTURE=\"no/such/folder/frame.png\" could not be written (No such file or directory)"}, {},
       false},
      // Out of range: ignored as reported, so Esc closes the run.
      {"frame count beyond range", {}, {{"PRISM_FRAMES", "99999999999999999999"}, {"PRISM_KEYS", "20:down:ESCAPE"}}, 0,
       {"prism: PRISM_FRAMES=\"99999999999999999999\" is not a frame count from 1 to 2147483647; ignored"}, {}, true},
      {"frame count past an int", {}, {{"PRISM_FRAMES", "2147483648"}, {"PRISM_KEYS", "20:down:ESCAPE"}}, 0,
       {"prism: PRISM_FRAMES=\"2147483648\" is not a frame count"}, {}, true},
      // Not 1 or 0: reported, and the run goes on without the GL check.
      {"GL debug switch yes", {}, {{"PRISM_GL_DEBUG", "yes"}}, 0,
       {"prism: PRISM_GL_DEBUG=\"yes\" is not 1 or 0; ignored"}, {}, true},
      {"GL debug switch 2", {}, {{"PRISM_GL_DEBUG", "2"}}, 0, {"prism: PRISM_GL_DEBUG=\"2\" is not 1 or 0"}, {}, true},
      {"GL debug switch empty", {}, {{"PRISM_GL_DEBUG", ""}}, 0, {"prism: PRISM_GL_DEBUG=\"\" is not 1 or 0"}, {}, true},
      {"GL debug switch off", {}, {{"PRISM_GL_DEBUG", "0"}}, 0, {}, {"PRISM_GL_DEBUG"}, true},
      {"trace of a failing step", {{"ewer.x", std::nullopt}}, {}, 0, {"scene_setup.cpp(", "): Load Object (hr="},
       {sourceRoot}, false},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
}  // namespace prism_e2e
