// The drawn shader table: each shader written out in assembly and assembled
// by hand from the token format, field by field.
#include "shader_cases.h"

#include "token_builder.h"

namespace bytecode_tests {
namespace {

constexpr ShaderStage kVS = ShaderStage::Vertex, kPS = ShaderStage::Pixel;
constexpr uint8_t kX = 1, kY = 2, kZ = 4, kW = 8, kXY = 3, kXYZ = 7, kZW = 12;
// Swizzles: two bits per component, x first.
constexpr uint8_t Swz(int x, int y, int z, int w) { return static_cast<uint8_t>(x | y << 2 | z << 4 | w << 6); }

uint32_t R(uint32_t n, uint8_t mask = 0xF) { return Dst(kTemp, n, mask); }
uint32_t r(uint32_t n, uint8_t swizzle = kXYZW, uint8_t modifier = kSrcNone) { return Src(kTemp, n, swizzle, modifier); }
uint32_t c(uint32_t n, uint8_t swizzle = kXYZW, uint8_t modifier = kSrcNone) { return Src(kConst, n, swizzle, modifier); }
uint32_t v(uint32_t n, uint8_t swizzle = kXYZW, uint8_t modifier = kSrcNone) { return Src(kInput, n, swizzle, modifier); }
uint32_t t(uint32_t n, uint8_t swizzle = kXYZW, uint8_t modifier = kSrcNone) {
  return Src(kAddrOrTexture, n, swizzle, modifier);
}
uint32_t Relative(uint32_t source) { return source | kParameterRelative; }
uint32_t Cmp(uint8_t comparison) { return uint32_t{comparison} << 16; }
const uint32_t kOPos = Dst(kRastOut, 0), kOT0 = Dst(kTexCrdOrOutput, 0);

// The pixel stage of the vertex cases: the first texture coordinate as it came.
ShaderText PassTexCoord() {
  return {"ps_2_0\ndcl t0\nmov oC0, t0\n",
          Stream(kPS, 2, 0).Dcl(0x80000000u, Dst(kAddrOrTexture, 0)).Op(kMov, {Dst(kColorOut, 0), t(0)}).End()};
}

// The vertex stage of the pixel cases: oD0 = c0, oD1 = c1, oT0-oT3 = c2-c5.
ShaderText FeedRegisters() {
  return {"vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\nmov oD1, c1\nmov oT0, c2\nmov oT1, c3\n"
          "mov oT2, c4\nmov oT3, c5\n",
          Stream(kVS, 1, 1)
              .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
              .Op(kMov, {kOPos, v(0)})
              .Op(kMov, {Dst(kAttrOut, 0), c(0)})
              .Op(kMov, {Dst(kAttrOut, 1), c(1)})
              .Op(kMov, {kOT0, c(2)})
              .Op(kMov, {Dst(kTexCrdOrOutput, 1), c(3)})
              .Op(kMov, {Dst(kTexCrdOrOutput, 2), c(4)})
              .Op(kMov, {Dst(kTexCrdOrOutput, 3), c(5)})
              .End()};
}

Registers Feed(Vec4 d0, Vec4 d1, Vec4 t0, Vec4 t1, Vec4 t2 = {}, Vec4 t3 = {}) {
  return {{{0, d0}, {1, d1}, {2, t0}, {3, t1}, {4, t2}, {5, t3}}, 0};
}

}  // namespace

std::vector<DrawCase> DrawCases() {
  std::vector<DrawCase> cases;
  const Vec4 attribute = {1, 2, 3, 1};

  cases.push_back({"vs_1_1 mad, add with a negated source, mul by a replicated component",
                   {"vs_1_1\ndcl_position v0\nmov oPos, v0\nmad r0, c4, c5, c6\nadd r0, r0, -c7\nmul oT0, r0, c8.x\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kMad, {R(0), c(4), c(5), c(6)})
                        .Op(kAdd, {R(0), r(0), c(7, kXYZW, kSrcNeg)})
                        .Op(kMul, {kOT0, r(0), c(8, kXXXX)})
                        .End()},
                   PassTexCoord(),
                   {{{4, {1, 2, 3, 4}}, {5, {2, 2, 2, 2}}, {6, {1, 1, 1, 1}}, {7, {.5f, .5f, .5f, .5f}}, {8, {2, 0, 0, 0}}}},
                   {},
                   attribute,
                   {5, 9, 13, 17}});

  cases.push_back({"vs_1_1 m4x4, dp3, dp4 and write masks on an input matched by usage",
                   {"vs_1_1\ndcl_position v0\ndcl_texcoord0 v1\nmov oPos, v0\nm4x4 r0, v1, c10\ndp3 r1.x, v1, c14\n"
                    "dp4 r1.y, v1, c14\nmov oT0.xy, r0\nmov oT0.zw, r1.xxxy\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Dcl(DclUsage(kUsageTexCoord), Dst(kInput, 1))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kM4x4, {R(0), v(1), c(10)})
                        .Op(kDp3, {R(1, kX), v(1), c(14)})
                        .Op(kDp4, {R(1, kY), v(1), c(14)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0, kXY), r(0)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0, kZW), r(1, Swz(0, 0, 0, 1))})
                        .End()},
                   PassTexCoord(),
                   {{{10, {1, 0, 0, 0}}, {11, {0, 2, 0, 0}}, {12, {0, 0, 1, 1}}, {13, {1, 1, 1, 1}}, {14, {1, 1, 1, 10}}}},
                   {},
                   attribute,
                   {1, 4, 6, 16}});

  cases.push_back({"vs_1_1 rcp, rsq, exp and log of replicated scalars",
                   {"vs_1_1\ndcl_position v0\nmov oPos, v0\nrcp r0.x, c20.x\nrsq r0.y, c20.y\nexp r0.z, c20.z\n"
                    "log r0.w, c20.w\nmov oT0, r0\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kRcp, {R(0, kX), c(20, kXXXX)})
                        .Op(kRsq, {R(0, kY), c(20, kYYYY)})
                        .Op(kExp, {R(0, kZ), c(20, kZZZZ)})
                        .Op(kLog, {R(0, kW), c(20, kWWWW)})
                        .Op(kMov, {kOT0, r(0)})
                        .End()},
                   PassTexCoord(),
                   {{{20, {4, 16, 3, .25f}}}},
                   {},
                   attribute,
                   {.25f, .25f, 8, -2}});

  cases.push_back({"vs_1_1 lit and slt",
                   {"vs_1_1\ndcl_position v0\nmov oPos, v0\nlit r0, c23\nslt r1, c21, c22\nmad oT0, r1, c24.x, r0\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kLit, {R(0), c(23)})
                        .Op(kSlt, {R(1), c(21), c(22)})
                        .Op(kMad, {kOT0, r(1), c(24, kXXXX), r(0)})
                        .End()},
                   PassTexCoord(),
                   {{{21, {1, 2, 3, 4}}, {22, {2, 2, 2, 2}}, {23, {.5f, .5f, 0, 2}}, {24, {10, 0, 0, 0}}}},
                   {},
                   attribute,
                   {11, .5f, .25f, 1}});

  cases.push_back({"vs_1_1 c[a0.x + n] and def over the register set by the program",
                   {"vs_1_1\ndef c30, 7, 8, 9, 10\ndcl_position v0\nmov oPos, v0\nmov a0.x, c0.x\nmov r0, c[a0.x + 31]\n"
                    "add oT0, r0, c30\n",
                    Stream(kVS, 1, 1)
                        .Def(30, 7, 8, 9, 10)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kMov, {Dst(kAddrOrTexture, 0, kX), c(0, kXXXX)})
                        .Op(kMov, {R(0), Relative(c(31))})
                        .Op(kAdd, {kOT0, r(0), c(30)})
                        .End()},
                   PassTexCoord(),
                   {{{0, {2, 0, 0, 0}}, {30, {100, 100, 100, 100}}, {33, {1, 2, 3, 4}}}},
                   {},
                   attribute,
                   {8, 10, 12, 14}});

  cases.push_back({"vs_1_1 expp of a replicated scalar",
                   {"vs_1_1\ndcl_position v0\nmov oPos, v0\nexpp oT0, c0.x\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kExpP, {kOT0, c(0, kXXXX)})
                        .End()},
                   PassTexCoord(),
                   {{{0, {2.5f, 0, 0, 0}}}},
                   {},
                   attribute,
                   {4, .5f, 5.656854f, 1}});

  cases.push_back({"vs_1_1 frc, m3x2, sge, dst and max",
                   {"vs_1_1\ndcl_position v0\nmov oPos, v0\nfrc r1, c1\nm3x2 r2.xy, c2, c3\nsge r3, c1, c5\n"
                    "dst r4, c6, c7\nmax r5, r1, r3\nmov oT0.x, r2.y\nadd oT0.y, r4.y, r5.y\nmul oT0.z, r4.z, r5.x\n"
                    "add oT0.w, r1.x, r3.w\n",
                    Stream(kVS, 1, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kFrc, {R(1), c(1)})
                        .Op(kM3x2, {R(2, kXY), c(2), c(3)})
                        .Op(kSge, {R(3), c(1), c(5)})
                        .Op(kDst, {R(4), c(6), c(7)})
                        .Op(kMax, {R(5), r(1), r(3)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0, kX), r(2, kYYYY)})
                        .Op(kAdd, {Dst(kTexCrdOrOutput, 0, kY), r(4, kYYYY), r(5, kYYYY)})
                        .Op(kMul, {Dst(kTexCrdOrOutput, 0, kZ), r(4, kZZZZ), r(5, kXXXX)})
                        .Op(kAdd, {Dst(kTexCrdOrOutput, 0, kW), r(1, kXXXX), r(3, kWWWW)})
                        .End()},
                   PassTexCoord(),
                   {{{1, {1.25f, -.25f, 2, 0}}, {2, {1, 2, 3, 0}}, {3, {1, 0, 0, 0}}, {4, {0, 1, 1, 0}},
                     {5, {1, 0, 3, 0}}, {6, {9, 2, 3, 9}}, {7, {9, 4, 9, 5}}}},
                   {},
                   attribute,
                   {5, 8.75f, 3, 1.25f}});

  auto flowControl = [&](const char* name, uint16_t bools, Vec4 expected) {
    cases.push_back({name,
                     {"vs_2_0\ndefi i0, 3, 0, 1, 0\ndcl_position v0\nmov oPos, v0\nmov r0, c0\nrep i0\nadd r0, r0, c1\n"
                      "endrep\nif b0\ncall l0\nendif\nmov oT0, r0\nret\nlabel l0\nadd r0, r0, c2\nret\n",
                      Stream(kVS, 2, 0)
                          .Op(kDefI, {Dst(kConstInt, 0), 3, 0, 1, 0})
                          .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                          .Op(kMov, {kOPos, v(0)})
                          .Op(kMov, {R(0), c(0)})
                          .Op(kRep, {Src(kConstInt, 0)})
                          .Op(kAdd, {R(0), r(0), c(1)})
                          .Op(kEndRep, {})
                          .Op(kIf, {Src(kConstBool, 0)})
                          .Op(kCall, {Src(kLabelReg, 0)})
                          .Op(kEndIf, {})
                          .Op(kMov, {kOT0, r(0)})
                          .Op(kRet, {})
                          .Op(kLabel, {Src(kLabelReg, 0)})
                          .Op(kAdd, {R(0), r(0), c(2)})
                          .Op(kRet, {})
                          .End()},
                     PassTexCoord(),
                     {{{1, {1, 2, 0, 0}}, {2, {0, 0, 5, 7}}}, bools},
                     {},
                     attribute,
                     expected});
  };
  flowControl("vs_2_0 rep, if b0 true, call and label", 1, {3, 6, 5, 7});
  flowControl("vs_2_0 rep, if b0 false skips the call", 0, {3, 6, 0, 0});

  cases.push_back({"vs_2_0 loop aL over c[aL], mova rounding and c[a0.x + n]",
                   {"vs_2_0\ndefi i1, 4, 40, 1, 0\ndcl_position v0\nmov oPos, v0\nmov r0, c0\nloop aL, i1\n"
                    "add r0, r0, c[aL]\nendloop\nmova a0.x, c1.x\nadd oT0, r0, c[a0.x + 50]\n",
                    Stream(kVS, 2, 0)
                        .Op(kDefI, {Dst(kConstInt, 1), 4, 40, 1, 0})
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kMov, {R(0), c(0)})
                        .Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 1)})
                        .Op(kAdd, {R(0), r(0), Relative(c(0)), Src(kLoopCounter, 0, kXXXX)})
                        .Op(kEndLoop, {})
                        .Op(kMova, {Dst(kAddrOrTexture, 0, kX), c(1, kXXXX)})
                        .Op(kAdd, {kOT0, r(0), Relative(c(50)), Src(kAddrOrTexture, 0, kXXXX)})
                        .End()},
                   PassTexCoord(),
                   {{{1, {1.6f, 0, 0, 0}}, {40, {1, 0, 0, 0}}, {41, {0, 1, 0, 0}}, {42, {0, 0, 1, 0}}, {43, {0, 0, 0, 1}},
                     {52, {1000, 0, 0, 0}}}},
                   {},
                   attribute,
                   {1001, 1, 1, 1}});

  cases.push_back({"vs_2_0 sincos, nrm, pow, abs and crs",
                   {"vs_2_0\ndcl_position v0\nmov oPos, v0\nsincos r1.xy, c2.x, c3, c4\nnrm r2, c5\npow r3.x, c6.x, c6.y\n"
                    "abs r4, c6\ncrs r5.xyz, c7, c8\nmov oT0.x, r1.x\nadd oT0.y, r2.x, r2.z\nmov oT0.z, r3.x\n"
                    "add oT0.w, r4.z, r5.z\n",
                    Stream(kVS, 2, 0)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kSinCos, {R(1, kXY), c(2, kXXXX), c(3), c(4)})
                        .Op(kNrm, {R(2), c(5)})
                        .Op(kPow, {R(3, kX), c(6, kXXXX), c(6, kYYYY)})
                        .Op(kAbs, {R(4), c(6)})
                        .Op(kCrs, {R(5, kXYZ), c(7), c(8)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0, kX), r(1, kXXXX)})
                        .Op(kAdd, {Dst(kTexCrdOrOutput, 0, kY), r(2, kXXXX), r(2, kZZZZ)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0, kZ), r(3, kXXXX)})
                        .Op(kAdd, {Dst(kTexCrdOrOutput, 0, kW), r(4, kZZZZ), r(5, kZZZZ)})
                        .End()},
                   PassTexCoord(),
                   {{{2, {0, 0, 0, 0}}, {5, {3, 0, 4, 0}}, {6, {2, 3, -1.5f, 0}}, {7, {1, 0, 0, 0}}, {8, {0, 1, 0, 0}}}},
                   {},
                   attribute,
                   {1, 1.4f, 8, 2.5f}});

  cases.push_back({"vs_2_x setp, predicated writes with and without not",
                   {"vs_2_x\ndcl_position v0\nmov oPos, v0\nmov r0, c0\nsetp_gt p0, c0, c1\n(p0) mov r0, c2\n"
                    "(!p0.x) add r0.x, r0.x, c3.x\nmov oT0, r0\n",
                    Stream(kVS, 2, 1)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kMov, {R(0), c(0)})
                        .Op(kSetP, {Dst(kPredicate, 0), c(0), c(1)}, Cmp(kCmpGt))
                        .Op(kMov, {R(0), Src(kPredicate, 0), c(2)}, kInstructionPredicated)
                        .Op(kAdd, {R(0, kX), Src(kPredicate, 0, kXXXX, kSrcNot), r(0, kXXXX), c(3, kXXXX)},
                            kInstructionPredicated)
                        .Op(kMov, {kOT0, r(0)})
                        .End()},
                   PassTexCoord(),
                   {{{0, {1, 2, 3, 4}}, {1, {2, 2, 2, 2}}, {2, {9, 9, 9, 9}}, {3, {10, 1, 5, 6}}}},
                   {},
                   attribute,
                   {11, 2, 9, 9}});

  cases.push_back({"vs_2_x rep with break_ge, then if_lt",
                   {"vs_2_x\ndefi i0, 10, 0, 0, 0\ndcl_position v0\nmov oPos, v0\nmov r1, c0\nrep i0\n"
                    "add r1.x, r1.x, c3.y\nbreak_ge r1.x, c3.z\nendrep\nif_lt r1.x, c3.w\nmov r1.y, c3.z\nendif\n"
                    "mov oT0, r1\n",
                    Stream(kVS, 2, 1)
                        .Op(kDefI, {Dst(kConstInt, 0), 10, 0, 0, 0})
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Op(kMov, {kOPos, v(0)})
                        .Op(kMov, {R(1), c(0)})
                        .Op(kRep, {Src(kConstInt, 0)})
                        .Op(kAdd, {R(1, kX), r(1, kXXXX), c(3, kYYYY)})
                        .Op(kBreakC, {r(1, kXXXX), c(3, kZZZZ)}, Cmp(kCmpGe))
                        .Op(kEndRep, {})
                        .Op(kIfC, {r(1, kXXXX), c(3, kWWWW)}, Cmp(kCmpLt))
                        .Op(kMov, {R(1, kY), c(3, kZZZZ)})
                        .Op(kEndIf, {})
                        .Op(kMov, {kOT0, r(1)})
                        .End()},
                   PassTexCoord(),
                   {{{0, {1, 2, 3, 4}}, {3, {10, 1, 5, 6}}}},
                   {},
                   attribute,
                   {5, 5, 3, 4}});

  cases.push_back({"vs_3_0 output semantics, saturated colour and texldl from a vertex sampler; ps_3_0 inputs by semantic",
                   {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord2 o1\ndcl_color0 o2\ndcl_2d s0\nmov o0, v0\n"
                    "texldl r0, c0, s0\nmov o1, r0\nmov o2, c1\n",
                    Stream(kVS, 3, 0)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Dcl(DclUsage(kUsagePosition), Dst(kTexCrdOrOutput, 0))
                        .Dcl(DclUsage(kUsageTexCoord, 2), Dst(kTexCrdOrOutput, 1))
                        .Dcl(DclUsage(kUsageColor), Dst(kTexCrdOrOutput, 2))
                        .Dcl(DclSampler(kSampler2D), Dst(kSampler, 0))
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0), v(0)})
                        .Op(kTexLdl, {R(0), c(0), Src(kSampler, 0)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 1), r(0)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 2), c(1)})
                        .End()},
                   {"ps_3_0\ndcl_texcoord2 v1\ndcl_color0 v0\nadd oC0, v1, v0\n",
                    Stream(kPS, 3, 0)
                        .Dcl(DclUsage(kUsageTexCoord, 2), Dst(kInput, 1))
                        .Dcl(DclUsage(kUsageColor), Dst(kInput, 0))
                        .Op(kAdd, {Dst(kColorOut, 0), v(1), v(0)})
                        .End()},
                   {{{0, {.25f, .25f, 0, 0}}, {1, {2, .5f, -1, 1}}}},
                   {},
                   attribute,
                   {2, .5f, 0, 2}});

  cases.push_back({"ps_1_1 tex, co-issued pair reading the register its partner writes",
                   FeedRegisters(),
                   {"ps_1_1\ndef c1, 0, 0, 0.25, 0\ntex t0\nmov r0, c1\nmul r0.rgb, t0, v0\n+mov r0.a, r0.b\n",
                    Stream(kPS, 1, 1)
                        .Def(1, 0, 0, .25f, 0)
                        .Op(kTex, {Dst(kAddrOrTexture, 0)})
                        .Op(kMov, {R(0), c(1)})
                        .Op(kMul, {R(0, kXYZ), t(0), v(0)})
                        .Op(kMov, {R(0, kW), r(0, kZZZZ)}, kInstructionCoIssue)
                        .End()},
                   Feed({.5f, .5f, .5f, .5f}, {}, {.25f, .25f, 0, 1}, {}),
                   {},
                   attribute,
                   {.5f, 0, 0, .25f}});

  cases.push_back({"ps_1_1 _bias, 1-x, _bx2 sources and _x2, _d2, _sat results",
                   FeedRegisters(),
                   {"ps_1_1\nadd_x2 r0, v0_bias, c0\nmad_d2 r1, 1-v1, c1, -c0\nadd r0, r0, r1\nadd_sat r0, r0, v1_bx2\n",
                    Stream(kPS, 1, 1)
                        .Op(kAdd, {Dst(kTemp, 0, 0xF, 0, 1), v(0, kXYZW, kSrcBias), c(0)})
                        .Op(kMad, {Dst(kTemp, 1, 0xF, 0, -1), v(1, kXYZW, kSrcComp), c(1), c(0, kXYZW, kSrcNeg)})
                        .Op(kAdd, {R(0), r(0), r(1)})
                        .Op(kAdd, {Dst(kTemp, 0, 0xF, kDstSaturate), r(0), v(1, kXYZW, kSrcSign)})
                        .End()},
                   Feed({.5f, .5f, .5f, .5f}, {.25f, .75f, 1, 0}, {}, {}),
                   {{{0, {.25f, .125f, 0, .2f}}, {1, {1, 1, 1, 1}}}},
                   attribute,
                   {.25f, .8125f, 1, 0}});

  cases.push_back({"ps_1_3 texcoord clamps, cnd on r0.a, cmp",
                   FeedRegisters(),
                   {"ps_1_3\ntexcoord t0\nmov r0, c2\ncnd r0, r0.a, t0, c1\ncmp r1, c0, r0, c1\nmov r0, r1\n",
                    Stream(kPS, 1, 3)
                        .Op(kTexCoord, {Dst(kAddrOrTexture, 0)})
                        .Op(kMov, {R(0), c(2)})
                        .Op(kCnd, {R(0), r(0, kWWWW), t(0), c(1)})
                        .Op(kCmp, {R(1), c(0), r(0), c(1)})
                        .Op(kMov, {R(0), r(1)})
                        .End()},
                   Feed({}, {}, {.25f, .75f, 2, .5f}, {}),
                   {{{0, {1, -1, 0, -.5f}}, {1, {.1f, .2f, .3f, .4f}}, {2, {0, 0, 0, .75f}}}},
                   attribute,
                   {.25f, .2f, 1, .4f}});

  cases.push_back({"ps_1_1 texm3x2pad and texm3x2tex: a coordinate from two dot products",
                   FeedRegisters(),
                   {"ps_1_1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
                    Stream(kPS, 1, 1)
                        .Op(kTex, {Dst(kAddrOrTexture, 0)})
                        .Op(kTexM3x2Pad, {Dst(kAddrOrTexture, 1), t(0)})
                        .Op(kTexM3x2Tex, {Dst(kAddrOrTexture, 2), t(0)})
                        .Op(kMov, {R(0), t(2)})
                        .End()},
                   Feed({}, {}, {.25f, .25f, 0, 1}, {.75f, 0, 0, 0}, {.25f, 0, 0, 0}),
                   {},
                   attribute,
                   {0, 1, 0, 1}});

  cases.push_back({"ps_1_2 texm3x3pad twice and texm3x3",
                   FeedRegisters(),
                   {"ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n",
                    Stream(kPS, 1, 2)
                        .Op(kTex, {Dst(kAddrOrTexture, 0)})
                        .Op(kTexM3x3Pad, {Dst(kAddrOrTexture, 1), t(0)})
                        .Op(kTexM3x3Pad, {Dst(kAddrOrTexture, 2), t(0)})
                        .Op(kTexM3x3, {Dst(kAddrOrTexture, 3), t(0)})
                        .Op(kMov, {R(0), t(3)})
                        .End()},
                   Feed({}, {}, {.25f, .25f, 0, 1}, {.25f, 9, 9, 0}, {.5f, 9, 9, 0}, {.75f, 9, 9, 0}),
                   {},
                   attribute,
                   {.25f, .5f, .75f, 1}});

  cases.push_back({"ps_1_2 texreg2gb and texdp3",
                   FeedRegisters(),
                   {"ps_1_2\ntexcoord t0\ntexreg2gb t1, t0\ntexdp3 t2, t0\nadd r0, t1, t2\n",
                    Stream(kPS, 1, 2)
                        .Op(kTexCoord, {Dst(kAddrOrTexture, 0)})
                        .Op(kTexReg2Gb, {Dst(kAddrOrTexture, 1), t(0)})
                        .Op(kTexDp3, {Dst(kAddrOrTexture, 2), t(0)})
                        .Op(kAdd, {R(0), t(1), t(2)})
                        .End()},
                   Feed({}, {}, {.25f, .75f, .25f, 0}, {}, {1, 0, 0, 0}),
                   {},
                   attribute,
                   {.25f, 1.25f, .25f, 1.25f}});

  cases.push_back({"ps_1_4 texcrd, texld of the destination's stage, phase",
                   FeedRegisters(),
                   {"ps_1_4\ntexcrd r1.rgb, t1\ntexld r0, t0\nphase\nadd r0.rgb, r0, r1\n",
                    Stream(kPS, 1, 4)
                        .Op(kTexCoord, {R(1, kXYZ), t(1)})
                        .Op(kTex, {R(0), t(0)})
                        .Op(kPhase, {})
                        .Op(kAdd, {R(0, kXYZ), r(0), r(1)})
                        .End()},
                   Feed({}, {}, {.25f, .25f, 0, 1}, {.5f, .25f, .125f, 9}),
                   {},
                   attribute,
                   {1.5f, .25f, .125f, 1}});

  cases.push_back({"ps_2_0 texld, dp2add, cmp and a def",
                   FeedRegisters(),
                   {"ps_2_0\ndef c5, 0.5, 0.5, 0.5, 1\ndcl t0\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\n"
                    "dp2add r1.x, t0, c0, c0.z\ncmp r2, c1, r0, c5\nadd r2.x, r2.x, r1.x\nmad oC0, v0, c2, r2\n",
                    Stream(kPS, 2, 0)
                        .Def(5, .5f, .5f, .5f, 1)
                        .Dcl(0x80000000u, Dst(kAddrOrTexture, 0))
                        .Dcl(0x80000000u, Dst(kInput, 0))
                        .Dcl(DclSampler(kSampler2D), Dst(kSampler, 0))
                        .Op(kTex, {R(0), t(0), Src(kSampler, 0)})
                        .Op(kDp2Add, {R(1, kX), t(0), c(0), c(0, kZZZZ)})
                        .Op(kCmp, {R(2), c(1), r(0), c(5)})
                        .Op(kAdd, {R(2, kX), r(2, kXXXX), r(1, kXXXX)})
                        .Op(kMad, {Dst(kColorOut, 0), v(0), c(2), r(2)})
                        .End()},
                   Feed({.5f, .5f, .5f, .5f}, {}, {.25f, .25f, 0, 1}, {}),
                   {{{0, {2, 2, .5f, 0}}, {1, {1, -1, 1, -1}}, {2, {0, 0, 1, 0}}}},
                   attribute,
                   {2.5f, .5f, .5f, 1}});

  auto texkill = [&](const char* name, Vec4 coordinate, Vec4 expected) {
    cases.push_back({name,
                     FeedRegisters(),
                     {"ps_2_0\ndcl t0\ntexkill t0\nmov oC0, c0\n",
                      Stream(kPS, 2, 0)
                          .Dcl(0x80000000u, Dst(kAddrOrTexture, 0))
                          .Op(kTexKill, {Dst(kAddrOrTexture, 0)})
                          .Op(kMov, {Dst(kColorOut, 0), c(0)})
                          .End()},
                     Feed({}, {}, coordinate, {}),
                     {{{0, {.5f, .25f, 1, 1}}}},
                     attribute,
                     expected});
  };
  texkill("ps_2_0 texkill of a negative coordinate discards", {.25f, -.5f, 0, 1}, kClear);
  texkill("ps_2_0 texkill of non-negative coordinates keeps", {.25f, .5f, 0, 1}, {.5f, .25f, 1, 1});

  cases.push_back({"ps_2_x setp_lt, predicated mov, if_gt and dsx",
                   FeedRegisters(),
                   {"ps_2_x\ndcl t0\nsetp_lt p0, t0, c0\nmov r0, c1\n(p0) mov r0, c2\nif_gt t0.x, c0.y\n"
                    "add r0.z, r0.z, c3.x\nendif\ndsx r1, c1\nadd oC0, r0, r1\n",
                    Stream(kPS, 2, 1)
                        .Dcl(0x80000000u, Dst(kAddrOrTexture, 0))
                        .Op(kSetP, {Dst(kPredicate, 0), t(0), c(0)}, Cmp(kCmpLt))
                        .Op(kMov, {R(0), c(1)})
                        .Op(kMov, {R(0), Src(kPredicate, 0), c(2)}, kInstructionPredicated)
                        .Op(kIfC, {t(0, kXXXX), c(0, kYYYY)}, Cmp(kCmpGt))
                        .Op(kAdd, {R(0, kZ), r(0, kZZZZ), c(3, kXXXX)})
                        .Op(kEndIf, {})
                        .Op(kDsx, {R(1), c(1)})
                        .Op(kAdd, {Dst(kColorOut, 0), r(0), r(1)})
                        .End()},
                   Feed({}, {}, {.25f, .25f, 0, 1}, {}),
                   {{{0, {.5f, 0, .5f, .5f}}, {1, {1, 1, 1, 1}}, {2, {0, 0, 0, 0}}, {3, {.5f, 0, 0, 0}}}},
                   attribute,
                   {0, 1, .5f, 1}});

  cases.push_back({"ps_3_0 loop aL over c[aL] and vPos",
                   {"vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord0 o1\nmov o0, v0\nmov o1, c2\n",
                    Stream(kVS, 3, 0)
                        .Dcl(DclUsage(kUsagePosition), Dst(kInput, 0))
                        .Dcl(DclUsage(kUsagePosition), Dst(kTexCrdOrOutput, 0))
                        .Dcl(DclUsage(kUsageTexCoord), Dst(kTexCrdOrOutput, 1))
                        .Op(kMov, {Dst(kTexCrdOrOutput, 0), v(0)})
                        .Op(kMov, {Dst(kTexCrdOrOutput, 1), c(2)})
                        .End()},
                   {"ps_3_0\ndefi i0, 3, 4, 1, 0\ndcl_texcoord0 v0\ndcl vPos.xy\nmov r0, c0\nloop aL, i0\n"
                    "add r0, r0, c[aL]\nendloop\nmov r1, c0\nmov r1.xy, vPos\nadd oC0, r0, r1\n",
                    Stream(kPS, 3, 0)
                        .Op(kDefI, {Dst(kConstInt, 0), 3, 4, 1, 0})
                        .Dcl(DclUsage(kUsageTexCoord), Dst(kInput, 0))
                        .Dcl(0x80000000u, Dst(kMiscType, 0, kXY))
                        .Op(kMov, {R(0), c(0)})
                        .Op(kLoop, {Src(kLoopCounter, 0), Src(kConstInt, 0)})
                        .Op(kAdd, {R(0), r(0), Relative(c(0)), Src(kLoopCounter, 0, kXXXX)})
                        .Op(kEndLoop, {})
                        .Op(kMov, {R(1), c(0)})
                        .Op(kMov, {R(1, kXY), Src(kMiscType, 0)})
                        .Op(kAdd, {Dst(kColorOut, 0), r(0), r(1)})
                        .End()},
                   {},
                   {{{4, {1, 0, 0, 0}}, {5, {0, 1, 0, 0}}, {6, {0, 0, 1, 0}}}},
                   attribute,
                   {3, 2, 1, 0}});
  return cases;
}

}  // namespace bytecode_tests
