// Shader token streams assembled by hand for the tests, field by field as the
// published format lays them out.
#pragma once

#include "shader_tokens.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bytecode_tests {

using namespace prism::d3d9::bytecode;

constexpr uint8_t kXYZW = 0xE4, kXXXX = 0x00, kYYYY = 0x55, kZZZZ = 0xAA, kWWWW = 0xFF;

uint32_t Dst(uint8_t type, uint32_t number, uint8_t mask = 0xF, uint8_t modifiers = 0, int shift = 0);
uint32_t Src(uint8_t type, uint32_t number, uint8_t swizzle = kXYZW, uint8_t modifier = kSrcNone);
uint32_t Bits(float value);

// A stream under construction: the version token first, the end token at End().
class Stream {
 public:
  Stream(ShaderStage stage, int major, int minor);
  // An instruction with its parameter tokens; models 2 and 3 get its length.
  Stream& Op(uint16_t opcode, std::initializer_list<uint32_t> parameters, uint32_t flags = 0);
  Stream& Dcl(uint32_t usageToken, uint32_t destination);
  Stream& Def(uint32_t number, float x, float y, float z, float w);
  Stream& Comment(std::initializer_list<uint32_t> words);
  std::vector<uint32_t> End();

 private:
  std::vector<uint32_t> m_tokens;
  int m_major;
};

uint32_t DclUsage(uint8_t usage, uint8_t index = 0);
uint32_t DclSampler(uint8_t kind);

}  // namespace bytecode_tests
