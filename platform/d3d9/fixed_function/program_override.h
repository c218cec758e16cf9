// What an effect pass hands the device to draw with in place of the
// fixed-function program: a linked program, or one of its stages over the
// fixed-function other, with its vertex inputs bound by Direct3D semantic.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <string>

namespace prism::d3d9 {

// Vertex input semantics, numbered as D3DDECLUSAGE (POSITION 0, BLENDWEIGHT 1,
// BLENDINDICES 2, NORMAL 3, PSIZE 4, TEXCOORD 5, TANGENT 6, BINORMAL 7,
// TESSFACTOR 8, POSITIONT 9, COLOR 10, FOG 11, DEPTH 12, SAMPLE 13).
constexpr int kUsageCount = 14;
constexpr int kUsageIndexCount = 8;

// Uniform block binding points of an effect's vertex (0) and pixel (1)
// stage constants: programs name their blocks' points with these, the device
// binds its constant buffers there.
constexpr unsigned kEffectConstantBinding[2] = {0, 1};

// What an effect pass draws with: a linked program of both stages, or a
// pixel stage alone over the device's fixed-function vertex stage.
struct ProgramOverride {
  unsigned program = 0;  // linked GL program name; 0 for a pixel stage alone
  // GL attribute location of the vertex input with each semantic and index,
  // -1 where the program has no such input.
  int location[kUsageCount][kUsageIndexCount];
  // Location of the vertex stage's vec4 position fix-up, -1 if none: the
  // device sets it at each draw to (2c / viewport width, -2c / viewport
  // height, y scale, z mapping), c its offset of pixel centres, with y scale
  // -1 and z mapping 1 where it draws without clip control (else 1 and 0).
  int positionFixup = -1;

  // A pixel stage alone (program 0): its GLSL, which reads the registers
  // the fixed-function vertex stage writes (vec4 prism_v_COLOR0, COLOR1,
  // TEXCOORD0-7), a process-wide number naming that source, the name of its
  // uniform block and the block's binding point, and the names of its
  // samplers (sampler i reads texture unit i). Pointers stay valid while the
  // override is installed.
  const char* pixelSource = nullptr;
  unsigned pixelSourceId = 0;
  const char* pixelBlockName = nullptr;
  unsigned pixelBlockBinding = 0;
  const char* const* samplerNames = nullptr;
  unsigned samplerCount = 0;

  // A vertex stage alone (program 0) over the fixed-function texture stages:
  // its GLSL, which writes every register those stages read as vec4
  // (prism_v_COLOR0, COLOR1, TEXCOORD0-7; stage i reads the register its
  // TEXCOORDINDEX names), a process-wide number naming it, its uniform block
  // and binding, and the name of its position fix-up uniform. Its inputs are
  // bound by `location` above.
  const char* vertexSource = nullptr;
  unsigned vertexSourceId = 0;
  const char* vertexBlockName = nullptr;
  unsigned vertexBlockBinding = 0;
  const char* positionFixupName = nullptr;
};

// A new process-wide number naming a stage's source (pixelSourceId,
// vertexSourceId): effects and bytecode shaders draw their numbers from here.
unsigned NewProgramSourceId();

// Links the GL program of an effect pass from the GLSL of both stages, in the
// current context: the vertex and pixel blocks (when named) on
// kEffectConstantBinding, pixel sampler i on texture unit i. Sets
// program.program and program.positionFixup (the location of
// positionFixupName); the caller fills the vertex input locations. False,
// with the driver's log after "vertex shader: ", "pixel shader: " or "link: ",
// when the driver refuses it.
bool LinkEffectProgram(const std::string& vertexSource, const std::string& pixelSource, const char* vertexBlock,
                       const char* pixelBlock, const char* const* samplerNames, unsigned samplerCount,
                       const char* positionFixupName, ProgramOverride& program, std::string& log);

}  // namespace prism::d3d9
