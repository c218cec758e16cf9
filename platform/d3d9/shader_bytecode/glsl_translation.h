// A checked shader token stream translated to one GLSL 3.30 stage, with the
// reflection the device binds it by.
#pragma once

#include "shader_reader.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prism::d3d9::bytecode {

// A vertex input (its GL attribute location is `location`), or a varying
// read by a pixel shader or written by a vertex shader (its GLSL name is
// `name`, prism_v_ plus semantic and index, e.g. prism_v_TEXCOORD3).
struct Semantic {
  uint8_t usage = 0, usageIndex = 0;
  int location = -1;
  std::string name;
};

struct SamplerUse {
  unsigned index = 0;  // s#: texture stage (pixel) or D3DVERTEXTEXTURESAMPLER0 + index (vertex)
  uint8_t kind = kSampler2D;
  std::string name;    // the GLSL uniform
};

// The stage's constant registers as one std140 uniform block named
// `blockName`, holding only what the shader reads: float registers 0 to
// floatCount - 1 at 0; when read, the 16 integer registers (ivec4s) at
// intOffset, the boolean registers as one bit mask (bit n = b#n) at
// boolOffset, and for ps_1_x the bump-environment matrices of stages 0-7 at
// bumpOffset (two vec4s each: 00 01 10 11, then luminance scale and offset);
// an offset is 0 when its part is absent.
struct RegisterBlock {
  std::string blockName;
  unsigned floatCount = 0;
  size_t intOffset = 0, boolOffset = 0, bumpOffset = 0, size = 0;
};

struct TranslatedShader {
  ShaderStage stage = ShaderStage::Vertex;
  uint8_t major = 0, minor = 0;
  std::string glsl;  // the complete stage, #version line first
  std::vector<Semantic> inputs;
  std::vector<Semantic> outputs;  // a vertex shader's varyings (position and point size not among them)
  std::vector<SamplerUse> samplers;
  RegisterBlock registers;
  std::bitset<256> floatsRead;  // registers not defined by def; all when addressed relatively
  uint16_t intsRead = 0, boolsRead = 0;
  bool usesBumpEnvironment = false;
  bool writesDepth = false;
  unsigned instructionCount = 0;  // arithmetic and texture instructions, not dcl/def
  // The vertex stage's position fix-up uniform (see ProgramOverride).
  static constexpr const char* kPositionFixup = "prism_PositionFixup";
  // The pixel stage's colour output bound to draw buffer 0.
  static constexpr const char* kColorOutput = "prism_oC0";
};

// Translates a read shader. False, with the reason, for what the translation
// does not support (none of the checked models' instructions today).
bool TranslateToGlsl(const ParsedShader& shader, TranslatedShader& out, std::string& error);

// Reads and translates; the result is cached by the stream's tokens, so the
// same bytes are translated once per process. Null, with the reason, for a
// stream ReadShader refuses.
std::shared_ptr<const TranslatedShader> TranslateTokens(const uint32_t* tokens, size_t maxTokens,
                                                        std::string& error, size_t* tokenCount = nullptr);

// A vertex stage's GLSL made to feed a pixel stage: an output declared (and
// set to 0, 0, 0, 1) for each varying the pixel stage reads and the vertex
// stage does not write, as the hardware hands an unwritten register over.
std::string MatchVertexOutputs(const TranslatedShader& vertex, const std::vector<Semantic>& pixelInputs);

}  // namespace prism::d3d9::bytecode
