// The HLSL compiler front: one entry point of DX9-style HLSL to GLSL 3.30
// with the reflection an effect needs. glslang (whose HLSL front end is
// deprecated upstream) and SPIRV-Cross stay behind this interface.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace prism::d3dx9 {

enum class ShaderStage { Vertex, Pixel };

// A DX9 semantic split into its usage (numbered as D3DDECLUSAGE) and index.
// False for names that are not vertex-input semantics.
bool ParseSemantic(const std::string& semantic, int& usage, int& index);

struct ShaderInput {
  std::string semantic;
  int usage = -1;  // D3DDECLUSAGE
  int usageIndex = 0;
  int location = -1;  // GL attribute location
};

enum class UniformBase { Float, Int, UInt, Bool };

// One member of the stage's global uniform block.
struct UniformMember {
  std::string name;  // the HLSL global's name
  UniformBase base = UniformBase::Float;
  uint32_t offset = 0;
  uint32_t vectorSize = 1;  // components per column (GLSL view)
  uint32_t columns = 1;     // GLSL matrix columns (1 for vectors)
  uint32_t elements = 0;    // array length, 0 for no array
  uint32_t arrayStride = 0;
  uint32_t matrixStride = 0;
  bool rowMajor = false;  // GLSL row_major layout
  // The entry point reads it. glslang gives every stage a block of all the
  // globals its source declares; a member the stage does not read is never
  // written or uploaded.
  bool read = true;
};

struct CompiledShader {
  ShaderStage stage = ShaderStage::Vertex;
  std::string glsl;
  std::vector<ShaderInput> inputs;  // vertex stage only
  std::string blockName;            // the uniform block, empty if none
  uint32_t blockSize = 0;
  std::vector<UniformMember> uniforms;
  std::vector<std::string> samplers;  // GLSL uniform names of the samplers used
  // Varyings (vertex outputs, pixel inputs) by GLSL name and GLSL type;
  // the type is empty for non-float varyings.
  std::vector<std::pair<std::string, std::string>> varyings;
  // Pixel inputs the stage fills itself (VPOS, VFACE), by GLSL name and type.
  std::vector<std::pair<std::string, std::string>> pixelInputs;
};

// A compiler message: line and column are 1-based in the HLSL text given.
struct ShaderMessage {
  int line = 0;
  int column = 0;
  std::string text;
};

// The GLSL name of the uniform the vertex stage's position fix-up reads, set
// by the effect before drawing: (2c / viewport width, -2c / viewport height,
// with c the offset of D3D pixel centres in GL window space (about 0.5),
// y scale (-1 when the context's clip origin is lower-left, else 1),
// 1 when z must be mapped from 0..1 to GL's -1..1, else 0).
inline constexpr const char* kPositionFixupUniform = "prism_PositionFixup";

// Type-checks every function and declaration of `hlsl` without compiling
// any entry point. False with messages (lines of `hlsl`) on an error.
bool CheckHlsl(const std::string& hlsl, std::vector<ShaderMessage>& messages);

// Compiles `entry` of `hlsl` for the stage. Vertex outputs and pixel inputs
// are named by semantic so the two stages link by name; POSITION becomes
// gl_Position in D3D's clip-space conventions; COLORn pixel outputs get
// location n. Returns false with messages on failure.
bool CompileHlsl(const std::string& hlsl, const std::string& entry, ShaderStage stage, CompiledShader& out,
                 std::vector<ShaderMessage>& messages);

}  // namespace prism::d3dx9
