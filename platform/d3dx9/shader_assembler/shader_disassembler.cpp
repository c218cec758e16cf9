// The disassembler: each instruction the reader gives, written as the
// assembler reads it (register names, masks, swizzles, modifiers).
#include "shader_disassembler.h"

#include <cstdio>
#include <cstring>

namespace prism::d3dx9 {
namespace {

using namespace d3d9::bytecode;

const char* const kUsageNames[] = {"position", "blendweight", "blendindices", "normal", "psize",
                                   "texcoord", "tangent", "binormal", "tessfactor", "positiont",
                                   "color", "fog", "depth", "sample"};

class Writer {
 public:
  explicit Writer(const ParsedShader& shader) : m_shader(shader) {}

  std::string Run() {
    std::string out = std::string("    ") + (m_shader.stage == ShaderStage::Vertex ? "vs_" : "ps_") +
                      std::to_string(m_shader.major) + "_" +
                      (m_shader.major == 2 && m_shader.minor == 1 ? "x" : std::to_string(m_shader.minor)) + "\n";
    for (const Instruction& ins : m_shader.instructions) out += "    " + Statement(ins) + "\n";
    return out;
  }

 private:
  bool Pixel() const { return m_shader.stage == ShaderStage::Pixel; }

  std::string RegisterName(uint8_t type, uint32_t number) const {
    const std::string n = std::to_string(number);
    switch (type) {
      case kTemp: return "r" + n;
      case kInput: return "v" + n;
      case kConst: return "c" + n;
      case kAddrOrTexture: return Pixel() ? "t" + n : "a" + n;
      case kRastOut: return number == 0 ? "oPos" : number == 1 ? "oFog" : "oPts";
      case kAttrOut: return "oD" + n;
      case kTexCrdOrOutput: return m_shader.major >= 3 ? "o" + n : "oT" + n;
      case kConstInt: return "i" + n;
      case kColorOut: return "oC" + n;
      case kDepthOut: return "oDepth";
      case kSampler: return "s" + n;
      case kConstBool: return "b" + n;
      case kLoopCounter: return "aL";
      case kMiscType: return number == 0 ? "vPos" : "vFace";
      case kLabelReg: return "l" + n;
      case kPredicate: return "p" + n;
      default: return "?" + n;
    }
  }

  std::string Address(const RelativeAddress& a) const {
    if (a.type == kLoopCounter) return "aL";
    return std::string("a0.") + "xyzw"[a.component & 3];
  }

  std::string Indexed(uint8_t type, uint32_t number, bool relative, const RelativeAddress& address) const {
    if (!relative) return RegisterName(type, number);
    const std::string base = type == kConst ? "c" : type == kInput ? "v" : "o";
    return base + "[" + Address(address) + (number ? " + " + std::to_string(number) : "") + "]";
  }

  static std::string Mask(uint8_t mask) {
    if (mask == 0xF) return "";
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i)) s += "xyzw"[i];
    return s;
  }

  static std::string Swizzle(uint8_t swizzle) {
    if (swizzle == 0xE4) return "";
    int c[4];
    for (int i = 0; i < 4; ++i) c[i] = (swizzle >> (2 * i)) & 3;
    std::string s = ".";
    // The shortest spelling: trailing repeats of the last component are implied.
    int length = 4;
    while (length > 1 && c[length - 1] == c[length - 2]) --length;
    for (int i = 0; i < length; ++i) s += "xyzw"[c[i]];
    return s;
  }

