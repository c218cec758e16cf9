// Files built to hurt the readers: nesting that would overflow the compiler's
// stack, inputs that made work grow with the square of their size, counts
// and repetitions that claimed memory the file does not hold, and inputs that
// were read to a wrong answer. Each case runs the real prism and bounds its
// time and its memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bad_input_run.h"
#include "frame_image.h"
#include "prism_runner.h"

namespace prism_e2e {
namespace {

std::string Repeat(const std::string& s, size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) r += s;
  return r;
}

std::string Effect() { return ReadFile(PRISM_SOURCE_ROOT "/media/hlsl.fx"); }
std::string Ewer() { return ReadFile(PRISM_SOURCE_ROOT "/media/ewer.x"); }

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The effect is refused with an "ERROR" box naming `line` and `message`.
Case EffectRefused(const std::string& what, const std::string& fx, int line, const std::string& message,
                   double seconds, double megabytes) {
  Case c{what, {{"hlsl.fx", fx}}, {}, 0,
         {"ERROR: hlsl.fx(" + std::to_string(line) + ",", message, "CreateEffectFromFile (hr=", kGeneric, kFatal}, {},
         false, seconds * kSlowdown};
  c.maxMegabytes = megabytes;
  return c;
}

// The media load and the frames are drawn without a message.
Case Loads(const std::string& what, std::map<std::string, std::optional<std::string>> media, int frames, double seconds,
           double megabytes) {
  Case c{what, std::move(media), {{"PRISM_FRAMES", std::to_string(frames)}}, 0, {}, {"Prism:", "ERROR:", "hr="}, true,
         seconds * kSlowdown};
  c.maxMegabytes = megabytes;
  return c;
}

void SparseFile(const std::string& path, off_t size) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fclose(f);
  ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}

const std::string kMaterialValues = "1.0;1.0;1.0;1.0;;\n8.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";

// One triangle with texture coordinates whose material list is `list`.
std::string Triangle(const std::string& list) {
  return "Mesh {\n3;\n0.0;0.5;0.0;,\n0.5;-0.5;0.0;,\n-0.5;-0.5;0.0;;\n1;\n3;0,1,2;;\n"
         "MeshTextureCoords {\n3;\n0.5;0.0;,\n1.0;1.0;,\n0.0;1.0;;\n}\n" + list + "}\n";
}

// ---- Nesting -------------------------------------------------------------

// However it is written and wherever it stands, nesting the HLSL compiler
// would recurse on past 256 levels is refused at the token that goes too deep.
TEST(HostileFiles, NestingAnywhereIsRefusedBeforeTheCompiler) {
  const std::string fx = Effect();
  const int line = LineCount(fx) + 1;
  const std::string deep = Repeat("(", 4000) + "1" + Repeat(")", 4000);
  const std::string declarator = Repeat("[", 4000) + "1" + Repeat("]", 4000);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"4,000 parentheses in a compile call's arguments",
       "technique Deep { pass P { PixelShader = compile ps_2_0 PS(" + deep + "); } }"},
      {"4,000 parentheses in a parameter's default value", "float Deep = " + deep + ";"},
      {"4,000 brackets in a typedef declarator", "typedef float Deep" + declarator + ";"},
      {"4,000 brackets in a struct member", "struct Deep { float a" + declarator + "; };"},
      {"45,000 '!' in an unused function", "float Deep(float h) { return " + Repeat("!", 45000) + "h; }"},
      {"45,000 unary minus", "float Deep(float h) { return " + Repeat("- ", 45000) + "h; }"},
      {"45,000 casts", "float Deep(float h) { return " + Repeat("(float)", 45000) + "h; }"},
      {"45,000 conditional operators", "float Deep(float h) { return " + Repeat("h ? h : ", 45000) + "h; }"},
      {"45,000 assignments in a row", "float Deep(float h) { float a; return " + Repeat("a = ", 45000) + "h; }"},
  };
  for (const auto& c : cases)
    RunCase(EffectRefused(c.what, fx + c.text + "\n", line, "nesting deeper than 256 levels", 10, 400));
}

// ---- Work that grew with the square of the input -------------------------

uint64_t InverseMod64(uint64_t odd) {
  uint64_t x = odd;  // right in 3 bits; each step doubles them
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}

