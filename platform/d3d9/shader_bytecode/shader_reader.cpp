// Reading a shader token stream: every token is checked against the buffer
// before it is read, and every instruction against its shader model.
#include "shader_reader.h"

#include <cstdio>
#include <set>

namespace prism::d3d9::bytecode {
namespace {

// Versions as one number, major * 16 + minor (vs_2_x and ps_2_x are 2.1).
constexpr int V(int major, int minor) { return major * 16 + minor; }

struct Form {
  bool destination = false;
  int sources = 0;
  int literals = 0;  // def 4, defi 4, defb 1
  int minVersion = V(1, 0), maxVersion = V(3, 0);
  bool vertex = true, pixel = true;
};

Form FormOf(uint16_t op, ShaderStage stage, int version) {
  const bool ps = stage == ShaderStage::Pixel;
  auto both = [](bool dst, int srcs, int minV = V(1, 0)) { return Form{dst, srcs, 0, minV, V(3, 0), true, true}; };
  auto vsOnly = [](bool dst, int srcs, int minV = V(1, 0)) { return Form{dst, srcs, 0, minV, V(3, 0), true, false}; };
  auto psOnly = [](bool dst, int srcs, int minV = V(1, 0), int maxV = V(3, 0)) {
    return Form{dst, srcs, 0, minV, maxV, false, true};
  };
  switch (op) {
    case kNop: return both(false, 0);
    case kMov: case kRcp: case kRsq: case kFrc: return both(true, 1);
    case kExp: case kLog: case kLit: return both(true, 1, ps ? V(2, 0) : V(1, 0));
    case kAdd: case kSub: case kMul: case kDp3: case kDp4: return both(true, 2);
    case kMin: case kMax: case kSlt: case kSge: return both(true, 2, ps ? V(2, 0) : V(1, 0));
    case kDst: return both(true, 2, ps ? V(2, 0) : V(1, 0));
    case kMad: case kLrp: return both(true, 3);
    case kM4x4: case kM4x3: case kM3x4: case kM3x3: case kM3x2: return both(true, 2, ps ? V(2, 0) : V(1, 0));
    case kCall: case kLabel: return both(false, 1, ps ? V(2, 1) : V(2, 0));
    case kCallNz: return both(false, 2, ps ? V(2, 1) : V(2, 0));
    case kLoop: return both(false, 2, ps ? V(3, 0) : V(2, 0));
    case kEndLoop: return both(false, 0, ps ? V(3, 0) : V(2, 0));
    case kRet: return both(false, 0, ps ? V(2, 1) : V(2, 0));
    case kRep: case kIf: return both(false, 1, ps ? V(2, 1) : V(2, 0));
    case kEndRep: case kElse: case kEndIf: return both(false, 0, ps ? V(2, 1) : V(2, 0));
    case kIfC: case kBreakC: return both(false, 2, V(2, 1));
    case kBreak: return both(false, 0, V(2, 1));
    case kBreakP: return both(false, 1, V(2, 1));
    case kSetP: return both(true, 2, V(2, 1));
    case kPow: case kCrs: return both(true, 2, V(2, 0));
    case kSgn: return vsOnly(true, 3, V(2, 0));
    case kAbs: case kNrm: return both(true, 1, V(2, 0));
    case kSinCos: return both(true, version >= V(3, 0) ? 1 : 3, V(2, 0));
    case kMova: return vsOnly(true, 1, V(2, 0));
    case kExpP: case kLogP: return vsOnly(true, 1);
    case kDef: return Form{true, 0, 4, V(1, 0), V(3, 0), true, true};
    case kDefI: return Form{true, 0, 4, ps ? V(2, 1) : V(2, 0), V(3, 0), true, true};
    case kDefB: return Form{true, 0, 1, ps ? V(2, 1) : V(2, 0), V(3, 0), true, true};
    case kTexCoord: return psOnly(true, version >= V(1, 4) ? 1 : 0, V(1, 0), V(1, 4));
    case kTexKill: return psOnly(true, 0);
    case kTex: return psOnly(true, version >= V(2, 0) ? 2 : version >= V(1, 4) ? 1 : 0);
    case kTexBem: case kTexBemL: case kTexReg2Ar: case kTexReg2Gb: case kTexM3x2Pad: case kTexM3x2Tex:
    case kTexM3x3Pad: case kTexM3x3Tex: case kTexM3x3VSpec:
      return psOnly(true, 1, V(1, 0), V(1, 3));
    case kTexM3x3Spec: return psOnly(true, 2, V(1, 0), V(1, 3));
    case kTexReg2Rgb: case kTexDp3Tex: case kTexM3x2Depth: case kTexDp3: case kTexM3x3:
      return psOnly(true, 1, V(1, 2), V(1, 3));
    case kTexDepth: return psOnly(true, 0, V(1, 4), V(1, 4));
    case kBem: return psOnly(true, 2, V(1, 4), V(1, 4));
    case kCnd: return psOnly(true, 3, V(1, 0), V(1, 4));
    case kCmp: return psOnly(true, 3, V(1, 2));
    case kDp2Add: return psOnly(true, 3, V(2, 0));
    case kDsx: case kDsy: return psOnly(true, 1, V(2, 1));
    case kTexLdd: return psOnly(true, 4, V(2, 1));
    case kTexLdl: return Form{true, 2, 0, V(3, 0), V(3, 0), true, true};
    case kPhase: return psOnly(false, 0, V(1, 4), V(1, 4));
    default: return Form{false, 0, 0, 1, 0, false, false};  // minVersion above maxVersion: no such opcode
  }
}

// Registers of each type a model has (0: none), by stage and version.
unsigned RegisterCount(uint8_t type, ShaderStage stage, int version) {
  const bool ps = stage == ShaderStage::Pixel;
  switch (type) {
    case kTemp:
      if (ps) return version >= V(2, 1) ? 32 : version >= V(2, 0) ? 12 : version >= V(1, 4) ? 6 : 2;
      return version >= V(2, 1) ? 32 : 12;
    case kInput: return ps ? (version >= V(3, 0) ? 10 : 2) : 16;
    case kConst: return FloatConstantCount(stage, static_cast<uint8_t>(version / 16));
    case kAddrOrTexture:  // a0 in vertex shaders, t# in pixel shaders
      if (!ps) return 1;
      return version >= V(3, 0) ? 0 : version >= V(2, 0) ? 8 : version >= V(1, 4) ? 6 : 4;
    case kRastOut: return !ps && version < V(3, 0) ? 3 : 0;
    case kAttrOut: return !ps && version < V(3, 0) ? 2 : 0;
    case kTexCrdOrOutput: return ps ? 0 : version >= V(3, 0) ? 12 : 8;
    case kConstInt: case kConstBool: return version >= (ps ? V(2, 1) : V(2, 0)) ? 16 : 0;
    case kColorOut: return ps && version >= V(2, 0) ? 4 : 0;
    case kDepthOut: return ps && version >= V(2, 0) ? 1 : 0;
    case kSampler: return ps ? (version >= V(2, 0) ? 16 : 0) : (version >= V(3, 0) ? 4 : 0);
    case kLoopCounter: return version >= (ps ? V(3, 0) : V(2, 0)) ? 1 : 0;
    case kMiscType: return ps && version >= V(3, 0) ? 2 : 0;
    case kLabelReg: return version >= (ps ? V(2, 1) : V(2, 0)) ? 2048 : 0;
    case kPredicate: return version >= V(2, 1) ? 1 : 0;
    default: return 0;
  }
}

class Reader {
 public:
  Reader(const uint32_t* tokens, size_t count, ParsedShader& shader, std::string& error)
      : m_tokens(tokens), m_count(count), m_shader(shader), m_error(error) {}

