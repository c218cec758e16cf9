// The entry point a pass compiles when the function it names cannot be
// compiled as written: a wrapper that passes a compile call's literal
// arguments for the trailing uniform parameters, and that takes and gives
// back a struct made one type with others of its shape in an interface
// struct carrying that struct's own semantics, copied member by member.
#pragma once

#include <string>

#include "effect_parser.h"

namespace prism::d3dx9 {

// The HLSL to append (interface structs and the wrapper `name`), or empty
// when `entry` can be compiled as it is.
std::string EntryWrapper(const EffectDescription& effect, const FunctionDecl& entry, const ShaderCall& call,
                         const std::string& name);

}  // namespace prism::d3dx9