// Vertices whose exact positions all fall in one slot of a fixed 64-bit
// hash table (the murmur finaliser over the position's bits, the table's low
// 19 bits), as a file aimed at such a table would be written.
std::string CollidingPositions(int vertices) {
  std::string x = "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n";
  int made = 0;
  for (uint64_t k = 1; made < vertices; ++k) {
    uint64_t h = k << 20;
    h ^= h >> 33;
    h *= InverseMod64(0xC4CEB9FE1A85EC53ull);
    h ^= h >> 33;
    h *= InverseMod64(0xFF51AFD7ED558CCDull);
    h ^= h >> 33;
    const uint32_t zBits = 0x3F800000u;  // z = 1
    const uint64_t xy = (h - zBits) * InverseMod64(0x9E3779B97F4A7C15ull);
    const uint32_t bits[2] = {static_cast<uint32_t>(xy >> 32), static_cast<uint32_t>(xy)};
    float p[2];
    std::memcpy(p, bits, 8);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || p[0] == 0.0f || p[1] == 0.0f) continue;
    char text[80];
    std::snprintf(text, sizeof text, "%.9g;%.9g;1;%s\n", p[0], p[1], ++made == vertices ? ";" : ",");
    x += text;
  }
  const int faces = vertices / 3;
  x += std::to_string(faces) + ";\n";
  for (int f = 0; f < faces; ++f)
    x += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
         (f + 1 == faces ? ";;\n" : ";,\n");
  return x + "}\n";
}

// `count` one-triangle meshes, each with a material of its own.
std::string OneTriangleMeshes(int count) {
  std::string x = "xof 0303txt 0032\n";
  for (int i = 0; i < count; ++i)
    x += Triangle("MeshMaterialList {\n1;\n1;\n0;;\nMaterial {\n" + kMaterialValues + "}\n}\n");
  return x;
}

// One triangle and `materials` materials that all name the ewer's glaze.
std::string MaterialsNamingTheGlaze(int materials) {
  std::string list = "MeshMaterialList {\n" + std::to_string(materials) + ";\n1;\n0;;\n";
  for (int i = 0; i < materials; ++i)
    list += "Material {\n" + kMaterialValues + "TextureFilename {\n\"ewer_glaze.png\";\n}\n}\n";
  return "xof 0303txt 0032\n" + Triangle(list + "}\n");
}

TEST(HostileFiles, WorkThatGrewWithTheSquareEndsInSeconds) {
  const std::string fx = Effect();
  const int line = LineCount(fx) + 1;
  std::string chain = "static const float s0 = 1;\n";
  for (int i = 1; i < 30000; ++i)
    chain += "static const float s" + std::to_string(i) + " = s" + std::to_string(i - 1) + " * 0.5 + 0.5;\n";
  std::string parameters, techniques;
  for (int i = 0; i < 100000; ++i) parameters += "float4 unused" + std::to_string(i) + ";\n";
  for (int i = 0; i < 100000; ++i) techniques += "technique T" + std::to_string(i) + " { pass P { Lighting = false; } }\n";
  std::string passes = "technique Many {\n";
  for (int i = 0; i < 8000; ++i)
    passes += "pass P" + std::to_string(i) + " { VertexShader = compile vs_1_1 VS(); PixelShader = compile ps_2_0 PS(); }\n";
  const std::string paste = "#define P(x) x" + Repeat("##x", 4000) + "\nP(" + std::string(1000, 'a') + ")\n";
  std::string call = "#define F(x)\nF(\n";
  for (int i = 0; i < 63; ++i) call += std::string(200000, 'b') + "\n";
  call += "0)\n";
  const Case cases[] = {
      Loads("256k vertices aimed at one hash slot", {{"ewer.x", CollidingPositions(256 * 1024)}}, 3, 30, 1200),
      EffectRefused("4,000 pastes of a 1 kB argument", fx + paste, line + 1, "syntax error", 10, 400),
      Loads("30,000 statics each naming the one before", {{"hlsl.fx", fx + chain + "float4 Last() : COLOR { return s29999; }\n"}},
            20, 30, 800),
      Loads("SetTexture by name with 100,000 parameters and 10,000 materials",
            {{"hlsl.fx", parameters + fx}, {"ewer.x", MaterialsNamingTheGlaze(10000)}}, 20, 30, 800),
      Loads("100,000 one-triangle meshes", {{"ewer.x", OneTriangleMeshes(100000)}}, 3, 60, 1500),
      Loads("100,000 techniques", {{"hlsl.fx", fx + techniques}}, 20, 30, 800),
      Loads("100,000 parameters", {{"hlsl.fx", parameters + fx}}, 20, 30, 800),
      Loads("8,000 passes after a 14 MB comment",
            {{"hlsl.fx", "/*" + std::string(14u << 20, 'c') + "*/\n" + fx + passes + "}\n"}}, 20, 60, 1000),
      Loads("a macro call over 64 lines of 200 kB", {{"hlsl.fx", call + fx}}, 20, 20, 600),
  };
  for (const Case& c : cases) RunCase(c);
}

