// How deep the HLSL compiler's recursive grammar would go on a token stream:
// brackets plus the operators it recurses on (prefix operators, casts,
// assignment and ?: chains), so any part of an effect can be bounded before
// the compiler sees it.
#pragma once

#include <vector>

#include "effect_lexer.h"

namespace prism::d3dx9 {

// The first token at which the depth passes `limit`, or nullptr if none does.
const EffectToken* FirstTokenTooDeep(const std::vector<EffectToken>& tokens, int limit);

}  // namespace prism::d3dx9
