// An expression a pass state is set to (AlphaRef = g_fAlpha * 255;), or that
// a function's single return gives: numbers, names, calls, indexing,
// swizzles and the HLSL operators, as a tree the effect evaluates on the CPU
// when the pass begins and at CommitChanges.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "effect_lexer.h"

namespace prism::d3dx9 {

struct StateExpression {
  enum class Kind { Number, Name, Call, Index, Member, Unary, Binary, Ternary };
  Kind kind = Kind::Number;
  float number = 0.0f;
  std::string text;  // a name, a called function, a member, an operator
  std::vector<StateExpression> operands;
  int line = 0, column = 0;
};

// Parses tokens [begin, end) as one expression. On failure, `error` says
// what is wrong and `errorAt` is the index of the token at fault.
bool ParseStateExpression(const std::vector<EffectToken>& tokens, size_t begin, size_t end, StateExpression* out,
                          std::string* error, size_t* errorAt);

}  // namespace prism::d3dx9