// ---- Memory claimed by counts and repetitions ----------------------------

TEST(HostileFiles, MemoryFollowsWhatIsUsedNotWhatIsClaimed) {
  const std::string fx = Effect();
  const std::string longName(4096, 't');
  std::string references = "xof 0303txt 0032\nMaterial Named {\n" + kMaterialValues + "TextureFilename {\n\"" + longName +
                           "\";\n}\n}\n";
  references += Triangle("MeshMaterialList {\n1048576;\n1;\n0;;\n" + Repeat("{Named}\n", 1u << 20) + "}\n");
  const std::string macros = "#define A " + std::string(1u << 20, 'a') + "\n#define B " + Repeat("A ", 16) +
                             "\n#define C " + Repeat("B ", 16) + "\nfloat C;\n";
  std::string eight = "MeshMaterialList {\n8;\n1;\n0;;\n";
  for (int i = 0; i < 8; ++i)
    eight += "Material {\n" + kMaterialValues + "TextureFilename {\n\"huge" + std::to_string(i) + ".png\";\n}\n}\n";
  auto sparse = [](std::vector<std::string> names) {
    return [names](const std::string& folder) {
      for (const std::string& name : names) SparseFile(folder + "/" + name, off_t{1} << 30);
    };
  };
  std::vector<Case> cases = {
      Loads("a material referred to 2^20 times by name, with a 4 kB texture name", {{"ewer.x", references}}, 2, 60,
            1200),
      EffectRefused("three levels of macros over a 1 MB line", macros + fx, 4, "macro expansion is too large", 10, 400),
      EffectRefused("20 MB of line ends", std::string(20u << 20, '\n') + fx, 16777217, "the source is larger than 16 MB",
                    10, 600),
  };
  Case sparseMesh = MeshRejected("a 1 GiB sparse ewer.x", "");
  Case sparseEffect = EffectRefused("a 1 GiB sparse hlsl.fx", "", 1, "preprocessed source is too large", 10, 400);
  Case sparseTextures =
      Loads("eight textures that are 1 GiB sparse files", {{"ewer.x", "xof 0303txt 0032\n" + Triangle(eight + "}\n")}}, 20,
            10, 400);
  sparseMesh.prepare = [](const std::string& folder) {
    std::filesystem::remove(folder + "/ewer.x");
    SparseFile(folder + "/ewer.x", off_t{1} << 30);
  };
  sparseMesh.maxSeconds = 10 * kSlowdown;
  sparseMesh.maxMegabytes = 400;
  sparseEffect.prepare = [](const std::string& folder) { SparseFile(folder + "/hlsl.fx", off_t{1} << 30); };
  sparseTextures.prepare =
      sparse({"huge0.png", "huge1.png", "huge2.png", "huge3.png", "huge4.png", "huge5.png", "huge6.png", "huge7.png"});
  for (Case* c : {&sparseMesh, &sparseEffect, &sparseTextures}) cases.push_back(*c);
  for (const Case& c : cases) RunCase(c);
}

// ---- Wrong answers -------------------------------------------------------

int CobaltPixels(const FrameImage& frame) { return frame.Count(0, 45, frame.width(), 300, IsCobalt); }

