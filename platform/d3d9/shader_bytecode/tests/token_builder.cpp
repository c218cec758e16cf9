// Hand assembly of shader tokens for the tests.
#include "token_builder.h"

#include <cstring>

namespace bytecode_tests {

uint32_t Dst(uint8_t type, uint32_t number, uint8_t mask, uint8_t modifiers, int shift) {
  return 0x80000000u | RegisterTypeBits(type) | number | (uint32_t{mask} << 16) | (uint32_t{modifiers} << 20) |
         ((static_cast<uint32_t>(shift) & 0xF) << 24);
}

uint32_t Src(uint8_t type, uint32_t number, uint8_t swizzle, uint8_t modifier) {
  return 0x80000000u | RegisterTypeBits(type) | number | (uint32_t{swizzle} << 16) | (uint32_t{modifier} << 24);
}

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint32_t DclUsage(uint8_t usage, uint8_t index) { return 0x80000000u | usage | (uint32_t{index} << 16); }
uint32_t DclSampler(uint8_t kind) { return 0x80000000u | (uint32_t{kind} << 27); }

Stream::Stream(ShaderStage stage, int major, int minor) : m_major(major) {
  m_tokens.push_back((stage == ShaderStage::Vertex ? kVertexVersionPrefix : kPixelVersionPrefix) |
                     static_cast<uint32_t>(major << 8 | minor));
}

Stream& Stream::Op(uint16_t opcode, std::initializer_list<uint32_t> parameters, uint32_t flags) {
  const uint32_t length = m_major >= 2 ? static_cast<uint32_t>(parameters.size()) << 24 : 0;
  m_tokens.push_back(opcode | length | flags);
  m_tokens.insert(m_tokens.end(), parameters);
  return *this;
}

Stream& Stream::Dcl(uint32_t usageToken, uint32_t destination) { return Op(kDcl, {usageToken, destination}); }

Stream& Stream::Def(uint32_t number, float x, float y, float z, float w) {
  return Op(kDef, {Dst(kConst, number), Bits(x), Bits(y), Bits(z), Bits(w)});
}

Stream& Stream::Comment(std::initializer_list<uint32_t> words) {
  m_tokens.push_back(kComment | static_cast<uint32_t>(words.size()) << 16);
  m_tokens.insert(m_tokens.end(), words);
  return *this;
}

std::vector<uint32_t> Stream::End() {
  m_tokens.push_back(kEndToken);
  return m_tokens;
}

}  // namespace bytecode_tests
