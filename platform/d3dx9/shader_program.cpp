// Process-wide caches of compiled entry points and linked GL programs.
#include "shader_program.h"

#include <cstdio>
#include <map>

#include "gl_shader.h"

namespace prism::d3dx9 {

namespace {

// Compiles HLSL entry points to GLSL and pairs the stages into GL programs, keeping successful
// results for the life of the process. A shader from CompileCached goes to LinkCached with its
// partner, or to PixelStageCached or VertexStageCached when the other half is fixed function.
// Those paths edit the GLSL text so that both sides agree on which varyings exist and how wide
// they are. Nothing here erases from the maps, so returned raw pointers stay valid; lookups take
// no lock, so callers must serialise them.
std::map<std::string, std::shared_ptr<const CompiledShader>>& ShaderCache() {
  static auto* cache = new std::map<std::string, std::shared_ptr<const CompiledShader>>();
  return *cache;
}

// Programs live as long as their share group's root context: the process.
std::map<std::string, std::unique_ptr<LinkedProgram>>& ProgramCache() {
  static auto* cache = new std::map<std::string, std::unique_ptr<LinkedProgram>>();
  return *cache;
}

// Counts attempts, failed ones included: CompileCached raises it before calling CompileHlsl, and a
// cache hit leaves it alone.
size_t g_compiledEntries = 0;

// Direct3D lets a pixel shader read a varying the vertex shader does not
// write (it reads zero); GLSL refuses to link that, so the vertex stage
// writes zero to each such float varying.
std::string VertexSourceFor(const CompiledShader& vs, const CompiledShader& ps) {
  std::string declarations, writes;
  for (const auto& [name, type] : ps.varyings) {
    bool written = false;
    for (const auto& v : vs.varyings) written = written || v.first == name;
    if (written || type.empty()) continue;
    declarations += "out " + type + " " + name + ";\n";
    writes += "    " + name + " = " + type + "(0.0);\n";
  }
  std::string source = vs.glsl;
  const std::string main = "\nvoid main()\n{\n";
  // The last exact match is taken as the entry point, so these edits depend on the generated GLSL
  // keeping this spacing and brace placement.
  size_t at = source.rfind(main);
  if (declarations.empty() || at == std::string::npos) return source;
  // The later position is edited first, so `at` still holds for the second insert; `at + 1` steps
  // past the newline to put the declarations above main.
  source.insert(at + main.size(), writes);
  source.insert(at + 1, declarations);
  return source;
}

// Components of a float varying type: float 1, vecN N; 0 for others.
int Components(const std::string& type) {
  if (type == "float") return 1;
  // "vec3" gives '3' - '0' = 3; "ivec3" is too long and "mat4" has another prefix, so both give 0.
  return type.size() == 4 && type.compare(0, 3, "vec") == 0 ? type[3] - '0' : 0;
}

// The stages meet in one 4-component register per semantic, as on the
// hardware: a pixel input of another width than the vertex output of its
// semantic reads the register, taking the leading components (missing
// ones read 0).
std::string FragmentSourceFor(const CompiledShader& vs, const CompiledShader& ps) {
  std::string source = ps.glsl, reads;
  for (const auto& [name, type] : ps.varyings) {
    std::string written;
    for (const auto& v : vs.varyings)
      if (v.first == name) written = v.second;
    const int want = Components(type), have = Components(written);
    // `have` is 0 when the vertex stage does not write the semantic; the input then keeps its
    // width, because VertexSourceFor declares the missing output with the pixel stage's type.
    if (!want || !have || want == have) continue;
    const std::string local = "prism_n_" + name.substr(std::string("prism_v_").size());
    // Renaming frees the `prism_v_` name for the real input and changes the declaration too, which
    // is why the search below uses the local name.
    d3d9::ReplaceGlslWord(source, name, local);
    const std::string declaration = "in " + type + " " + local + ";";
    const size_t at = source.find(declaration);
    if (at == std::string::npos) continue;
    source.replace(at, declaration.size(), type + " " + local + ";\nin " + written + " " + name + ";");
    static const char* const kLeading[] = {"", ".x", ".xy", ".xyz"};
    // With 2 components wanted of 4 the value is `prism_v_TEXCOORD0.xy`; with 4 wanted of 2 it is
    // `vec4(prism_v_TEXCOORD0, 0.0, 0.0)`.
    std::string value = name + (want < have ? kLeading[want] : "");
    if (want > have) {
      value = type + "(" + name;
      for (int i = have; i < want; ++i) value += ", 0.0";
      value += ")";
    }
    reads += "    " + local + " = " + value + ";\n";
  }
  const std::string main = "\nvoid main()\n{\n";
  const size_t at = source.rfind(main);
  if (!reads.empty() && at != std::string::npos) source.insert(at + main.size(), reads);
  return source;
}

// The registers the fixed-function stages write and read: both colours and
// eight coordinate sets, four components each.
const CompiledShader& FixedFunctionRegisters() {
  // Only the varyings are filled in, because FragmentSourceFor reads nothing else of its vertex
  // side and VertexSourceFor nothing else of its pixel side.
  static const CompiledShader* registers = [] {
    auto* r = new CompiledShader();
    r->varyings = {{"prism_v_COLOR0", "vec4"}, {"prism_v_COLOR1", "vec4"}};
    for (int i = 0; i < 8; ++i) r->varyings.emplace_back("prism_v_TEXCOORD" + std::to_string(i), "vec4");
    return r;
  }();
  return *registers;
}

}  // namespace

std::shared_ptr<const CompiledShader> CompileCached(const std::string& hlsl, const std::string& entry,
                                                    ShaderStage stage, std::vector<ShaderMessage>& messages) {
  // The NUL keeps entry name and source apart, so "ab" with "c" and "a" with "bc" give different
  // keys.
  std::string key = (stage == ShaderStage::Vertex ? "vs:" : "ps:") + entry + '\0' + hlsl;
  auto it = ShaderCache().find(key);
  if (it != ShaderCache().end()) return it->second;
  auto compiled = std::make_shared<CompiledShader>();
  ++g_compiledEntries;
  // A failure is not stored, so asking again compiles again and reports again. A later hit on a
  // stored shader adds nothing to `messages`, not even warnings from its first compile.
  if (!CompileHlsl(hlsl, entry, stage, *compiled, messages)) return nullptr;
  ShaderCache()[key] = compiled;
  return compiled;
}

size_t CompiledEntryCount() { return g_compiledEntries; }

const PixelStage* PixelStageCached(const CompiledShader& ps) {
  static auto* cache = new std::map<std::string, std::unique_ptr<PixelStage>>();
  auto it = cache->find(ps.glsl);
  if (it != cache->end()) return it->second.get();
  auto stage = std::make_unique<PixelStage>();
  stage->glsl = FragmentSourceFor(FixedFunctionRegisters(), ps);
  stage->samplerNames = ps.samplers;
  for (const std::string& name : stage->samplerNames) stage->samplerPointers.push_back(name.c_str());
  d3d9::ProgramOverride& o = stage->override;
  for (auto& usage : o.location)
    for (int& location : usage) location = -1;
  o.pixelSource = stage->glsl.c_str();
  o.pixelSourceId = d3d9::NewProgramSourceId();
  stage->blockName = ps.blockName;
  o.pixelBlockName = stage->blockName.empty() ? nullptr : stage->blockName.c_str();
  o.pixelBlockBinding = kPixelBlockBinding;
  o.samplerNames = stage->samplerPointers.data();
  o.samplerCount = static_cast<unsigned>(stage->samplerPointers.size());
  const PixelStage* result = stage.get();
  (*cache)[ps.glsl] = std::move(stage);
  return result;
}

const VertexStage* VertexStageCached(const CompiledShader& vs) {
  static auto* cache = new std::map<std::string, std::unique_ptr<VertexStage>>();
  auto it = cache->find(vs.glsl);
  if (it != cache->end()) return it->second.get();
  // Every register as four components: narrower outputs are widened with
  // zeros after the stage's main, and registers it does not write read 0.
  CompiledShader widened = vs;
  std::string writes;
  for (auto& [name, type] : widened.varyings) {
    const int have = Components(type);
    if (!have || have == 4) continue;
    const std::string local = "prism_n_" + name.substr(std::string("prism_v_").size());
    d3d9::ReplaceGlslWord(widened.glsl, name, local);
    const std::string declaration = "out " + type + " " + local + ";";
    const size_t at = widened.glsl.find(declaration);
    if (at == std::string::npos) continue;
    widened.glsl.replace(at, declaration.size(), type + " " + local + ";\nout vec4 " + name + ";");
    writes += "    " + name + " = vec4(" + local + std::string(have == 1 ? ", 0.0, 0.0, 0.0" : have == 2 ? ", 0.0, 0.0" : ", 0.0") + ");\n";
    type = "vec4";
  }
  const size_t end = widened.glsl.rfind('}');
  if (!writes.empty() && end != std::string::npos) widened.glsl.insert(end, writes);
  auto stage = std::make_unique<VertexStage>();
  stage->glsl = VertexSourceFor(widened, FixedFunctionRegisters());
  stage->blockName = vs.blockName;
  d3d9::ProgramOverride& o = stage->override;
  for (auto& usage : o.location)
    for (int& location : usage) location = -1;
  for (const ShaderInput& in : vs.inputs)
    if (in.usage >= 0 && in.usage < d3d9::kUsageCount && in.usageIndex >= 0 && in.usageIndex < d3d9::kUsageIndexCount)
      o.location[in.usage][in.usageIndex] = in.location;
  o.vertexSource = stage->glsl.c_str();
  o.vertexSourceId = d3d9::NewProgramSourceId();
  o.vertexBlockName = stage->blockName.empty() ? nullptr : stage->blockName.c_str();
  o.vertexBlockBinding = kVertexBlockBinding;
  o.positionFixupName = kPositionFixupUniform;
  const VertexStage* result = stage.get();
  (*cache)[vs.glsl] = std::move(stage);
  return result;
}

const LinkedProgram* LinkCached(int shareGroup, const CompiledShader& vs, const CompiledShader& ps, std::string& log) {
  // The share group is part of the key because a GL program name means something only within its
  // own share group.
  std::string key = std::to_string(shareGroup) + '\0' + vs.glsl + '\0' + ps.glsl;
  auto it = ProgramCache().find(key);
  if (it != ProgramCache().end()) return it->second.get();

  auto linked = std::make_unique<LinkedProgram>();
  std::vector<const char*> samplers;
  for (const std::string& name : ps.samplers) samplers.push_back(name.c_str());
  if (!d3d9::LinkEffectProgram(VertexSourceFor(vs, ps), FragmentSourceFor(vs, ps),
                               vs.blockName.empty() ? nullptr : vs.blockName.c_str(),
                               ps.blockName.empty() ? nullptr : ps.blockName.c_str(), samplers.data(),
                               static_cast<unsigned>(samplers.size()), kPositionFixupUniform, linked->override, log))
    return nullptr;
  linked->program = linked->override.program;
  // The table is rebuilt after linking from the compiler's own input list, replacing whatever the
  // link call left in it.
  for (auto& usage : linked->override.location)
    for (int& location : usage) location = -1;
  for (const ShaderInput& in : vs.inputs)
    if (in.usage >= 0 && in.usage < d3d9::kUsageCount && in.usageIndex >= 0 && in.usageIndex < d3d9::kUsageIndexCount)
      linked->override.location[in.usage][in.usageIndex] = in.location;
  const LinkedProgram* result = linked.get();
  ProgramCache()[key] = std::move(linked);
  return result;
}

}  // namespace prism::d3dx9
