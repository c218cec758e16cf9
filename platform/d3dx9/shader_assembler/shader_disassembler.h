// Shader tokens back to assembly text, in the assembler's own syntax, so the
// text assembles to the same tokens.
#pragma once

#include <string>

#include "shader_reader.h"

namespace prism::d3dx9 {

// One statement per line, each indented by four spaces, the version first.
std::string DisassembleShader(const d3d9::bytecode::ParsedShader& shader);

}  // namespace prism::d3dx9
