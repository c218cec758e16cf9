// Fuzzes the shader token reader and the GLSL translation: any bytes are
// either refused with a reason or read within their length and translated
// into a stage whose reflection stays within the model's registers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "glsl_translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prism::d3d9::bytecode;
  // Exactly the whole tokens the input holds, so a read past them is caught.
  std::vector<uint32_t> tokens(size / 4);
  if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
  ParsedShader shader;
  std::string error;
  if (!ReadShader(tokens.data(), tokens.size(), shader, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (shader.tokenCount == 0 || shader.tokenCount > tokens.size()) std::abort();
  TranslatedShader out;
  if (!TranslateToGlsl(shader, out, error)) return 0;
  if (out.glsl.rfind("#version 330 core\n", 0) != 0) std::abort();
  for (const auto& sampler : out.samplers)
    if (sampler.index >= 16) std::abort();
  if (out.registers.floatCount > 256) std::abort();
  return 0;
}
