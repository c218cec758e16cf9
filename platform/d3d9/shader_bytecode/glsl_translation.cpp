// Shader instructions to GLSL 3.30: every register a global vec4 (so
// subroutines see them), each instruction computed into a temporary and then
// written through its mask, modifiers and predicate.
#include "glsl_translation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace prism::d3d9::bytecode {
namespace {

constexpr int V(int major, int minor) { return major * 16 + minor; }

const char* const kUsageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE",
                                   "TEXCOORD", "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT",
                                   "COLOR", "FOG", "DEPTH", "SAMPLE"};

std::string VaryingName(uint8_t usage, uint8_t index) {
  return std::string("prism_v_") + kUsageNames[usage] + std::to_string(index);
}

void Append(std::string& out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out += text;
}

std::string Float(float value) {
  if (std::isnan(value)) value = 0.0f;
  if (std::isinf(value)) value = value > 0 ? 3.4028235e38f : -3.4028235e38f;
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string s = text;
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

float AsFloat(uint32_t bits) {
  float f;
  static_assert(sizeof f == sizeof bits);
  __builtin_memcpy(&f, &bits, sizeof f);
  return f;
}

const char* CompareOperator(uint8_t comparison) {
  static const char* const kOps[] = {"", ">", "==", ">=", "<", "!=", "<="};
  return comparison >= 1 && comparison <= 6 ? kOps[comparison] : "==";
}
const char* CompareFunction(uint8_t comparison) {
  static const char* const kFns[] = {"", "greaterThan", "equal", "greaterThanEqual", "lessThan", "notEqual",
                                     "lessThanEqual"};
  return comparison >= 1 && comparison <= 6 ? kFns[comparison] : "equal";
}

std::string Swizzle(uint8_t swizzle) {
  if (swizzle == 0xE4) return "";
  std::string s = ".";
  for (int i = 0; i < 4; ++i) s += "xyzw"[(swizzle >> (2 * i)) & 3];
  return s;
}

// A global vec4 array, zero from the start (initialised where it is declared,
// so no stage reads it before main() has run).
std::string ZeroArray(const char* name, unsigned count) {
  std::string s = "vec4 " + std::string(name) + "[" + std::to_string(count) + "] = vec4[](";
  for (unsigned i = 0; i < count; ++i) s += i ? ", vec4(0.0)" : "vec4(0.0)";
  return s + ");\n";
}

std::string Mask(uint8_t mask) {
  std::string s = ".";
  for (int i = 0; i < 4; ++i)
    if (mask & (1 << i)) s += "xyzw"[i];
  return s;
}

class Translator {
 public:
  Translator(const ParsedShader& shader, TranslatedShader& out) : m_shader(shader), m_out(out) {
    m_version = V(shader.major, shader.minor);
    m_ps = shader.stage == ShaderStage::Pixel;
    m_prefix = m_ps ? "ps_" : "vs_";
  }

  bool Translate(std::string& error) {
    m_out.stage = m_shader.stage;
    m_out.major = m_shader.major;
    m_out.minor = m_shader.minor;
    CollectDeclarations();
    // The main body runs to the first label; each label's body to its ret.
    std::string* body = &m_main;
    int depth = 1;
    for (size_t i = 0; i < m_shader.instructions.size(); ++i) {
      const Instruction& ins = m_shader.instructions[i];
      if (ins.opcode == kLabel) {
        const unsigned label = ins.sources[0].number;
        if (m_functions.count(label)) {
          error = "label defined twice";
          return false;
        }
        body = &m_functions[label];
        depth = 1;
        continue;
      }
      const bool pairNext = i + 1 < m_shader.instructions.size() && m_shader.instructions[i + 1].coIssue;
      if (!Emit(ins, *body, depth, pairNext, error)) return false;
    }
    for (unsigned label : m_calledLabels)
      if (!m_functions.count(label)) {
        error = "call of a label that is not defined";
        return false;
      }
    if (m_ps && m_version < V(2, 0)) Temp(0);  // r0 is the colour ps_1_x leaves
    Assemble();
    return true;
  }

 private:
  // --- declarations --------------------------------------------------------

  void CollectDeclarations() {
    for (const auto& ins : m_shader.instructions) {
      if (ins.opcode == kDcl) {
        const auto& d = ins.destination;
        if (d.type == kSampler) {
          m_samplerKinds[d.number] = ins.samplerKind;
        } else if (d.type == kInput && !m_ps) {
          m_out.inputs.push_back({ins.usage, ins.usageIndex, static_cast<int>(d.number), "prism_in" + std::to_string(d.number)});
        } else if (d.type == kInput && m_version >= V(3, 0)) {
          m_psInputs.push_back({d.number, ins.usage, ins.usageIndex, d.mask});
        } else if (d.type == kTexCrdOrOutput) {
          m_vsOutputs.push_back({d.number, ins.usage, ins.usageIndex, d.mask});
        } else if (d.type == kInput || d.type == kAddrOrTexture) {
          m_declaredPs2.insert((d.type == kInput ? 0 : 100) + d.number);
        }
        if (d.modifiers & kDstCentroid) m_centroid = true;
      } else if (ins.opcode == kDef) {
        m_floatDefs[ins.destination.number] = ins.literal;
      } else if (ins.opcode == kDefI) {
        m_intDefs[ins.destination.number] = ins.literal;
      } else if (ins.opcode == kDefB) {
        m_boolDefs[ins.destination.number] = ins.literal[0] != 0;
      }
    }
  }

  // --- operands ------------------------------------------------------------

  std::string Address(const RelativeAddress& a) {
    if (a.type == kLoopCounter) return "aL";
    return std::string("a0.") + "xyzw"[a.component & 3];
  }

  // A register as a vec4 expression, `offset` registers past the operand's
  // own (the rows of m4x4 and its kin).
  std::string Register(const SourceParameter& s, unsigned offset = 0) {
    const unsigned n = s.number + offset;
    switch (s.type) {
      case kTemp: return Temp(n);
      case kInput:
        if (s.relative) return "v[clamp(" + Address(s.address) + " + " + std::to_string(n) + ", 0, " + std::to_string(InputCount() - 1) + ")]";
        return "v[" + std::to_string(n) + "]";
      case kConst:
        if (s.relative) {
          m_floatRelative = true;
          return m_prefix + "cf(" + Address(s.address) + " + " + std::to_string(n) + ")";
        }
        if (n < 256 && m_floatDefs.count(n)) return "prism_def" + std::to_string(n);
        if (n < 256) m_out.floatsRead.set(n);
        return m_prefix + "c[" + std::to_string(std::min(n, FloatConstantCount(m_shader.stage, m_shader.major) - 1)) + "]";
      case kAddrOrTexture:
        if (!m_ps) return "vec4(a0)";
        if (m_version >= V(1, 4)) return TexCoord(n);
        m_tRegisters = true;
        return "t[" + std::to_string(n) + "]";
      case kConstInt: return "vec4(" + IntRegister(n) + ")";
      case kConstBool: return "vec4(" + BoolRegister(n) + " ? 1.0 : 0.0)";
      case kLoopCounter: return "vec4(float(aL))";
      case kMiscType: return n == 0 ? "prism_vpos" : "vec4(prism_vface)";
      case kPredicate: return "vec4(p0)";
      case kTexCrdOrOutput: return "o[" + std::to_string(n) + "]";
      default: return "vec4(0.0)";
    }
  }

  std::string Source(const SourceParameter& s, unsigned offset = 0) {
    const std::string x = "(" + Register(s, offset) + Swizzle(s.swizzle) + ")";
    switch (s.modifier) {
      case kSrcNeg: return "(-" + x + ")";
      case kSrcBias: return "(" + x + " - 0.5)";
      case kSrcBiasNeg: return "(0.5 - " + x + ")";
      case kSrcSign: return "(2.0 * " + x + " - 1.0)";
      case kSrcSignNeg: return "(1.0 - 2.0 * " + x + ")";
      case kSrcComp: return "(1.0 - " + x + ")";
      case kSrcX2: return "(2.0 * " + x + ")";
      case kSrcX2Neg: return "(-2.0 * " + x + ")";
      case kSrcAbs: return "abs" + x;
      case kSrcAbsNeg: return "(-abs" + x + ")";
      default: return x;  // dz and dw are texld's; not is the predicate's
    }
  }

  // One component of a source (the one a replicate swizzle picks; w when none).
  std::string Scalar(const SourceParameter& s, int component = 3) { return Source(s) + "." + "xyzw"[component]; }

  std::string Condition(const SourceParameter& p) {
    const std::string c = std::string("p0.") + "xyzw"[p.swizzle & 3];
    return p.modifier == kSrcNot ? "!" + c : c;
  }

  std::string Temp(unsigned n) {
    m_temps.insert(n);
    return "r" + std::to_string(n);
  }
  std::string IntRegister(unsigned n) {
    if (m_intDefs.count(n)) return "prism_defi" + std::to_string(n);
    m_out.intsRead |= static_cast<uint16_t>(1u << n);
    return m_prefix + "i[" + std::to_string(n) + "]";
  }
  std::string BoolRegister(unsigned n) {
    if (m_boolDefs.count(n)) return m_boolDefs[n] ? "true" : "false";
    m_out.boolsRead |= static_cast<uint16_t>(1u << n);
    return "((" + m_prefix + "b >> " + std::to_string(n) + "u & 1u) != 0u)";
  }
  std::string TexCoord(unsigned n) {
    m_texCoordsRead.insert(n);
    return "tc[" + std::to_string(n) + "]";
  }
  unsigned InputCount() const { return m_ps ? (m_version >= V(3, 0) ? 10 : 2) : 16; }

  // A sampler's kind: declared (models 2 and 3), else given by the first
  // instruction that samples it (ps_1_x: cube for texm3x3tex and its kin).
  uint8_t Kind(unsigned n, uint8_t defaultKind = kSampler2D) {
    return m_samplerKinds.emplace(n, defaultKind).first->second;
  }
  std::string Sampler(unsigned n, uint8_t defaultKind = kSampler2D) {
    Kind(n, defaultKind);
    m_samplersUsed.insert(n);
    return m_prefix + "s" + std::to_string(n);
  }
  // The coordinate components a sampler's kind takes.
  std::string Coordinate(unsigned sampler, const std::string& v, uint8_t defaultKind = kSampler2D) {
    return Kind(sampler, defaultKind) == kSampler2D ? v + ".xy" : v + ".xyz";
  }

  // --- instructions --------------------------------------------------------

  // The value an instruction computes, as a vec4 expression; empty when the
  // instruction is not a computation (flow control, texture side effects).
  std::string Value(const Instruction& ins, std::string& body, int depth) {
    const auto& s = ins.sources;
    auto S = [&](size_t i) { return Source(s[i]); };
    switch (ins.opcode) {
      case kMov: case kMova: return S(0);
      case kAdd: return S(0) + " + " + S(1);
      case kSub: return S(0) + " - " + S(1);
      case kMul: return S(0) + " * " + S(1);
      case kMad: return S(0) + " * " + S(1) + " + " + S(2);
      case kRcp: return "vec4(1.0 / " + Scalar(s[0]) + ")";
      case kRsq: return "vec4(inversesqrt(abs(" + Scalar(s[0]) + ")))";
      case kDp3: return "vec4(dot(" + S(0) + ".xyz, " + S(1) + ".xyz))";
      case kDp4: return "vec4(dot(" + S(0) + ", " + S(1) + "))";
      case kMin: return "min(" + S(0) + ", " + S(1) + ")";
      case kMax: return "max(" + S(0) + ", " + S(1) + ")";
      case kSlt: return "vec4(lessThan(" + S(0) + ", " + S(1) + "))";
      case kSge: return "vec4(greaterThanEqual(" + S(0) + ", " + S(1) + "))";
      case kExp: return "vec4(exp2(" + Scalar(s[0]) + "))";
      case kLog: case kLogP: return "vec4(log2(abs(" + Scalar(s[0]) + ")))";
      case kExpP:
        if (m_version >= V(2, 0)) return "vec4(exp2(" + Scalar(s[0]) + "))";
        return "prism_expp(" + Scalar(s[0]) + ")";
      case kLit: return "prism_lit(" + S(0) + ")";
      case kDst: return "vec4(1.0, " + S(0) + ".y * " + S(1) + ".y, " + S(0) + ".z, " + S(1) + ".w)";
      case kLrp: return "mix(" + S(2) + ", " + S(1) + ", " + S(0) + ")";
      case kFrc: return "fract(" + S(0) + ")";
      case kPow: return "vec4(pow(abs(" + Scalar(s[0]) + "), " + Scalar(s[1]) + "))";
      case kCrs: return "vec4(cross(" + S(0) + ".xyz, " + S(1) + ".xyz), 0.0)";
      case kSgn: return "sign(" + S(0) + ")";
      case kAbs: return "abs(" + S(0) + ")";
      case kNrm: return "(" + S(0) + " * inversesqrt(dot(" + S(0) + ".xyz, " + S(0) + ".xyz)))";
      case kSinCos: return "vec4(cos(" + Scalar(s[0]) + "), sin(" + Scalar(s[0]) + "), 0.0, 0.0)";
      case kCnd: return "mix(" + S(2) + ", " + S(1) + ", vec4(greaterThan(" + S(0) + ", vec4(0.5))))";
      case kCmp: return "mix(" + S(2) + ", " + S(1) + ", vec4(greaterThanEqual(" + S(0) + ", vec4(0.0))))";
      case kDp2Add: return "vec4(dot(" + S(0) + ".xy, " + S(1) + ".xy) + " + Scalar(s[2], 0) + ")";
      case kDsx: return "dFdx(" + S(0) + ")";
      case kDsy: return "dFdy(" + S(0) + ")";
      case kSetP:
        return "vec4(" + std::string(CompareFunction(ins.controls)) + "(" + S(0) + ", " + S(1) + "))";
      case kM4x4: case kM4x3: case kM3x4: case kM3x3: case kM3x2: {
        const int rows = ins.opcode == kM4x4 || ins.opcode == kM3x4 ? 4 : ins.opcode == kM3x2 ? 2 : 3;
        const bool four = ins.opcode == kM4x4 || ins.opcode == kM4x3;
        std::string v = "vec4(";
        for (int r = 0; r < 4; ++r) {
          if (r) v += ", ";
          if (r >= rows) {
            v += "0.0";
            continue;
          }
          v += four ? "dot(" + S(0) + ", " + Source(s[1], r) + ")"
                    : "dot(" + S(0) + ".xyz, " + Source(s[1], r) + ".xyz)";
        }
        return v + ")";
      }
      case kTex: return TextureValue(ins, body);
      case kTexLdl: {
        const unsigned n = s[1].number;
        return "textureLod(" + Sampler(n) + ", " + Coordinate(n, S(0)) + ", " + S(0) + ".w)";
      }
      case kTexLdd: {
        const unsigned n = s[1].number;
        return "textureGrad(" + Sampler(n) + ", " + Coordinate(n, S(0)) + ", " + Coordinate(n, S(2)) + ", " +
               Coordinate(n, S(3)) + ")";
      }
      case kTexCoord:
        if (m_version >= V(1, 4)) return "vec4(" + TexCoordSource(s[0]) + ".xyz, 1.0)";
        return "vec4(clamp(" + TexCoord(ins.destination.number) + ".xyz, 0.0, 1.0), 1.0)";
      case kBem: {
        m_out.usesBumpEnvironment = true;
        const std::string m = "ps_bump[" + std::to_string(2 * ins.destination.number) + "]";
        return "vec4(" + S(0) + ".xy + vec2(" + m + ".x * " + S(1) + ".x + " + m + ".z * " + S(1) + ".y, " + m +
               ".y * " + S(1) + ".x + " + m + ".w * " + S(1) + ".y), 0.0, 0.0)";
      }
      default: return TexturePs1Value(ins, body, depth);
    }
  }

  // texld of ps_1_4 reads a texture coordinate or a temporary, with an
  // optional divide by z or w.
  std::string TexCoordSource(const SourceParameter& s) {
    std::string v = s.type == kAddrOrTexture ? TexCoord(s.number) : Temp(s.number);
    if (s.modifier == kSrcDz) return "vec4(" + v + ".xy / " + v + ".z, " + v + ".zw)";
    if (s.modifier == kSrcDw) return "vec4(" + v + ".xyz / " + v + ".w, " + v + ".w)";
    return v;
  }

  std::string TextureValue(const Instruction& ins, std::string&) {
    if (m_version < V(1, 4)) {  // tex t#: its own coordinate and stage
      const unsigned n = ins.destination.number;
      return "texture(" + Sampler(n) + ", " + Coordinate(n, TexCoord(n)) + ")";
    }
    if (m_version < V(2, 0)) {  // texld r#, t#|r#: the stage of the destination
      const unsigned n = ins.destination.number;
      return "texture(" + Sampler(n) + ", " + Coordinate(n, TexCoordSource(ins.sources[0])) + ")";
    }
    const unsigned n = ins.sources[1].number;
    const std::string c = Source(ins.sources[0]);
    if (ins.controls & 1) {  // texldp
      if (Kind(n) == kSampler2D) return "textureProj(" + Sampler(n) + ", " + c + ")";
      return "texture(" + Sampler(n) + ", " + c + ".xyz / " + c + ".w)";
    }
    if (ins.controls & 2) return "texture(" + Sampler(n) + ", " + Coordinate(n, c) + ", " + c + ".w)";  // texldb
    return "texture(" + Sampler(n) + ", " + Coordinate(n, c) + ")";
  }

  // The texture-addressing instructions of ps_1_1-ps_1_3.
  std::string TexturePs1Value(const Instruction& ins, std::string& body, int depth) {
    const unsigned m = ins.destination.number;
    const std::string src = ins.sources.empty() ? "" : Source(ins.sources[0]);
    const std::string dotRow = "dot(" + TexCoord(m) + ".xyz, " + src + ".xyz)";
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    switch (ins.opcode) {
      case kTexBem: case kTexBemL: {
        m_out.usesBumpEnvironment = true;
        const std::string e = "ps_bump[" + std::to_string(2 * m) + "]";
        std::string v = "texture(" + Sampler(m) + ", " + TexCoord(m) + ".xy + vec2(" + e + ".x * " + src +
                        ".x + " + e + ".z * " + src + ".y, " + e + ".y * " + src + ".x + " + e + ".w * " + src +
                        ".y))";
        if (ins.opcode == kTexBemL) {
          const std::string l = "ps_bump[" + std::to_string(2 * m + 1) + "]";
          v = "(" + v + " * vec4(vec3(clamp(" + src + ".z * " + l + ".x + " + l + ".y, 0.0, 1.0)), 1.0))";
        }
        return v;
      }
      case kTexReg2Ar: return "texture(" + Sampler(m) + ", " + Coordinate(m, "vec4(" + src + ".wx, 0.0, 0.0)") + ")";
      case kTexReg2Gb: return "texture(" + Sampler(m) + ", " + Coordinate(m, "vec4(" + src + ".yz, 0.0, 0.0)") + ")";
      case kTexReg2Rgb: return "texture(" + Sampler(m) + ", " + Coordinate(m, "vec4(" + src + ".xyz, 0.0)") + ")";
      case kTexM3x2Pad: case kTexM3x3Pad:
        body += indent + "prism_m[" + std::to_string(m_padRow++) + "] = " + dotRow + ";\n";
        return "";
      case kTexM3x2Tex: case kTexM3x2Depth:
        body += indent + "prism_m[1] = " + dotRow + ";\n";
        m_padRow = 0;
        if (ins.opcode == kTexM3x2Depth) {
          m_out.writesDepth = true;
          body += indent + "prism_depth = prism_m[1] == 0.0 ? 1.0 : prism_m[0] / prism_m[1];\n";
          return "";
        }
        return "texture(" + Sampler(m) + ", prism_m.xy)";
      case kTexM3x3Tex: case kTexM3x3: case kTexM3x3Spec: case kTexM3x3VSpec: {
        body += indent + "prism_m[2] = " + dotRow + ";\n";
        m_padRow = 0;
        if (ins.opcode == kTexM3x3) return "vec4(prism_m, 1.0)";
        if (ins.opcode == kTexM3x3Tex)
          return "texture(" + Sampler(m, kSamplerCube) + ", " + Coordinate(m, "vec4(prism_m, 0.0)", kSamplerCube) + ")";
        const std::string eye = ins.opcode == kTexM3x3Spec
                                    ? Source(ins.sources[1]) + ".xyz"
                                    : "vec3(" + TexCoord(m - 2) + ".w, " + TexCoord(m - 1) + ".w, " + TexCoord(m) + ".w)";
        return "texture(" + Sampler(m, kSamplerCube) + ", " +
               Coordinate(m, "vec4(prism_reflect(prism_m, " + eye + "), 0.0)", kSamplerCube) + ")";
      }
      case kTexDp3Tex:
        return "texture(" + Sampler(m) + ", " + Coordinate(m, "vec4(" + dotRow + ", 0.0, 0.0, 0.0)") + ")";
      case kTexDp3: return "vec4(" + dotRow + ")";
      case kTexDepth:
        m_out.writesDepth = true;
        body += indent + "prism_depth = " + Temp(m) + ".y == 0.0 ? 1.0 : " + Temp(m) + ".x / " + Temp(m) + ".y;\n";
        return "";
      default: return "";
    }
  }

  std::string Destination(const DestinationParameter& d) {
    const unsigned n = d.number;
    switch (d.type) {
      case kTemp: return Temp(n);
      case kAddrOrTexture:
        if (!m_ps) return "a0";
        m_tRegisters = true;
        return "t[" + std::to_string(n) + "]";
      case kRastOut: return n == 0 ? "prism_oPos" : n == 1 ? "prism_oFog" : "prism_oPts";
      case kAttrOut: m_attrOut.insert(n); return "prism_v_COLOR" + std::to_string(n);
      case kTexCrdOrOutput:
        if (m_version >= V(3, 0)) {
          if (d.relative) return "o[clamp(" + Address(d.address) + " + " + std::to_string(n) + ", 0, 11)]";
          return "o[" + std::to_string(n) + "]";
        }
        m_texCrdOut.insert(n);
        return "prism_v_TEXCOORD" + std::to_string(n);
      case kColorOut: m_colorOut.insert(n); return "oC[" + std::to_string(n) + "]";
      case kDepthOut: m_out.writesDepth = true; return "prism_depth4";
      case kPredicate: return "p0";
      default: return "prism_discard";
    }
  }

  // dst.mask = value, through the result shift, saturate and predicate.
  std::string Write(const Instruction& ins, const std::string& value) {
    const auto& d = ins.destination;
    std::string v = value;
    static const char* const kShift[] = {"0.125", "0.25", "0.5", "", "2.0", "4.0", "8.0"};
    if (d.shift) v = v + " * " + kShift[d.shift + 3];
    if (d.modifiers & kDstSaturate) v = "clamp(" + v + ", 0.0, 1.0)";
    const std::string name = Destination(d);
    const std::string mask = Mask(d.mask);
    std::string converted;
    if (d.type == kPredicate) converted = "notEqual(" + v + ", vec4(0.0))";
    else if (d.type == kAddrOrTexture && !m_ps) converted = "ivec4(floor(" + v + " + 0.5))";
    else converted = v;
    if (ins.predicated) {
      const auto& p = ins.predicate;
      std::string pred = "p0" + Swizzle(p.swizzle);
      if (p.modifier == kSrcNot) pred = "not(" + pred + ")";
      if (d.type == kPredicate)
        converted = "bvec4(mix(vec4(p0), vec4(" + converted + "), " + pred + "))";
      else if (d.type == kAddrOrTexture && !m_ps)
        converted = "ivec4(mix(vec4(a0), vec4(" + converted + "), " + pred + "))";
      else
        converted = "mix(" + name + ", " + converted + ", " + pred + ")";
    }
    return name + mask + " = (" + converted + ")" + mask + ";\n";
  }

  bool Emit(const Instruction& ins, std::string& body, int& depth, bool pairNext, std::string& error) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const auto& s = ins.sources;
    switch (ins.opcode) {
      case kNop: case kDcl: case kDef: case kDefI: case kDefB: case kPhase: return true;
      case kRet:
        body += indent + "return;\n";
        return true;
      case kIf:
        body += indent + "if (" + (s[0].type == kPredicate ? Condition(s[0]) : BoolRegister(s[0].number)) + ") {\n";
        ++depth;
        return true;
      case kIfC:
        body += indent + "if (" + Scalar(s[0], 0) + " " + CompareOperator(ins.controls) + " " + Scalar(s[1], 0) + ") {\n";
        ++depth;
        return true;
      case kElse:
        body += std::string(static_cast<size_t>(depth - 1) * 2, ' ') + "} else {\n";
        return true;
      case kEndIf: case kEndRep:
        --depth;
        body += std::string(static_cast<size_t>(depth) * 2, ' ') + "}\n";
        return true;
      case kRep: {
        const std::string k = "prism_k" + std::to_string(m_loops++);
        body += indent + "for (int " + k + " = 0; " + k + " < min(" + IntRegister(s[0].number) + ".x, 255); ++" + k + ") {\n";
        ++depth;
        return true;
      }
      case kLoop: {
        const std::string k = std::to_string(m_loops++);
        const std::string i = IntRegister(s[1].number);
        body += indent + "{ int prism_saved" + k + " = aL; aL = " + i + ".y;\n";
        body += indent + "for (int prism_k" + k + " = 0; prism_k" + k + " < min(" + i + ".x, 255); ++prism_k" + k + ", aL += " + i + ".z) {\n";
        m_loopRestore.push_back(k);
        ++depth;
        return true;
      }
      case kEndLoop: {
        --depth;
        const std::string k = m_loopRestore.empty() ? "0" : m_loopRestore.back();
        if (!m_loopRestore.empty()) m_loopRestore.pop_back();
        body += std::string(static_cast<size_t>(depth) * 2, ' ') + "} aL = prism_saved" + k + "; }\n";
        return true;
      }
      case kBreak: body += indent + "break;\n"; return true;
      case kBreakC:
        body += indent + "if (" + Scalar(s[0], 0) + " " + CompareOperator(ins.controls) + " " + Scalar(s[1], 0) + ") break;\n";
        return true;
      case kBreakP: body += indent + "if (" + Condition(s[0]) + ") break;\n"; return true;
      case kCall:
        m_calledLabels.insert(s[0].number);
        body += indent + "prism_label" + std::to_string(s[0].number) + "();\n";
        return true;
      case kCallNz:
        m_calledLabels.insert(s[0].number);
        body += indent + "if (" + (s[1].type == kPredicate ? Condition(s[1]) : BoolRegister(s[1].number)) +
                ") prism_label" + std::to_string(s[0].number) + "();\n";
        return true;
      case kTexKill: {
        const auto& d = ins.destination;
        std::string v;
        if (d.type == kTemp) v = Temp(d.number);
        else if (m_version >= V(1, 4)) v = TexCoord(d.number);
        else v = m_version < V(2, 0) ? TexCoord(d.number) : TexCoord(d.number);
        const uint8_t mask = m_version < V(2, 0) ? 0x7 : d.mask;
        body += indent + "if (any(lessThan(" + v + Mask(mask) + ", vec" + std::to_string(__builtin_popcount(mask)) +
                "(0.0)))) discard;\n";
        if (__builtin_popcount(mask) == 1)
          body.replace(body.rfind("any(lessThan("), std::string::npos,
                       "(" + v + Mask(mask) + " < 0.0)) discard;\n");
        return true;
      }
      default: break;
    }
    const std::string value = Value(ins, body, depth);
    if (value.empty()) return true;
    if (!ins.hasDestination) {
      error = "instruction without a destination";
      return false;
    }
    ++m_out.instructionCount;
    // Co-issued pairs read their sources before either writes.
    const std::string t = "prism_t" + std::to_string(m_values++);
    const std::string compute = indent + "vec4 " + t + " = " + value + ";\n";
    const std::string write = indent + Write(ins, t);
    if (pairNext) {
      body += compute;
      m_heldWrite = write;
      return true;
    }
    body += compute;
    if (!m_heldWrite.empty()) {
      body += m_heldWrite;
      m_heldWrite.clear();
    }
    body += write;
    return true;
  }

  // --- the stage -----------------------------------------------------------

  void Assemble() {
    std::string& g = m_out.glsl;
    g = "#version 330 core\n";
    // The block holds only what the shader reads: the float registers up to
    // the highest one (all of the model's when addressed relatively), the
    // integer and boolean registers and the bump matrices when used.
    const unsigned modelFloats = FloatConstantCount(m_shader.stage, m_shader.major);
    unsigned floats = 1;
    for (unsigned n = 0; n < modelFloats; ++n)
      if (m_out.floatsRead.test(n)) floats = n + 1;
    if (m_floatRelative) floats = modelFloats;
    auto& block = m_out.registers;
    block.blockName = std::string("prism_") + (m_ps ? "ps" : "vs") + "_registers";
    block.floatCount = floats;
    size_t at = floats * 16u;
    Append(g, "layout(std140) uniform %s {\n  vec4 %sc[%u];\n", block.blockName.c_str(), m_prefix.c_str(), floats);
    block.intOffset = block.boolOffset = block.bumpOffset = 0;
    if (m_out.intsRead) {
      block.intOffset = at;
      at += 16 * 16;
      Append(g, "  ivec4 %si[16];\n", m_prefix.c_str());
    }
    if (m_out.boolsRead) {
      block.boolOffset = at;
      at += 16;
      Append(g, "  uint %sb;\n", m_prefix.c_str());
    }
    if (m_out.usesBumpEnvironment) {
      block.bumpOffset = at;
      at += 16 * 16;
      g += "  vec4 ps_bump[16];\n";
    }
    block.size = at;
    g += "};\n";
    for (const auto& [n, words] : m_floatDefs)
      Append(g, "const vec4 prism_def%u = vec4(%s, %s, %s, %s);\n", n, Float(AsFloat(words[0])).c_str(),
             Float(AsFloat(words[1])).c_str(), Float(AsFloat(words[2])).c_str(), Float(AsFloat(words[3])).c_str());
    for (const auto& [n, words] : m_intDefs)
      Append(g, "const ivec4 prism_defi%u = ivec4(%d, %d, %d, %d);\n", n, static_cast<int>(words[0]),
             static_cast<int>(words[1]), static_cast<int>(words[2]), static_cast<int>(words[3]));
    if (m_floatRelative) {
      m_out.floatsRead.set();
      Append(g, "vec4 %scf(int i) {\n", m_prefix.c_str());
      for (const auto& [n, words] : m_floatDefs) Append(g, "  if (i == %u) return prism_def%u;\n", n, n);
      Append(g, "  return (i < 0 || i >= %u) ? vec4(0.0) : %sc[i];\n}\n", floats, m_prefix.c_str());
    }
    for (unsigned n : m_samplersUsed) {
      const uint8_t kind = m_samplerKinds[n];
      const char* type = kind == kSamplerCube ? "samplerCube" : kind == kSamplerVolume ? "sampler3D" : "sampler2D";
      const std::string name = m_prefix + "s" + std::to_string(n);
      Append(g, "uniform %s %s;\n", type, name.c_str());
      m_out.samplers.push_back({n, kind, name});
    }
    // Registers, global so that subroutines share them.
    for (unsigned n : m_temps) Append(g, "vec4 r%u = vec4(0.0);\n", n);
    g += ZeroArray("v", InputCount());
    g += "ivec4 a0 = ivec4(0);\nint aL = 0;\nbvec4 p0 = bvec4(false);\n";
    if (m_tRegisters) g += ZeroArray("t", 8);
    if (!m_texCoordsRead.empty()) g += ZeroArray("tc", 8);
    g += m_ps ? PixelInterface() : VertexInterface();
    g += "vec4 prism_lit(vec4 s) {\n"
         "  float p = clamp(s.w, -128.0, 128.0);\n"
         "  return vec4(1.0, max(s.x, 0.0), s.x > 0.0 && s.y > 0.0 ? exp2(p * log2(s.y)) : (s.x > 0.0 && p == 0.0 ? 1.0 : 0.0), 1.0);\n"
         "}\n"
         "vec4 prism_expp(float s) { return vec4(exp2(floor(s)), fract(s), exp2(s), 1.0); }\n"
         "vec3 prism_reflect(vec3 n, vec3 e) { return 2.0 * n * dot(n, e) / dot(n, n) - e; }\n"
         "vec3 prism_m = vec3(0.0);\nfloat prism_depth = 0.0;\nvec4 prism_depth4 = vec4(0.0);\n";
    for (const auto& [label, text] : m_functions) Append(g, "void prism_label%u();\n", label);
    for (const auto& [label, text] : m_functions) {
      Append(g, "void prism_label%u() {\n", label);
      g += text + "}\n";
    }
    g += "void prism_shader_main() {\n" + m_main + "}\n";
    g += m_ps ? PixelMain() : VertexMain();
  }

  std::string VertexInterface() {
    std::string g;
    for (const auto& in : m_out.inputs) Append(g, "layout(location = %d) in vec4 %s;\n", in.location, in.name.c_str());
    if (m_version >= V(3, 0)) {
      g += ZeroArray("o", 12);
      for (const auto& o : m_vsOutputs) {
        if (o.usage == kUsagePosition && o.index == 0) continue;
        if (o.usage == kUsagePSize) continue;
        const std::string name = VaryingName(o.usage, o.index);
        Append(g, "%sout vec4 %s;\n", m_centroid ? "centroid " : "", name.c_str());
        m_out.outputs.push_back({o.usage, o.index, -1, name});
      }
    } else {
      g += "vec4 prism_oPos = vec4(0.0, 0.0, 0.0, 1.0);\nvec4 prism_oFog = vec4(0.0);\nvec4 prism_oPts = vec4(1.0);\n";
      for (unsigned n : m_attrOut) {
        Append(g, "out vec4 prism_v_COLOR%u;\n", n);
        m_out.outputs.push_back({kUsageColor, static_cast<uint8_t>(n), -1, "prism_v_COLOR" + std::to_string(n)});
      }
      for (unsigned n : m_texCrdOut) {
        Append(g, "out vec4 prism_v_TEXCOORD%u;\n", n);
        m_out.outputs.push_back({kUsageTexCoord, static_cast<uint8_t>(n), -1, "prism_v_TEXCOORD" + std::to_string(n)});
      }
    }
    Append(g, "uniform vec4 %s;\n", TranslatedShader::kPositionFixup);
    return g;
  }

  std::string VertexMain() {
    std::string g = "void main() {\n  for (int i = 0; i < 16; ++i) v[i] = vec4(0.0, 0.0, 0.0, 1.0);\n";
    for (const auto& in : m_out.inputs) Append(g, "  v[%d] = %s;\n", in.location, in.name.c_str());
    for (unsigned n : m_attrOut) Append(g, "  prism_v_COLOR%u = vec4(0.0);\n", n);
    for (unsigned n : m_texCrdOut) Append(g, "  prism_v_TEXCOORD%u = vec4(0.0);\n", n);
    if (m_version >= V(3, 0)) g += "  for (int i = 0; i < 12; ++i) o[i] = vec4(0.0);\n";
    g += "  prism_shader_main();\n";
    std::string position = "prism_oPos";
    if (m_version >= V(3, 0)) {
      position = "vec4(0.0, 0.0, 0.0, 1.0)";
      for (const auto& o : m_vsOutputs) {
        const std::string reg = "o[" + std::to_string(o.number) + "]";
        if (o.usage == kUsagePosition && o.index == 0) position = reg;
        else if (o.usage == kUsagePSize) Append(g, "  gl_PointSize = %s.x;\n", reg.c_str());
        else if (o.usage == kUsageColor)
          Append(g, "  %s = clamp(%s, 0.0, 1.0);\n", VaryingName(o.usage, o.index).c_str(), reg.c_str());
        else Append(g, "  %s = %s;\n", VaryingName(o.usage, o.index).c_str(), reg.c_str());
      }
    } else {
      for (unsigned n : m_attrOut) Append(g, "  prism_v_COLOR%u = clamp(prism_v_COLOR%u, 0.0, 1.0);\n", n, n);
      g += "  gl_PointSize = prism_oPts.x;\n";
    }
    const char* u = TranslatedShader::kPositionFixup;
    Append(g, "  gl_Position = %s;\n  gl_Position.xy += %s.xy * gl_Position.w;\n  gl_Position.y *= %s.z;\n"
              "  if (%s.w != 0.0) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n",
           position.c_str(), u, u, u);
    return g;
  }

  std::string PixelInterface() {
    std::string g;
    auto input = [&](uint8_t usage, uint8_t index) {
      const std::string name = VaryingName(usage, index);
      for (const auto& in : m_out.inputs)
        if (in.name == name) return name;
      Append(g, "%sin vec4 %s;\n", m_centroid ? "centroid " : "", name.c_str());
      m_out.inputs.push_back({usage, index, -1, name});
      return name;
    };
    std::string fills;
    if (m_version >= V(3, 0)) {
      for (const auto& in : m_psInputs)
        fills += "  v[" + std::to_string(in.number) + "] = " + input(in.usage, in.index) + ";\n";
      g += "vec4 prism_vpos = vec4(0.0);\nfloat prism_vface = 1.0;\n";
      fills += "  prism_vpos = vec4(floor(gl_FragCoord.xy), 0.0, 0.0);\n  prism_vface = gl_FrontFacing ? 1.0 : -1.0;\n";
    } else {
      for (int n = 0; n < 2; ++n)  // v0 and v1 are the colours, declared or not (ps_1_x)
        if (m_version < V(2, 0) || m_declaredPs2.count(static_cast<unsigned>(n)))
          fills += "  v[" + std::to_string(n) + "] = " + input(kUsageColor, static_cast<uint8_t>(n)) + ";\n";
    }
    for (unsigned n : m_texCoordsRead)
      fills += "  tc[" + std::to_string(n) + "] = " + input(kUsageTexCoord, static_cast<uint8_t>(n)) + ";\n";
    m_pixelFills = fills;
    if (m_version < V(2, 0)) m_colorOut.insert(0);
    for (unsigned n : m_colorOut) Append(g, "layout(location = %u) out vec4 prism_oC%u;\n", n, n);
    g += ZeroArray("oC", 4);
    return g;
  }

  std::string PixelMain() {
    std::string g = "void main() {\n  for (int i = 0; i < " + std::to_string(InputCount()) + "; ++i) v[i] = vec4(0.0);\n";
    if (m_tRegisters) g += "  for (int i = 0; i < 8; ++i) t[i] = vec4(0.0);\n";
    g += m_pixelFills + "  for (int i = 0; i < 4; ++i) oC[i] = vec4(0.0);\n  prism_shader_main();\n";
    if (m_version < V(2, 0)) g += "  oC[0] = r0;\n";
    for (unsigned n : m_colorOut) Append(g, "  prism_oC%u = oC[%u];\n", n, n);
    if (m_out.writesDepth)
      g += m_version < V(2, 0) ? "  gl_FragDepth = clamp(prism_depth, 0.0, 1.0);\n" : "  gl_FragDepth = clamp(prism_depth4.x, 0.0, 1.0);\n";
    g += "}\n";
    return g;
  }

  struct Declared {
    unsigned number;
    uint8_t usage, index, mask;
  };

  const ParsedShader& m_shader;
  TranslatedShader& m_out;
  int m_version = 0;
  bool m_ps = false;
  std::string m_prefix;
  std::string m_main, m_heldWrite, m_pixelFills;
  std::map<unsigned, std::string> m_functions;
  std::set<unsigned> m_calledLabels, m_temps, m_texCoordsRead, m_samplersUsed, m_attrOut, m_texCrdOut, m_colorOut,
      m_declaredPs2;
  std::map<unsigned, uint8_t> m_samplerKinds;
  std::map<unsigned, const uint32_t*> m_floatDefs, m_intDefs;
  std::map<unsigned, bool> m_boolDefs;
  std::vector<Declared> m_psInputs, m_vsOutputs;
  std::vector<std::string> m_loopRestore;
  bool m_floatRelative = false, m_tRegisters = false, m_centroid = false;
  unsigned m_loops = 0, m_values = 0, m_padRow = 0;
};

}  // namespace

