// Test interface of the effect compiler: how often an entry point was really
// compiled, so tests can show that the shader cache is used.
#pragma once

#include <cstddef>

namespace prism::test {

// Entry points compiled from HLSL so far in this process (cache hits excluded).
size_t CompiledShaderEntryCount();

}  // namespace prism::test