  bool Read() {
    if (!m_tokens || m_count == 0) return Fail("no version token");
    const uint32_t version = m_tokens[0];
    const uint32_t prefix = version & 0xFFFF0000u;
    if (prefix != kVertexVersionPrefix && prefix != kPixelVersionPrefix) return Fail("not a shader version token");
    m_shader.stage = prefix == kVertexVersionPrefix ? ShaderStage::Vertex : ShaderStage::Pixel;
    m_shader.major = static_cast<uint8_t>((version >> 8) & 0xFF);
    m_shader.minor = static_cast<uint8_t>(version & 0xFF);
    m_version = V(m_shader.major, m_shader.minor);
    if (!KnownVersion()) return Fail("unsupported shader version");
    m_at = 1;
    while (true) {
      if (m_at >= m_count) return Fail("no end token");
      const uint32_t token = m_tokens[m_at];
      if (token == kEndToken) break;
      if (OpcodeOf(token) == kComment) {
        if (token & 0x80000000u) return Fail("bad comment token");
        const size_t length = CommentLengthOf(token);
        if (length > m_count - m_at - 1) return Fail("comment runs past the end of the shader");
        m_shader.comments.push_back({m_at + 1, length});
        m_at += 1 + length;
        continue;
      }
      if (!ReadInstruction(token)) return false;
    }
    m_shader.tokenCount = m_at + 1;
    return CheckNesting();
  }

