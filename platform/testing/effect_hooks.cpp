// The effect compiler's test interface.
#include "prism_testing/effect_hooks.h"

#include "d3dx9/shader_program.h"

namespace prism::test {

size_t CompiledShaderEntryCount() { return d3dx9::CompiledEntryCount(); }

}  // namespace prism::test
