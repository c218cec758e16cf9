// The value of a state set to an expression, from the parameters' values at
// the moment it is evaluated: as the effect framework's pre-shaders do, when
// a pass begins and at CommitChanges. Functions of the file take part when
// their body is one return of an expression.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "effect_parameters.h"
#include "effect_parser.h"

namespace prism::d3dx9 {

struct StateEvaluation {
  const std::vector<FunctionDecl>* functions = nullptr;  // the file's
  // The current value of a parameter, null for none of that name.
  std::function<const ParameterValue*(const std::string&)> parameter;
  const StateInfo* state = nullptr;  // its value names (CW, LESS, ...) are constants
};

// Evaluates `e` into `out` (float components, rows x columns as the value
// has them). False with `error` set when a name, a function or an operand
// cannot be used.
bool EvaluateStateExpression(const StateExpression& e, const StateEvaluation& context, ParameterValue* out,
                             std::string* error);

// The value as the state takes it: a matrix smaller than 4 x 4 for a
// transform fills the upper left of the identity (a float3x3 texture
// transform).
void ShapeForState(const StateInfo& state, ParameterValue* value);

}  // namespace prism::d3dx9