 private:
  bool KnownVersion() const {
    if (m_shader.stage == ShaderStage::Vertex)
      return m_version == V(1, 0) || m_version == V(1, 1) || m_version == V(2, 0) || m_version == V(2, 1) ||
             m_version == V(3, 0);
    return (m_version >= V(1, 0) && m_version <= V(1, 4)) || m_version == V(2, 0) || m_version == V(2, 1) ||
           m_version == V(3, 0);
  }

  bool Fail(const char* what) {
    m_shader.failedAt = m_at;
    char text[160];
    std::snprintf(text, sizeof text, "token %zu: %s", m_at, what);
    m_error = text;
    return false;
  }

  bool Next(uint32_t& token) {
    if (m_at >= m_limit) {
      m_ranOut = true;
      return false;
    }
    token = m_tokens[m_at++];
    return true;
  }

  // Models 2 and 3 state each instruction's length: its parameters are read
  // within it, and must fill it.
  bool ReadInstruction(uint32_t token) {
    const size_t start = m_at;
    if (token & 0x80000000u) return Fail("parameter token where an instruction was expected");
    if (m_version >= V(2, 0)) {
      const size_t end = start + 1 + InstructionLengthOf(token);
      if (end > m_count) return Fail("instruction runs past the end of the shader");
      m_limit = end;
    }
    const bool ok = ReadParameters(token, start);
    m_limit = m_count;
    return ok;
  }

  bool ReadParameters(uint32_t token, size_t start) {
    Instruction ins;
    ins.offset = start;
    ins.opcode = OpcodeOf(token);
    ins.controls = ControlsOf(token);
    ins.coIssue = (token & kInstructionCoIssue) != 0;
    ins.predicated = (token & kInstructionPredicated) != 0;
    const bool ps = m_shader.stage == ShaderStage::Pixel;
    if (ins.opcode == kDcl) {
        if (!ReadDeclaration(ins)) return LengthOr(start);
    } else {
      const Form form = FormOf(ins.opcode, m_shader.stage, m_version);
      if (form.minVersion > form.maxVersion) return Fail("unknown opcode");
      if (m_version < form.minVersion || m_version > form.maxVersion || (ps ? !form.pixel : !form.vertex))
        return Fail("instruction not available in this shader model");
      if (ins.coIssue && !(ps && m_version < V(2, 0))) return Fail("co-issue outside ps_1_x");
      // A co-issued instruction pairs with the one before it, which is not co-issued itself.
      if (ins.coIssue && (m_shader.instructions.empty() || m_shader.instructions.back().coIssue ||
                          !m_shader.instructions.back().hasDestination))
        return Fail("co-issue without an instruction to pair with");
      if (ins.predicated && m_version < V(2, 1)) return Fail("predication below model 2.x");
      ++m_at;
      if (form.destination) {
        ins.hasDestination = true;
        if (!ReadDestination(ins.destination)) return LengthOr(start);
      }
      if (ins.predicated) {
        if (!ReadSource(ins.predicate)) return LengthOr(start);
        if (ins.predicate.type != kPredicate) return Fail("predicate is not p0");
      }
      for (int i = 0; i < form.literals; ++i)
        if (!Next(ins.literal[i])) {
          Fail("literal runs past the end of the shader");
          return LengthOr(start);
        }
      ins.sources.resize(static_cast<size_t>(form.sources));
      for (auto& source : ins.sources)
        if (!ReadSource(source)) return LengthOr(start);
      if (!CheckInstruction(ins)) return false;
    }
    if (m_version >= V(2, 0) && InstructionLengthOf(token) != m_at - start - 1) {
      m_at = start;
      return Fail("instruction length does not match its parameters");
    }
    m_shader.instructions.push_back(std::move(ins));
    return true;
  }

