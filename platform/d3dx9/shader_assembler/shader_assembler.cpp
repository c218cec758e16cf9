// The assembler: one statement per line (the version, then instructions with
// their modifiers and operands), each turned into tokens as it is read; the
// whole stream then checked by the bytecode reader, whose refusal is placed
// on the line of the instruction it stopped in.
#include "shader_assembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "shader_reader.h"

namespace prism::d3dx9 {
namespace {

using namespace d3d9::bytecode;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Splits operands at top-level commas (c[a0.x + 1] keeps its inside).
std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trim(current).empty() || !parts.empty()) parts.push_back(Trim(current));
  return parts;
}

struct Register {
  uint8_t type = 0;
  uint32_t number = 0;
};

struct Usage {
  const char* name;
  uint8_t usage;
};
const Usage kUsages[] = {{"position", kUsagePosition}, {"blendweight", kUsageBlendWeight},
                         {"blendindices", kUsageBlendIndices}, {"normal", kUsageNormal}, {"psize", kUsagePSize},
                         {"texcoord", kUsageTexCoord}, {"tangent", kUsageTangent}, {"binormal", kUsageBinormal},
                         {"tessfactor", kUsageTessFactor}, {"positiont", kUsagePositionT}, {"color", kUsageColor},
                         {"fog", kUsageFog}, {"depth", kUsageDepth}, {"sample", kUsageSample}};

class Assembler {
 public:
  Assembler(const PreprocessedSource& source, std::vector<uint32_t>& tokens, std::vector<Diagnostic>& errors)
      : m_source(source), m_tokens(tokens), m_errors(errors) {}

