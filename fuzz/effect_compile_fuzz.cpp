// Fuzzes the effect compiler: any bytes that pass the preprocessor and the
// effect parser have every pass's shaders compiled (HLSL through glslang and
// SPIRV-Cross to GLSL); each either fails with messages or gives GLSL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effect_parser.h"
#include "effect_preprocessor.h"
#include "shader_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prism::d3dx9;
  const std::string source(reinterpret_cast<const char*>(data), size);
  IncludeOpener open = [](const std::string&, const std::string&, std::string&, std::string&) { return false; };
  PreprocessedSource pp;
  std::vector<Diagnostic> errors;
  if (!Preprocess(source, "fuzz.fx", {}, open, pp, errors)) return 0;
  EffectDescription desc;
  if (!ParseEffect(pp, desc, errors)) return 0;
  int compiles = 0;
  for (const TechniqueDecl& technique : desc.techniques)
    for (const PassDecl& pass : technique.passes)
      for (const StateAssignment& state : pass.states) {
        const ShaderCall& call = state.shader;
        if (!call.present || call.null || !call.variable.empty() || !call.args.empty() || call.entry.empty()) continue;
        const bool vertex = call.profile.rfind("vs_", 0) == 0;
        if (!vertex && call.profile.rfind("ps_", 0) != 0) continue;
        // Entry points are checked as effect creation checks them.
        const FunctionDecl* entry = FindEntryPoint(desc, call.entry, 0);
        if (!entry || UnnamedInput(*entry)) continue;
        if (++compiles > 4) return 0;  // a few entry points say as much as many
        CompiledShader out;
        std::vector<ShaderMessage> messages;
        if (CompileHlsl(desc.hlsl, call.entry, vertex ? ShaderStage::Vertex : ShaderStage::Pixel, out, messages)) {
          if (out.glsl.empty()) std::abort();
        } else if (messages.empty()) {
          std::abort();
        }
      }
  return 0;
}
