// What effects, the shader assembler and the shader compiler share: the
// caller's macros and include handler made into the preprocessor's, and
// diagnostics handed back as an error buffer.
#pragma once

#include <d3dx9.h>

#include <string>
#include <utility>
#include <vector>

#include "effect_preprocessor.h"

namespace prism::d3dx9 {

// The D3DXMACRO list up to its null name, in order.
std::vector<std::pair<std::string, std::string>> MacroList(const D3DXMACRO* defines);

// Opens #include files through the caller's handler, or from disk relative to
// the including file when there is none.
IncludeOpener OpenIncludes(LPD3DXINCLUDE include);

// The diagnostics as one "file(line,col): message" line each, in a new
// buffer (nothing when ppErrors is null).
HRESULT ErrorBuffer(const std::vector<Diagnostic>& errors, LPD3DXBUFFER* ppErrors);

// A buffer holding a copy of the bytes.
HRESULT BytesBuffer(const void* bytes, size_t size, LPD3DXBUFFER* ppBuffer);

}  // namespace prism::d3dx9