  // A parameter missing inside a stated instruction length is the length's fault.
  bool LengthOr(size_t start) {
    if (m_limit < m_count && m_ranOut) {
      m_at = start;
      return Fail("instruction length does not match its parameters");
    }
    return false;
  }

  bool ReadDeclaration(Instruction& ins) {
    ++m_at;
    uint32_t usage = 0;
    if (!Next(usage)) return Fail("declaration runs past the end of the shader");
    if (!(usage & 0x80000000u)) return Fail("bad declaration token");
    ins.hasDestination = true;
    if (!ReadDestination(ins.destination)) return false;
    const uint8_t type = ins.destination.type;
    const bool ps = m_shader.stage == ShaderStage::Pixel;
    if (type == kSampler) {
      ins.samplerKind = static_cast<uint8_t>((usage >> 27) & 0xF);
      if (ins.samplerKind != kSampler2D && ins.samplerKind != kSamplerCube && ins.samplerKind != kSamplerVolume)
        return Fail("unknown sampler type");
    } else {
      ins.usage = static_cast<uint8_t>(usage & 0x1F);
      ins.usageIndex = static_cast<uint8_t>((usage >> 16) & 0xF);
      if (ins.usage > kUsageSample) return Fail("unknown declaration usage");
      const bool allowed = ps ? (type == kInput || type == kAddrOrTexture || type == kMiscType)
                              : (type == kInput || (m_version >= V(3, 0) && type == kTexCrdOrOutput));
      if (!allowed) return Fail("register cannot be declared");
      if (ps && m_version < V(2, 0)) return Fail("dcl in ps_1_x");
      // One semantic per register and one register per semantic (output
      // packing by write mask is not taken).
      if (type != kMiscType && (type != kAddrOrTexture || !ps)) {
        const uint32_t semantic = (type == kTexCrdOrOutput ? 0x10000u : 0u) | uint32_t{ins.usage} << 8 | ins.usageIndex;
        const bool semantics = !ps || m_version >= V(3, 0);
        if (semantics && !m_semantics.insert(semantic).second) return Fail("semantic declared twice");
      }
    }
    if (!m_declared.insert(uint32_t{type} << 16 | ins.destination.number).second) return Fail("register declared twice");
    return true;
  }

  bool CheckRegister(uint8_t type, uint32_t number) {
    const unsigned count = RegisterCount(type, m_shader.stage, m_version);
    if (count == 0) return Fail("register type not available in this shader model");
    if (number >= count) return Fail("register number out of range");
    return true;
  }

  bool ReadAddress(RelativeAddress& address, bool implied) {
    if (implied) {  // vs_1_1: relative addressing is always a0.x
      address = {kAddrOrTexture, 0, 0};
      return true;
    }
    uint32_t token = 0;
    if (!Next(token)) return Fail("relative address runs past the end of the shader");
    if (!(token & 0x80000000u)) return Fail("bad relative address token");
    address.type = RegisterTypeOf(token);
    address.number = RegisterNumberOf(token);
    address.component = static_cast<uint8_t>((token >> 16) & 3);
    const bool vertex = m_shader.stage == ShaderStage::Vertex;
    if (!((vertex && address.type == kAddrOrTexture) || address.type == kLoopCounter))
      return Fail("relative address is not a0 or aL");
    return CheckRegister(address.type, address.number);
  }

