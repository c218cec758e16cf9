// The published shader token format of shader models 1.1-3.0: version,
// instruction, parameter and comment tokens, and the values their fields take.
#pragma once

#include <cstdint>

namespace prism::d3d9::bytecode {

enum class ShaderStage : uint8_t { Vertex, Pixel };

// Opcodes (D3DSIO_*).
enum Opcode : uint16_t {
  kNop = 0, kMov, kAdd, kSub, kMad, kMul, kRcp, kRsq, kDp3, kDp4, kMin, kMax, kSlt, kSge, kExp, kLog, kLit, kDst,
  kLrp, kFrc, kM4x4, kM4x3, kM3x4, kM3x3, kM3x2, kCall, kCallNz, kLoop, kRet, kEndLoop, kLabel, kDcl, kPow, kCrs,
  kSgn, kAbs, kNrm, kSinCos, kRep, kEndRep, kIf, kIfC, kElse, kEndIf, kBreak, kBreakC, kMova, kDefB, kDefI,
  kTexCoord = 64, kTexKill, kTex, kTexBem, kTexBemL, kTexReg2Ar, kTexReg2Gb, kTexM3x2Pad, kTexM3x2Tex, kTexM3x3Pad,
  kTexM3x3Tex, kReserved0, kTexM3x3Spec, kTexM3x3VSpec, kExpP, kLogP, kCnd, kDef, kTexReg2Rgb, kTexDp3Tex,
  kTexM3x2Depth, kTexDp3, kTexM3x3, kTexDepth, kCmp, kBem, kDp2Add, kDsx, kDsy, kTexLdd, kSetP, kTexLdl, kBreakP,
  kPhase = 0xFFFD, kComment = 0xFFFE, kEnd = 0xFFFF,
};

// Register types (D3DSPR_*), split over bits 28-30 and 11-12 of a parameter.
enum RegisterType : uint8_t {
  kTemp = 0, kInput = 1, kConst = 2, kAddrOrTexture = 3, kRastOut = 4, kAttrOut = 5, kTexCrdOrOutput = 6,
  kConstInt = 7, kColorOut = 8, kDepthOut = 9, kSampler = 10, kConst2 = 11, kConst3 = 12, kConst4 = 13,
  kConstBool = 14, kLoopCounter = 15, kTempFloat16 = 16, kMiscType = 17, kLabelReg = 18, kPredicate = 19,
};

// Source modifiers (D3DSPSM_*).
enum SourceModifier : uint8_t {
  kSrcNone = 0, kSrcNeg, kSrcBias, kSrcBiasNeg, kSrcSign, kSrcSignNeg, kSrcComp, kSrcX2, kSrcX2Neg, kSrcDz,
  kSrcDw, kSrcAbs, kSrcAbsNeg, kSrcNot,
};

// Result modifiers (D3DSPDM_*), a bit set.
constexpr uint8_t kDstSaturate = 1, kDstPartialPrecision = 2, kDstCentroid = 4;

// Comparisons of ifc, breakc and setp (D3DSPC_*).
enum Comparison : uint8_t { kCmpGt = 1, kCmpEq, kCmpGe, kCmpLt, kCmpNe, kCmpLe };

// Sampler texture types of dcl (D3DSTT_*).
enum SamplerKind : uint8_t { kSamplerUnknown = 0, kSampler2D = 2, kSamplerCube = 3, kSamplerVolume = 4 };

// Declaration usages (D3DDECLUSAGE_*).
enum Usage : uint8_t {
  kUsagePosition = 0, kUsageBlendWeight, kUsageBlendIndices, kUsageNormal, kUsagePSize, kUsageTexCoord,
  kUsageTangent, kUsageBinormal, kUsageTessFactor, kUsagePositionT, kUsageColor, kUsageFog, kUsageDepth,
  kUsageSample,
};

constexpr uint32_t kVertexVersionPrefix = 0xFFFE0000u;
constexpr uint32_t kPixelVersionPrefix = 0xFFFF0000u;
constexpr uint32_t kEndToken = 0x0000FFFFu;

constexpr uint32_t kInstructionPredicated = 1u << 28;
constexpr uint32_t kInstructionCoIssue = 1u << 30;
constexpr uint32_t kParameterRelative = 1u << 13;

inline uint16_t OpcodeOf(uint32_t token) { return static_cast<uint16_t>(token & 0xFFFF); }
inline uint8_t ControlsOf(uint32_t token) { return static_cast<uint8_t>((token >> 16) & 0xFF); }
inline uint32_t InstructionLengthOf(uint32_t token) { return (token >> 24) & 0xF; }
inline uint32_t CommentLengthOf(uint32_t token) { return (token >> 16) & 0x7FFF; }
inline uint8_t RegisterTypeOf(uint32_t token) {
  return static_cast<uint8_t>(((token >> 28) & 0x7) | ((token >> 8) & 0x18));
}
inline uint32_t RegisterNumberOf(uint32_t token) { return token & 0x7FF; }

// Packs a register type into a parameter token's two fields.
inline uint32_t RegisterTypeBits(uint8_t type) {
  return (static_cast<uint32_t>(type & 0x7) << 28) | (static_cast<uint32_t>(type & 0x18) << 8);
}

}  // namespace prism::d3d9::bytecode
