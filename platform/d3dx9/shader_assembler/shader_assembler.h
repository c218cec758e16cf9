// Shader assembly text of models 1.1-3.0 to the published token format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect_preprocessor.h"

namespace prism::d3dx9 {

// Assembles preprocessed text: tokens from the version token to the end
// token, checked by the bytecode reader as CreateVertexShader and
// CreatePixelShader check them. False with one diagnostic per faulty line
// (placed through the source's line map) otherwise.
bool AssembleShader(const PreprocessedSource& source, std::vector<uint32_t>& tokens, std::vector<Diagnostic>& errors);

}  // namespace prism::d3dx9