  bool ReadSource(SourceParameter& source) {
    uint32_t token = 0;
    if (!Next(token)) return Fail("source runs past the end of the shader");
    if (!(token & 0x80000000u)) return Fail("bad source token");
    source.type = RegisterTypeOf(token);
    source.number = RegisterNumberOf(token);
    source.swizzle = static_cast<uint8_t>((token >> 16) & 0xFF);
    source.modifier = static_cast<uint8_t>((token >> 24) & 0xF);
    if (source.modifier > kSrcNot) return Fail("unknown source modifier");
    if (source.type == kConst2 || source.type == kConst3 || source.type == kConst4)
      return Fail("register type not available in this shader model");
    source.relative = (token & kParameterRelative) != 0;
    if (source.relative) {
      const bool vertex = m_shader.stage == ShaderStage::Vertex;
      const bool allowed = source.type == kConst || (m_version >= V(3, 0) && source.type == kInput) ||
                           (vertex && m_version >= V(3, 0) && source.type == kTexCrdOrOutput);
      if (!allowed || (!vertex && m_version < V(3, 0))) return Fail("relative addressing not allowed here");
      if (!ReadAddress(source.address, m_version < V(2, 0))) return false;
    }
    if (source.type == kLabelReg) return CheckRegister(source.type, source.number);
    return CheckRegister(source.type, source.number);
  }

  bool ReadDestination(DestinationParameter& destination) {
    uint32_t token = 0;
    if (!Next(token)) return Fail("destination runs past the end of the shader");
    if (!(token & 0x80000000u)) return Fail("bad destination token");
    destination.type = RegisterTypeOf(token);
    destination.number = RegisterNumberOf(token);
    destination.mask = static_cast<uint8_t>((token >> 16) & 0xF);
    destination.modifiers = static_cast<uint8_t>((token >> 20) & 0xF);
    const int shift = static_cast<int>((token >> 24) & 0xF);
    destination.shift = static_cast<int8_t>(shift >= 8 ? shift - 16 : shift);
    if (destination.shift != 0 && !(m_shader.stage == ShaderStage::Pixel && m_version < V(2, 0)))
      return Fail("result shift outside ps_1_x");
    if (destination.shift > 3 || destination.shift < -3) return Fail("result shift out of range");
    if (destination.mask == 0) return Fail("empty write mask");
    destination.relative = (token & kParameterRelative) != 0;
    if (destination.relative) {
      if (!(m_shader.stage == ShaderStage::Vertex && m_version >= V(3, 0) && destination.type == kTexCrdOrOutput))
        return Fail("relative addressing not allowed here");
      if (!ReadAddress(destination.address, false)) return false;
    }
    if (destination.type == kConst2 || destination.type == kConst3 || destination.type == kConst4)
      return Fail("register type not available in this shader model");
    return CheckRegister(destination.type, destination.number);
  }

  // What a destination may be, beyond its register existing.
  bool CheckInstruction(const Instruction& ins) {
    const uint8_t type = ins.destination.type;
    const bool ps = m_shader.stage == ShaderStage::Pixel;
    if (ins.opcode == kDef) return type == kConst || Fail("def of a register other than c#");
    if (ins.opcode == kDefI) return type == kConstInt || Fail("defi of a register other than i#");
    if (ins.opcode == kDefB) return type == kConstBool || Fail("defb of a register other than b#");
    if (ins.opcode == kSetP && type != kPredicate) return Fail("setp writes p0 only");
    if (ins.opcode == kMova && type != kAddrOrTexture) return Fail("mova writes a0 only");
    const bool textureOp = ins.opcode == kTexCoord || ins.opcode == kTex ||
                           (ins.opcode >= kTexBem && ins.opcode <= kTexM3x3VSpec) ||
                           (ins.opcode >= kTexReg2Rgb && ins.opcode <= kTexDepth);
    if (ps && m_version < V(2, 0) && textureOp && ins.opcode != kTexDepth) {
      // ps_1_1-1_3 write texture registers; ps_1_4 temporaries.
      const uint8_t want = m_version >= V(1, 4) ? kTemp : kAddrOrTexture;
      if (type != want) return Fail("texture instruction writes the wrong register kind");
      for (const auto& source : ins.sources)
        if (m_version < V(1, 4) && source.type != kAddrOrTexture && !(ins.opcode == kTexM3x3Spec && source.type == kConst))
          return Fail("texture instruction reads the wrong register kind");
    }
    if (ins.opcode >= kM4x4 && ins.opcode <= kM3x2 && !ins.sources[1].relative) {
      // The matrix takes as many registers as it has rows.
      const unsigned rows = ins.opcode == kM4x4 || ins.opcode == kM3x4 ? 4 : ins.opcode == kM3x2 ? 2 : 3;
      const auto& m = ins.sources[1];
      if (m.number + rows > RegisterCount(m.type, m_shader.stage, m_version)) return Fail("matrix rows out of range");
    }
    if (ins.opcode == kTexDepth && type != kTemp) return Fail("texdepth writes r5 only");
    if (ins.opcode == kTexKill && type != kTemp && type != kAddrOrTexture) return Fail("texkill of a register other than r# or t#");
    if (ins.hasDestination && ins.opcode != kTexKill) {
      const bool writable = type == kTemp || type == kPredicate ||
                            (ps ? (type == kColorOut || type == kDepthOut ||
                                   (type == kAddrOrTexture && m_version < V(2, 0)))
                                : (type == kAddrOrTexture || type == kRastOut || type == kAttrOut ||
                                   type == kTexCrdOrOutput));
      if (!writable) return Fail("register cannot be written");
    }
    if (!CheckOperandKinds(ins)) return false;
    for (const auto& source : ins.sources) {
      const uint8_t t = source.type;
      if (t == kRastOut || t == kAttrOut || t == kColorOut || t == kDepthOut) return Fail("output register read");
      if (!ps && t == kTexCrdOrOutput) return Fail("output register read");
    }
    return true;
  }