bool TranslateToGlsl(const ParsedShader& shader, TranslatedShader& out, std::string& error) {
  out = TranslatedShader{};
  Translator translator(shader, out);
  return translator.Translate(error);
}

std::shared_ptr<const TranslatedShader> TranslateTokens(const uint32_t* tokens, size_t maxTokens,
                                                        std::string& error, size_t* tokenCount) {
  ParsedShader parsed;
  if (!ReadShader(tokens, maxTokens, parsed, error)) return nullptr;
  if (tokenCount) *tokenCount = parsed.tokenCount;
  static std::mutex mutex;
  static std::map<std::vector<uint32_t>, std::shared_ptr<const TranslatedShader>> cache;
  std::vector<uint32_t> key(tokens, tokens + parsed.tokenCount);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  auto translated = std::make_shared<TranslatedShader>();
  if (!TranslateToGlsl(parsed, *translated, error)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  return cache.emplace(std::move(key), std::move(translated)).first->second;
}

std::string MatchVertexOutputs(const TranslatedShader& vertex, const std::vector<Semantic>& pixelInputs) {
  std::string extra, sets;
  for (const auto& in : pixelInputs) {
    bool written = false;
    for (const auto& out : vertex.outputs) written |= out.name == in.name;
    if (written) continue;
    extra += "out vec4 " + in.name + ";\n";
    sets += "  " + in.name + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  }
  if (extra.empty()) return vertex.glsl;
  std::string glsl = vertex.glsl;
  const size_t main = glsl.rfind("void main() {\n");
  glsl.insert(main + 14, sets);
  glsl.insert(main, extra);
  return glsl;
}

}  // namespace prism::d3d9::bytecode
