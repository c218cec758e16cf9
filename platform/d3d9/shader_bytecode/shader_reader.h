// Reading a shader token stream into instructions, checking every token
// against the buffer and against what its shader model allows.
#pragma once

#include "shader_tokens.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prism::d3d9::bytecode {

struct RelativeAddress {
  uint8_t type = 0;       // kAddrOrTexture (a0) or kLoopCounter (aL)
  uint32_t number = 0;
  uint8_t component = 0;  // 0-3: which of the register's components
};

struct SourceParameter {
  uint8_t type = 0;
  uint32_t number = 0;
  uint8_t swizzle = 0xE4;  // two bits per component, x in bits 0-1; 0xE4 is .xyzw
  uint8_t modifier = kSrcNone;
  bool relative = false;
  RelativeAddress address;
};

struct DestinationParameter {
  uint8_t type = 0;
  uint32_t number = 0;
  uint8_t mask = 0xF;   // bit 0 x ... bit 3 w
  uint8_t modifiers = 0;  // kDstSaturate | kDstPartialPrecision | kDstCentroid
  int8_t shift = 0;     // ps_1_x result scale: 1 _x2, 2 _x4, 3 _x8, -1 _d2, -2 _d4, -3 _d8
  bool relative = false;
  RelativeAddress address;
};

struct Instruction {
  size_t offset = 0;  // of its instruction token in the stream
  uint16_t opcode = kNop;
  uint8_t controls = 0;  // comparison of ifc/breakc/setp; texld's project (1) and bias (2) bits
  bool coIssue = false;
  bool predicated = false;
  bool hasDestination = false;
  DestinationParameter destination;
  SourceParameter predicate;
  std::vector<SourceParameter> sources;
  // dcl: usage and usage index (inputs, outputs) or sampler kind.
  uint8_t usage = 0, usageIndex = 0, samplerKind = kSamplerUnknown;
  // def, defi, defb: the literal's four words (one for defb).
  uint32_t literal[4] = {0, 0, 0, 0};
};

struct Comment {
  size_t offset = 0;  // in tokens from the start of the stream, past the comment token
  size_t length = 0;  // in tokens
};

struct ParsedShader {
  ShaderStage stage = ShaderStage::Vertex;
  uint8_t major = 0, minor = 0;  // vs_2_x and ps_2_x are 2.1
  std::vector<Instruction> instructions;
  std::vector<Comment> comments;
  size_t tokenCount = 0;  // the whole stream, version and end token included
  size_t failedAt = 0;    // when refused: the token the reader stopped at
};

// Reads tokens[0..maxTokens) up to the end token. Nothing past maxTokens is
// read; a stream that is not a well-formed shader of its model (unknown
// version, opcode, register, count, a comment or an instruction running past
// the end, no end token) is refused with a message naming what and where.
bool ReadShader(const uint32_t* tokens, size_t maxTokens, ParsedShader& shader, std::string& error);

// Whether an opcode of a model writes a destination and how many source and
// literal tokens follow it; false for an opcode the model does not have (dcl
// has its own form: a usage token and a destination).
bool InstructionForm(uint16_t opcode, ShaderStage stage, uint8_t major, uint8_t minor, bool& destination,
                     int& sources, int& literals);

// Number of float, integer and boolean constant registers of a shader model.
unsigned FloatConstantCount(ShaderStage stage, uint8_t major);
constexpr unsigned kIntConstantCount = 16, kBoolConstantCount = 16;

// The opcode's assembly mnemonic ("mov", "texld", …) in the given model; null
// for an opcode with no name there. The assembler and the disassembler use it.
const char* OpcodeName(uint16_t opcode, ShaderStage stage, uint8_t major, uint8_t minor);

}  // namespace prism::d3d9::bytecode
