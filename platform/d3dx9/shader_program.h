// Compiled shaders and linked GL programs, cached for the process: by HLSL
// text and entry point, and by GLSL pair and GL share group, so a device
// reset or a new device never compiles the same effect again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "d3d9/effect_hooks.h"
#include "shader_compiler.h"

namespace prism::d3dx9 {

// Uniform block binding points of the effect's stages, where the device binds
// the constants the effect hands it.
constexpr unsigned kVertexBlockBinding = d3d9::kEffectConstantBinding[0];
constexpr unsigned kPixelBlockBinding = d3d9::kEffectConstantBinding[1];

struct LinkedProgram {
  unsigned program = 0;
  d3d9::ProgramOverride override;  // program and vertex inputs by semantic
  // Pixel-stage sampler i reads texture unit i.
};

// A pixel shader prepared to run over the device's fixed-function vertex
// stage: its GLSL reading the registers that stage writes, and the override
// the device draws it with.
struct PixelStage {
  std::string glsl;
  std::string blockName;
  std::vector<std::string> samplerNames;
  std::vector<const char*> samplerPointers;
  d3d9::ProgramOverride override;
};

// Prepares (or finds) the pixel stage of a compiled pixel shader.
const PixelStage* PixelStageCached(const CompiledShader& ps);

// A vertex shader prepared to feed the device's fixed-function texture
// stages: its GLSL writing every register they read as vec4, and the
// override the device draws it with.
struct VertexStage {
  std::string glsl;
  std::string blockName;
  d3d9::ProgramOverride override;
};

// Prepares (or finds) the vertex stage of a compiled vertex shader.
const VertexStage* VertexStageCached(const CompiledShader& vs);

// Compiles (or finds) one entry point. Null with messages on failure.
std::shared_ptr<const CompiledShader> CompileCached(const std::string& hlsl, const std::string& entry,
                                                    ShaderStage stage, std::vector<ShaderMessage>& messages);

// Links (or finds) the program of two stages in the current GL context's
// share group `shareGroup` (one per driver). Null with a log on failure.
const LinkedProgram* LinkCached(int shareGroup, const CompiledShader& vs, const CompiledShader& ps, std::string& log);

// Number of entry points actually compiled so far; read by the test interface.
size_t CompiledEntryCount();

}  // namespace prism::d3dx9
