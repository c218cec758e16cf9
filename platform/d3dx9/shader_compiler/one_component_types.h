// HLSL's one-component vectors (float1, vector<float, 1>) read as the scalars
// they stand for before the source reaches glslang, whose mul() fails on a
// one-component vector (a null dereference in its argument conversion).
#pragma once

#include <string>

namespace prism::d3dx9 {

// `hlsl` with each one-component vector type written as its scalar type,
// every line and column kept. False, with `line`, `column` and `message`
// set, for a one-column matrix type (float4x1) in source that calls mul():
// its rows are one-component vectors that no rewriting of the type reaches.
bool WithScalarsForOneComponentVectors(std::string& hlsl, int& line, int& column, std::string& message);

}  // namespace prism::d3dx9
