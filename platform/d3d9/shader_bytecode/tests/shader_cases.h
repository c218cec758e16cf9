// Shaders of every model, each as assembly text and as tokens assembled by
// hand, drawn in pairs with the registers they read and the colour expected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bytecode_tests {

using Vec4 = std::array<float, 4>;

struct ShaderText {
  std::string assembly;
  std::vector<uint32_t> tokens;
};

struct Registers {
  std::vector<std::pair<unsigned, Vec4>> floats;
  uint16_t bools = 0;
};

struct DrawCase {
  const char* name;
  ShaderText vertex, pixel;
  Registers vertexRegisters, pixelRegisters;
  Vec4 attribute;  // every vertex input but the position holds this
  Vec4 expected;   // at pixel (2, 1) of a 4 x 4 float target cleared to kClear
};

constexpr Vec4 kClear = {0.125f, 0.125f, 0.125f, 0.125f};
// The 2 x 2 texture bound to every sampler: texel (0, 0) red, (1, 0) green,
// (0, 1) blue, (1, 1) white; nearest filtering.
constexpr uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

std::vector<DrawCase> DrawCases();

}  // namespace bytecode_tests