  // Operands that must be registers of one kind: samplers, labels, loop
  // counters, integer and boolean constants and the predicate; and these
  // kinds nowhere else.
  bool CheckOperandKinds(const Instruction& ins) {
    const auto& s = ins.sources;
    auto is = [&](size_t i, uint8_t a, uint8_t b = 0xFF) { return s[i].type == a || s[i].type == b; };
    bool ok = true;
    std::vector<bool> special(s.size(), false);
    auto want = [&](size_t i, uint8_t a, uint8_t b = 0xFF) {
      ok = ok && is(i, a, b);
      special[i] = true;
    };
    switch (ins.opcode) {
      case kTex:
        if (m_version >= V(2, 0)) want(1, kSampler);
        break;
      case kTexLdl: case kTexLdd: want(1, kSampler); break;
      case kLoop: want(0, kLoopCounter); want(1, kConstInt); break;
      case kRep: want(0, kConstInt); break;
      case kIf: want(0, kConstBool, kPredicate); break;
      case kCall: case kLabel: want(0, kLabelReg); break;
      case kCallNz: want(0, kLabelReg); want(1, kConstBool, kPredicate); break;
      case kBreakP: want(0, kPredicate); break;
      default: break;
    }
    if (!ok) return Fail("operand of the wrong register kind");
    for (size_t i = 0; i < s.size(); ++i)
      if (!special[i] && (is(i, kSampler, kLabelReg) || is(i, kConstBool)))
        return Fail("operand of the wrong register kind");
    const unsigned m = ins.destination.number;
    if ((ins.opcode == kTexM3x2Tex || ins.opcode == kTexM3x2Depth) && m < 1) return Fail("texm3x2 without its pad");
    if ((ins.opcode == kTexM3x3Tex || ins.opcode == kTexM3x3 || ins.opcode == kTexM3x3Spec ||
         ins.opcode == kTexM3x3VSpec) && m < 2)
      return Fail("texm3x3 without its pads");
    return true;
  }