// A texture name that does not fit the mesh object's 260-character buffer
// is not loaded, even where its first 259 characters name a file; names
// that fit are tried as given, `..` and all.
TEST(HostileFiles, TextureNamesAreLoadedWholeOrNotAtAll) {
  const std::string ewer = Ewer();
  ASSERT_TRUE(Contains(ewer, "\"ewer_glaze.png\""));
  const std::string cut = Repeat("./", 122) + "/ewer_glaze.png";  // 259 characters that name the glaze
  ASSERT_EQ(cut.size(), 259u);
  const std::string tooLong = cut + std::string(4096 - cut.size(), 'x');
  auto textured = [](const FrameImage& frame) { EXPECT_GT(CobaltPixels(frame), 50); };
  auto untextured = [](const FrameImage& frame) { EXPECT_EQ(CobaltPixels(frame), 0); };
  Case longName = Loads("a 4 kB texture name whose first 259 characters name the glaze",
                        {{"ewer.x", RenameEverywhere(ewer, "\"ewer_glaze.png\"", "\"" + tooLong + "\"")}}, 20, 60, 600);
  longName.checkFrame = untextured;
  Case fitting = Loads("the same name cut to fit", {{"ewer.x", RenameEverywhere(ewer, "\"ewer_glaze.png\"", "\"" + cut + "\"")}},
                       20, 60, 600);
  fitting.checkFrame = textured;
  // The glaze only in a folder that the name reaches by climbing out of the
  // current one, as real files name "..\\textures\\...".
  Case upward = Loads("a name that climbs out with ..", {}, 20, 60, 600);
  upward.checkFrame = textured;
  upward.prepare = [ewer](const std::string& folder) {
    const std::string here = std::filesystem::path(folder).filename().string();
    std::filesystem::create_directory(folder + "/textures");
    std::filesystem::rename(folder + "/ewer_glaze.png", folder + "/textures/ewer_glaze.png");
    const std::string text =
        RenameEverywhere(ewer, "\"ewer_glaze.png\"", "\"..\\" + here + "\\textures\\ewer_glaze.png\"");
    std::FILE* f = std::fopen((folder + "/ewer.x").c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  for (const Case* c : {&longName, &fitting, &upward}) RunCase(*c);
}

// Effects as editors and tools write them are read; those that cannot be
// are refused with a message that names the problem, at its line.
TEST(HostileFiles, EffectTextIsReadAsWritten) {
  const std::string fx = Effect();
  const std::string technique = "technique TShader";
  const int techniqueLine = LineCount(fx.substr(0, fx.find(technique))) + 1;
  std::string crOnly = fx, utf16 = "\xFF\xFE";
  for (char& c : crOnly)
    if (c == '\n') c = '\r';
  for (char c : fx) utf16 += std::string{c, '\0'};
  const std::string pass = "        PixelShader  = compile ps_2_0 PS();\n";
  ASSERT_TRUE(Contains(fx, pass));
  const int passLine = LineCount(fx.substr(0, fx.find(pass))) + 1;
  const std::string absoluteInclude = "#include \"" + std::string(PRISM_SOURCE_ROOT) + "/MEDIA/HLSL.FX\"\n";
  const Case cases[] = {
      Loads("a UTF-8 byte-order mark", {{"hlsl.fx", "\xEF\xBB\xBF" + fx}}, 20, 20, 400),
      Loads("lines ended by a lone CR", {{"hlsl.fx", crOnly}}, 20, 20, 400),
      EffectRefused("an unterminated comment before the technique", RenameEverywhere(fx, technique, "/* " + technique),
                    techniqueLine, "hlsl.fx(" + std::to_string(techniqueLine) + ",1): error: unterminated comment", 10, 400),
      EffectRefused("UTF-16", utf16, 1, "hlsl.fx(1,1): error: the file is UTF-16 (little-endian); save it as ASCII or UTF-8",
                    10, 400),
      EffectRefused("CullMode = CW | CCW", RenameEverywhere(fx, pass, pass + "        CullMode = CW | CCW;\n"),
                    passLine + 1, "state 'CullMode' takes one value", 10, 400),
      EffectRefused("a shader profile that does not exist", RenameEverywhere(fx, "compile vs_1_1", "compile vs_9_9"),
                    passLine - 1, "invalid target 'vs_9_9' for a vertex shader", 10, 400),
      EffectRefused("an error after #line", fx + "#line 500\nstatic const float Broken = Nowhere;\n", 500, "Nowhere", 10, 400),
      EffectRefused("an absolute #include in the wrong case", absoluteInclude + fx, 1, "cannot open include file", 10,
                    400),
  };
  for (const Case& c : cases) RunCase(c);
}

// hlsl.fx that is no file (a device) is missing media, as for the mesh:
// no compile errors, no switch to the reference rasterizer.
TEST(HostileFiles, AnEffectThatIsADeviceIsMissingMedia) {
  Case zero{"hlsl.fx linked to /dev/zero", {{"hlsl.fx", std::nullopt}}, {}, 0,
            {"CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND", kMediaMissing, kFatal}, {kSwitchToRef, "ERROR:"}, false,
            10 * kSlowdown};
  zero.prepare = [](const std::string& folder) {
    ASSERT_EQ(symlink("/dev/zero", (folder + "/hlsl.fx").c_str()), 0);
  };
  RunCase(zero);
}

// Frames that scale or move the mesh past the largest float make the file invalid.
TEST(HostileFiles, FramesToInfinityAreRefused) {
  const std::string ewer = Ewer();
  const size_t body = ewer.find("Mesh ");
  ASSERT_NE(body, std::string::npos);
  const std::string framed = ewer.substr(0, body) +
                             "Frame Far {\nFrameTransformMatrix {\n3e38,0,0,0, 0,3e38,0,0, 0,0,3e38,0, 3e38,3e38,3e38,1;;\n}\n" +
                             ewer.substr(body) + "}\n";
  RunCase(MeshRejected("a frame that moves the ewer to infinity", framed));
}

}  // namespace
}  // namespace prism_e2e