  bool Run() {
    m_tokens.clear();
    int lineNumber = 0;
    size_t start = 0;
    const std::string& text = m_source.text;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++lineNumber;
      std::string line = text.substr(start, end - start);
      const size_t comment = line.find(';');
      if (comment != std::string::npos) line.erase(comment);
      m_line = lineNumber;
      // Several statements may share a line only as "ps_1_1 tex t0"? No:
      // the language is one statement per line, but the version may lead.
      Statement(Trim(line));
      start = end + 1;
    }
    if (!m_haveVersion) {
      m_line = lineNumber;
      Error("no shader version (vs_1_1 ... ps_3_0)");
    }
    if (!m_errors.empty()) return false;
    m_tokens.push_back(kEndToken);
    ParsedShader parsed;
    std::string error;
    if (!ReadShader(m_tokens.data(), m_tokens.size(), parsed, error)) {
      int line = m_lastLine;
      for (const auto& [offset, l] : m_instructionLines)
        if (offset <= parsed.failedAt) line = l;
      m_line = line;
      const size_t colon = error.find(": ");
      Error(colon == std::string::npos ? error : error.substr(colon + 2));
      return false;
    }
    return true;
  }

 private:
  void Error(const std::string& message) { m_errors.push_back(m_source.Locate(m_line, 1, message)); }

  void Statement(const std::string& line) {
    if (line.empty()) return;
    if (!m_haveVersion) {
      size_t space = 0;
      while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
      if (!Version(Lower(line.substr(0, space)))) {
        Error("expected a shader version (vs_1_1 ... ps_3_0), found '" + line.substr(0, space) + "'");
        m_haveVersion = true;  // one message, not one per line
        m_failedVersion = true;
        return;
      }
      if (space < line.size()) Statement(Trim(line.substr(space)));
      return;
    }
    if (m_failedVersion) return;
    Instruction(line);
  }

  bool Version(const std::string& word) {
    if (word.size() != 6 || (word[0] != 'v' && word[0] != 'p') || word[1] != 's' || (word[2] != '_' && word[2] != '.'))
      return false;
    m_stage = word[0] == 'v' ? ShaderStage::Vertex : ShaderStage::Pixel;
    if (!std::isdigit(static_cast<unsigned char>(word[3])) || word[4] != word[2]) return false;
    m_major = static_cast<uint8_t>(word[3] - '0');
    if (word[5] == 'x') m_minor = 1;
    else if (std::isdigit(static_cast<unsigned char>(word[5]))) m_minor = static_cast<uint8_t>(word[5] - '0');
    else return false;
    if (word[5] == 'x' && m_major != 2) return false;
    m_tokens.push_back((m_stage == ShaderStage::Vertex ? kVertexVersionPrefix : kPixelVersionPrefix) |
                       static_cast<uint32_t>(m_major << 8 | m_minor));
    m_haveVersion = true;
    return true;
  }

  bool Pixel() const { return m_stage == ShaderStage::Pixel; }
  int VersionNumber() const { return m_major * 16 + m_minor; }

  // --- registers -----------------------------------------------------------

  bool ParseRegister(const std::string& text, Register& reg) {
    const std::string s = Lower(text);
    struct Named {
      const char* name;
      uint8_t type;
      uint32_t number;
    };
    static const Named kNamed[] = {{"opos", kRastOut, 0}, {"ofog", kRastOut, 1}, {"opts", kRastOut, 2},
                                   {"odepth", kDepthOut, 0}, {"al", kLoopCounter, 0}, {"vpos", kMiscType, 0},
                                   {"vface", kMiscType, 1}};
    for (const Named& n : kNamed)
      if (s == n.name) {
        reg = {n.type, n.number};
        return true;
      }
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    if (digits == s.size() || digits == 0 || s.size() - digits > 4) return false;
    const std::string prefix = s.substr(0, digits);
    reg.number = static_cast<uint32_t>(std::strtoul(s.c_str() + digits, nullptr, 10));
    struct Prefix {
      const char* name;
      uint8_t type;
    };
    static const Prefix kPrefixes[] = {{"r", kTemp}, {"v", kInput}, {"c", kConst}, {"a", kAddrOrTexture},
                                       {"t", kAddrOrTexture}, {"s", kSampler}, {"i", kConstInt}, {"b", kConstBool},
                                       {"p", kPredicate}, {"l", kLabelReg}, {"od", kAttrOut}, {"ot", kTexCrdOrOutput},
                                       {"o", kTexCrdOrOutput}, {"oc", kColorOut}};
    for (const Prefix& p : kPrefixes)
      if (prefix == p.name) {
        if ((prefix == "a" && Pixel()) || (prefix == "t" && !Pixel())) return false;
        reg.type = p.type;
        return true;
      }
    return false;
  }

  static uint32_t TypeBits(uint8_t type) { return RegisterTypeBits(type); }

  // "[a0.x + 4]", "[4 + aL]", "[aL]": the offset and the address register.
  bool ParseRelative(const std::string& inside, uint32_t& offset, uint32_t& address) {
    offset = 0;
    address = 0;
    bool haveAddress = false;
    std::string term;
    const std::string s = inside + "+";
    for (char c : s) {
      if (c != '+') {
        if (!std::isspace(static_cast<unsigned char>(c))) term += c;
        continue;
      }
      if (term.empty()) return false;
      if (std::isdigit(static_cast<unsigned char>(term[0]))) {
        offset += static_cast<uint32_t>(std::strtoul(term.c_str(), nullptr, 10));
      } else {
        if (haveAddress) return false;
        std::string name = term, component = "x";
        const size_t dot = term.find('.');
        if (dot != std::string::npos) {
          name = term.substr(0, dot);
          component = Lower(term.substr(dot + 1));
        }
        Register reg;
        if (Lower(name) == "a0") reg = {kAddrOrTexture, 0};
        else if (!ParseRegister(name, reg) || reg.type != kLoopCounter) return false;
        static const char* const kComponents = "xyzw";
        const char* at = component.size() == 1 ? std::strchr(kComponents, component[0]) : nullptr;
        if (!at || !*at) return false;
        const uint32_t index = static_cast<uint32_t>(at - kComponents);
        address = 0x80000000u | TypeBits(reg.type) | reg.number | (index * 0x55u) << 16;
        haveAddress = true;
      }
      term.clear();
    }
    return haveAddress;
  }

  // A register with an optional relative index: "c[a0.x + 4]", "c4", "o[aL]".
  bool ParseOperandRegister(const std::string& text, Register& reg, bool& relative, uint32_t& address) {
    relative = false;
    const size_t open = text.find('[');
    if (open == std::string::npos) return ParseRegister(text, reg);
    const size_t close = text.rfind(']');
    if (close == std::string::npos || close < open) return false;
    uint32_t offset = 0;
    if (!ParseRelative(text.substr(open + 1, close - open - 1), offset, address)) return false;
    const std::string name = Lower(Trim(text.substr(0, open)));
    if (name == "c") reg.type = kConst;
    else if (name == "v") reg.type = kInput;
    else if (name == "o") reg.type = kTexCrdOrOutput;
    else return false;
    reg.number = offset;
    relative = true;
    return Trim(text.substr(close + 1)).empty();
  }

  static bool Components(const std::string& s, std::vector<int>& out) {
    out.clear();
    for (char c : s) {
      const char* xyzw = std::strchr("xyzw", c);
      const char* rgba = std::strchr("rgba", c);
      if (c && xyzw) out.push_back(static_cast<int>(xyzw - "xyzw"));
      else if (c && rgba) out.push_back(static_cast<int>(rgba - "rgba"));
      else return false;
    }
    return !out.empty() && out.size() <= 4;
  }

  bool Destination(const std::string& operand, uint32_t modifiers, int shift, std::vector<uint32_t>& out) {
    std::string text = operand, mask;
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && text.find(']', dot) == std::string::npos) {
      mask = Lower(text.substr(dot + 1));
      text = text.substr(0, dot);
    }
    Register reg;
    bool relative = false;
    uint32_t address = 0;
    if (!ParseOperandRegister(Trim(text), reg, relative, address)) return Error("unknown destination '" + operand + "'"), false;
    uint32_t maskBits = 0xF;
    if (!mask.empty()) {
      std::vector<int> components;
      if (!Components(mask, components)) return Error("bad write mask '." + mask + "'"), false;
      maskBits = 0;
      int last = -1;
      for (int c : components) {
        if (c <= last) return Error("write mask components out of order '." + mask + "'"), false;
        last = c;
        maskBits |= 1u << c;
      }
    }
    out.push_back(0x80000000u | TypeBits(reg.type) | reg.number | maskBits << 16 | modifiers << 20 |
                  (static_cast<uint32_t>(shift) & 0xF) << 24 | (relative ? kParameterRelative : 0));
    if (relative) out.push_back(address);
    return true;
  }

  bool Source(const std::string& operand, std::vector<uint32_t>& out) {
    std::string text = Trim(operand);
    bool negate = false, complement = false, invert = false;
    if (!text.empty() && text[0] == '-') {
      negate = true;
      text = Trim(text.substr(1));
    } else if (!text.empty() && text[0] == '!') {
      invert = true;
      text = Trim(text.substr(1));
    } else if (text.size() > 2 && text[0] == '1' && Trim(text.substr(1))[0] == '-') {
      complement = true;
      text = Trim(Trim(text.substr(1)).substr(1));
    }
    std::string swizzle;
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && text.find(']', dot) == std::string::npos) {
      swizzle = Lower(text.substr(dot + 1));
      text = text.substr(0, dot);
    }
    std::string suffix;
    const size_t underscore = text.find('_');
    if (underscore != std::string::npos) {
      suffix = Lower(text.substr(underscore + 1));
      text = text.substr(0, underscore);
    }
    uint32_t modifier = kSrcNone;
    if (suffix == "bias") modifier = negate ? kSrcBiasNeg : kSrcBias;
    else if (suffix == "bx2") modifier = negate ? kSrcSignNeg : kSrcSign;
    else if (suffix == "x2") modifier = negate ? kSrcX2Neg : kSrcX2;
    else if (suffix == "dz" || suffix == "db") modifier = kSrcDz;
    else if (suffix == "dw" || suffix == "da") modifier = kSrcDw;
    else if (suffix == "abs") modifier = negate ? kSrcAbsNeg : kSrcAbs;
    else if (!suffix.empty()) return Error("unknown source modifier '_" + suffix + "'"), false;
    else if (negate) modifier = kSrcNeg;
    if (complement) {
      if (modifier != kSrcNone) return Error("1- does not combine with other modifiers"), false;
      modifier = kSrcComp;
    }
    if (invert) modifier = kSrcNot;
    if ((modifier == kSrcDz || modifier == kSrcDw) && negate) return Error("bad source modifier"), false;
    Register reg;
    bool relative = false;
    uint32_t address = 0;
    if (!ParseOperandRegister(Trim(text), reg, relative, address)) return Error("unknown source '" + operand + "'"), false;
    uint32_t swizzleBits = 0xE4;
    if (!swizzle.empty()) {
      std::vector<int> components;
      if (!Components(swizzle, components)) return Error("bad swizzle '." + swizzle + "'"), false;
      while (components.size() < 4) components.push_back(components.back());
      swizzleBits = 0;
      for (int i = 0; i < 4; ++i) swizzleBits |= static_cast<uint32_t>(components[static_cast<size_t>(i)]) << (2 * i);
    }
    out.push_back(0x80000000u | TypeBits(reg.type) | reg.number | swizzleBits << 16 | modifier << 24 |
                  (relative ? kParameterRelative : 0));
    // vs_1_1 addresses through a0.x without a token of its own.
    if (relative && VersionNumber() >= 0x20) out.push_back(address);
    return true;
  }

  // --- instructions --------------------------------------------------------

  bool Literal(const std::string& text, bool integer, uint32_t& word) {
    const std::string s = Trim(text);
    char* end = nullptr;
    if (integer) {
      const long value = std::strtol(s.c_str(), &end, 0);
      word = static_cast<uint32_t>(static_cast<int32_t>(value));
    } else {
      const float value = std::strtof(s.c_str(), &end);
      std::memcpy(&word, &value, sizeof word);
    }
    if (s.empty() || (end && *end && !(!integer && (*end == 'f' || *end == 'F') && !end[1])))
      return Error("bad number '" + s + "'"), false;
    return true;
  }

  uint16_t FindOpcode(const std::string& name) {
    if (name == "texld" || name == "texldp" || name == "texldb") return kTex;
    if (name == "texcrd") return kTexCoord;
    for (uint32_t op = 0; op <= kBreakP; ++op) {
      const char* n = OpcodeName(static_cast<uint16_t>(op), m_stage, m_major, m_minor);
      if (n && name == n && (op != kTex || VersionNumber() < 0x14) && (op != kTexCoord || VersionNumber() < 0x14))
        return static_cast<uint16_t>(op);
    }
    if (name == "phase") return kPhase;
    return 0xFFFF;
  }

  void Instruction(const std::string& statement) {
    std::string line = statement;
    uint32_t flags = 0;
    if (line[0] == '+') {
      flags |= kInstructionCoIssue;
      line = Trim(line.substr(1));
    }
    std::vector<uint32_t> predicate;
    if (!line.empty() && line[0] == '(') {
      const size_t close = line.find(')');
      if (close == std::string::npos) return Error("unclosed predicate");
      if (!Source(line.substr(1, close - 1), predicate)) return;
      flags |= kInstructionPredicated;
      line = Trim(line.substr(close + 1));
    }
    size_t space = 0;
    while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
    const std::string word = Lower(line.substr(0, space));
    const std::vector<std::string> operands = SplitOperands(Trim(line.substr(space)));
    // mnemonic_modifier_modifier...
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
      const size_t next = word.find('_', at);
      parts.push_back(word.substr(at, next == std::string::npos ? std::string::npos : next - at));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    const std::string& name = parts[0];
    m_instructionLines.emplace_back(m_tokens.size(), m_line);
    m_lastLine = m_line;
    if (name == "dcl") return Declaration(parts, operands);
    const uint16_t opcode = FindOpcode(name);
    if (opcode == 0xFFFF) return Error("unknown instruction '" + name + "'");
    uint32_t controls = 0;
    if (name == "texldp") controls = 1;
    if (name == "texldb") controls = 2;
    uint32_t modifiers = 0;
    int shift = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
      static const char* const kComparisons[] = {"", "gt", "eq", "ge", "lt", "ne", "le"};
      bool known = false;
      for (uint32_t c = 1; c <= 6; ++c)
        if (parts[i] == kComparisons[c] && (opcode == kIf || opcode == kBreak || opcode == kSetP)) {
          controls = c;
          known = true;
        }
      if (parts[i] == "sat") modifiers |= kDstSaturate, known = true;
      if (parts[i] == "pp") modifiers |= kDstPartialPrecision, known = true;
      if (parts[i] == "centroid") modifiers |= kDstCentroid, known = true;
      static const char* const kShifts[] = {"d8", "d4", "d2", "", "x2", "x4", "x8"};
      for (int s = 0; s < 7; ++s)
        if (s != 3 && parts[i] == kShifts[s]) shift = s - 3, known = true;
      if (!known) return Error("unknown instruction modifier '_" + parts[i] + "'");
    }
    // ifc and breakc have a comparison; written without one they are not ifc.
    uint16_t op = opcode;
    if (op == kIf && controls) op = kIfC;
    if (op == kBreak && controls) op = kBreakC;
    bool destination = false;
    int sources = 0, literals = 0;
    if (!InstructionForm(op, m_stage, m_major, m_minor, destination, sources, literals))
      return Error("instruction '" + word + "' is not available in this shader model");
    const size_t expected = (destination ? 1u : 0u) + static_cast<size_t>(sources + literals);
    if (operands.size() != expected)
      return Error("'" + word + "' takes " + std::to_string(expected) + " operands, " + std::to_string(operands.size()) +
                   " given");
    std::vector<uint32_t> params;
    size_t next = 0;
    if (destination && !Destination(operands[next++], modifiers, shift, params)) return;
    if (!destination && (modifiers || shift)) return Error("'" + word + "' has no destination to modify");
    params.insert(params.end(), predicate.begin(), predicate.end());
    for (int i = 0; i < literals; ++i) {
      uint32_t w = 0;
      if (op == kDefB) {
        const std::string v = Lower(Trim(operands[next++]));
        if (v != "true" && v != "false") return Error("defb takes true or false");
        w = v == "true";
      } else if (!Literal(operands[next++], op == kDefI, w)) {
        return;
      }
      params.push_back(w);
    }
    for (int i = 0; i < sources; ++i)
      if (!Source(operands[next++], params)) return;
    Emit(op, controls, flags, params);
  }

  void Declaration(const std::vector<std::string>& parts, const std::vector<std::string>& operands) {
    if (operands.size() != 1) return Error("dcl takes one register");
    uint32_t usageToken = 0x80000000u, modifiers = 0;
    bool haveUsage = false;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& u = parts[i];
      if (u == "centroid") modifiers |= kDstCentroid;
      else if (u == "pp") modifiers |= kDstPartialPrecision;
      else if (haveUsage) return Error("bad declaration 'dcl_" + u + "'");
      else if (u == "2d") usageToken |= uint32_t{kSampler2D} << 27;
      else if (u == "cube") usageToken |= uint32_t{kSamplerCube} << 27;
      else if (u == "volume") usageToken |= uint32_t{kSamplerVolume} << 27;
      else {
        size_t digits = u.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(u[digits - 1]))) --digits;
        const std::string base = u.substr(0, digits);
        const uint32_t index = digits < u.size() ? static_cast<uint32_t>(std::strtoul(u.c_str() + digits, nullptr, 10)) : 0;
        bool known = false;
        for (const Usage& usage : kUsages)
          if (base == usage.name) {
            usageToken |= usage.usage | (index & 0xF) << 16;
            known = index < 16 && u.size() - digits <= 2;
          }
        if (!known) return Error("unknown declaration usage '" + u + "'");
      }
      haveUsage = haveUsage || (u != "centroid" && u != "pp");
    }
    std::vector<uint32_t> params = {usageToken};
    if (!Destination(operands[0], modifiers, 0, params)) return;
    Emit(kDcl, 0, 0, params);
  }

  void Emit(uint16_t opcode, uint32_t controls, uint32_t flags, const std::vector<uint32_t>& params) {
    const uint32_t length = VersionNumber() >= 0x20 ? static_cast<uint32_t>(params.size()) << 24 : 0;
    if (params.size() > 15) return Error("instruction too long");
    m_tokens.push_back(opcode | controls << 16 | length | flags);
    m_tokens.insert(m_tokens.end(), params.begin(), params.end());
  }

  const PreprocessedSource& m_source;
  std::vector<uint32_t>& m_tokens;
  std::vector<Diagnostic>& m_errors;
  ShaderStage m_stage = ShaderStage::Vertex;
  uint8_t m_major = 0, m_minor = 0;
  bool m_haveVersion = false, m_failedVersion = false;
  int m_line = 0, m_lastLine = 1;
  std::vector<std::pair<size_t, int>> m_instructionLines;  // first token of each statement, its line
};

}  // namespace

bool AssembleShader(const PreprocessedSource& source, std::vector<uint32_t>& tokens, std::vector<Diagnostic>& errors) {
  Assembler assembler(source, tokens, errors);
  return assembler.Run();
}

}  // namespace prism::d3dx9