  // Loops, reps and ifs nest and close; labels only after the main body.
  bool CheckNesting() {
    std::vector<uint16_t> open;
    std::vector<size_t> openedAt;
    std::vector<bool> hasElse;
    for (const auto& ins : m_shader.instructions) {
      m_at = ins.offset;
      switch (ins.opcode) {
        case kLoop: case kRep: case kIf: case kIfC:
          open.push_back(ins.opcode);
          openedAt.push_back(ins.offset);
          hasElse.push_back(false);
          break;
        case kEndLoop: case kEndRep: case kEndIf: {
          const uint16_t want = ins.opcode == kEndLoop ? kLoop : ins.opcode == kEndRep ? kRep : kIf;
          if (open.empty() || (open.back() != want && !(want == kIf && open.back() == kIfC)))
            return Fail("unbalanced flow control");
          open.pop_back();
          openedAt.pop_back();
          hasElse.pop_back();
          break;
        }
        case kElse:
          if (open.empty() || (open.back() != kIf && open.back() != kIfC)) return Fail("else outside if");
          if (hasElse.back()) return Fail("a second else in one if");
          hasElse.back() = true;
          break;
        case kBreak: case kBreakC: case kBreakP: {
          bool inLoop = false;
          for (uint16_t o : open) inLoop |= o == kLoop || o == kRep;
          if (!inLoop) return Fail("break outside a loop");
          break;
        }
        case kLabel: case kRet:
          if (!open.empty()) return Fail("label or ret inside flow control");
          break;
        default: break;
      }
      if (open.size() > 64) return Fail("flow control nested too deep");
    }
    if (!open.empty()) {
      m_at = openedAt.back();
      return Fail("unbalanced flow control");
    }
    m_at = m_shader.tokenCount - 1;
    return true;
  }

  const uint32_t* m_tokens;
  size_t m_count;
  ParsedShader& m_shader;
  std::string& m_error;
  size_t m_at = 0;
  size_t m_limit = m_count;  // the end of the instruction being read
  bool m_ranOut = false;     // a read stopped at m_limit
  std::set<uint32_t> m_declared, m_semantics;
  int m_version = 0;
};

}  // namespace

bool InstructionForm(uint16_t opcode, ShaderStage stage, uint8_t major, uint8_t minor, bool& destination,
                     int& sources, int& literals) {
  const int version = V(major, minor);
  const Form form = FormOf(opcode, stage, version);
  destination = form.destination;
  sources = form.sources;
  literals = form.literals;
  return version >= form.minVersion && version <= form.maxVersion &&
         (stage == ShaderStage::Pixel ? form.pixel : form.vertex);
}

unsigned FloatConstantCount(ShaderStage stage, uint8_t major) {
  if (stage == ShaderStage::Vertex) return 256;
  return major >= 3 ? 224 : major >= 2 ? 32 : 8;
}

bool ReadShader(const uint32_t* tokens, size_t maxTokens, ParsedShader& shader, std::string& error) {
  shader = ParsedShader{};
  Reader reader(tokens, maxTokens, shader, error);
  return reader.Read();
}

const char* OpcodeName(uint16_t opcode, ShaderStage stage, uint8_t major, uint8_t minor) {
  const int version = V(major, minor);
  if (opcode == kTex) return version >= V(1, 4) ? "texld" : "tex";
  if (opcode == kTexCoord) return version >= V(1, 4) ? "texcrd" : "texcoord";
  static const char* const kLow[] = {
      "nop", "mov", "add", "sub", "mad", "mul", "rcp", "rsq", "dp3", "dp4", "min", "max", "slt", "sge", "exp",
      "log", "lit", "dst", "lrp", "frc", "m4x4", "m4x3", "m3x4", "m3x3", "m3x2", "call", "callnz", "loop", "ret",
      "endloop", "label", "dcl", "pow", "crs", "sgn", "abs", "nrm", "sincos", "rep", "endrep", "if", "ifc", "else",
      "endif", "break", "breakc", "mova", "defb", "defi"};
  static const char* const kHigh[] = {
      "texcoord", "texkill", "tex", "texbem", "texbeml", "texreg2ar", "texreg2gb", "texm3x2pad", "texm3x2tex",
      "texm3x3pad", "texm3x3tex", nullptr, "texm3x3spec", "texm3x3vspec", "expp", "logp", "cnd", "def",
      "texreg2rgb", "texdp3tex", "texm3x2depth", "texdp3", "texm3x3", "texdepth", "cmp", "bem", "dp2add", "dsx",
      "dsy", "texldd", "setp", "texldl", "breakp"};
  (void)stage;
  if (opcode < sizeof kLow / sizeof *kLow) return kLow[opcode];
  if (opcode >= kTexCoord && opcode - kTexCoord < static_cast<int>(sizeof kHigh / sizeof *kHigh))
    return kHigh[opcode - kTexCoord];
  if (opcode == kPhase) return "phase";
  return nullptr;
}

}  // namespace prism::d3d9::bytecode