  std::string Source(const SourceParameter& s) const {
    std::string r = Indexed(s.type, s.number, s.relative, s.address);
    const std::string swizzle = Swizzle(s.swizzle);
    switch (s.modifier) {
      case kSrcNeg: return "-" + r + swizzle;
      case kSrcBias: return r + "_bias" + swizzle;
      case kSrcBiasNeg: return "-" + r + "_bias" + swizzle;
      case kSrcSign: return r + "_bx2" + swizzle;
      case kSrcSignNeg: return "-" + r + "_bx2" + swizzle;
      case kSrcComp: return "1-" + r + swizzle;
      case kSrcX2: return r + "_x2" + swizzle;
      case kSrcX2Neg: return "-" + r + "_x2" + swizzle;
      case kSrcDz: return r + "_dz" + swizzle;
      case kSrcDw: return r + "_dw" + swizzle;
      case kSrcAbs: return r + "_abs" + swizzle;
      case kSrcAbsNeg: return "-" + r + "_abs" + swizzle;
      case kSrcNot: return "!" + r + swizzle;
      default: return r + swizzle;
    }
  }

  std::string Destination(const DestinationParameter& d) const {
    return Indexed(d.type, d.number, d.relative, d.address) + Mask(d.mask);
  }

  static std::string Modifiers(const DestinationParameter& d) {
    static const char* const kShifts[] = {"_d8", "_d4", "_d2", "", "_x2", "_x4", "_x8"};
    std::string s = kShifts[d.shift + 3];
    if (d.modifiers & kDstSaturate) s += "_sat";
    if (d.modifiers & kDstPartialPrecision) s += "_pp";
    if (d.modifiers & kDstCentroid) s += "_centroid";
    return s;
  }

  static std::string Literal(uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
  }

  std::string Statement(const Instruction& ins) const {
    std::string line = ins.coIssue ? "+" : "";
    if (ins.predicated) line += "(" + Source(ins.predicate) + ") ";
    if (ins.opcode == kDcl) {
      std::string name = "dcl";
      if (ins.destination.type == kSampler) {
        name += ins.samplerKind == kSamplerCube ? "_cube" : ins.samplerKind == kSamplerVolume ? "_volume" : "_2d";
      } else if ((m_shader.stage == ShaderStage::Vertex) || (m_shader.major >= 3 && ins.destination.type == kInput)) {
        name += std::string("_") + kUsageNames[ins.usage] + (ins.usageIndex ? std::to_string(ins.usageIndex) : "");
      }
      DestinationParameter d = ins.destination;
      const std::string modifiers = Modifiers(d);
      return line + name + modifiers + " " + Destination(d);
    }
    std::string name = OpcodeName(ins.opcode, m_shader.stage, m_shader.major, m_shader.minor);
    if (ins.opcode == kTex && m_shader.major >= 2) name = (ins.controls & 1) ? "texldp" : (ins.controls & 2) ? "texldb" : "texld";
    static const char* const kComparisons[] = {"", "_gt", "_eq", "_ge", "_lt", "_ne", "_le"};
    const char* comparison = ins.controls >= 1 && ins.controls <= 6 ? kComparisons[ins.controls] : "";
    if (ins.opcode == kIfC) name = std::string("if") + comparison;
    if (ins.opcode == kBreakC) name = std::string("break") + comparison;
    if (ins.opcode == kSetP) name += comparison;
    std::vector<std::string> operands;
    if (ins.hasDestination) {
      name += Modifiers(ins.destination);
      operands.push_back(Destination(ins.destination));
    }
    if (ins.opcode == kDef)
      for (int i = 0; i < 4; ++i) operands.push_back(Literal(ins.literal[i]));
    if (ins.opcode == kDefI)
      for (int i = 0; i < 4; ++i) operands.push_back(std::to_string(static_cast<int32_t>(ins.literal[i])));
    if (ins.opcode == kDefB) operands.push_back(ins.literal[0] ? "true" : "false");
    for (const auto& s : ins.sources) operands.push_back(Source(s));
    line += name;
    for (size_t i = 0; i < operands.size(); ++i) line += (i ? ", " : " ") + operands[i];
    return line;
  }

  const ParsedShader& m_shader;
};

}  // namespace

std::string DisassembleShader(const ParsedShader& shader) { return Writer(shader).Run(); }

}  // namespace prism::d3dx9
