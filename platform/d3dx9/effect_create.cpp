// D3DXCreateEffectFromFileA/ExA and D3DXCreateEffect: reading the source,
// preprocessing, parsing, compiling every pass and linking its GL program,
// and the error text that points at the user's own lines.
#include <d3dx9/effect.h>

#include <cctype>
#include <map>
#include <unordered_map>

#include "d3d9/effect_hooks.h"
#include "effect_entry_wrapper.h"
#include "effect_files.h"
#include "effect_object.h"
#include "effect_parser.h"
#include "effect_preprocessor.h"
#include "effect_state_eval.h"
#include "shader_program.h"
#include "shader_source.h"

namespace prism::d3dx9 {

namespace {

// Texture stages the device binds for a program (sampler i reads unit i).
constexpr size_t kTextureUnits = 8;

class EffectContentBuilder {
 public:
  EffectContentBuilder(const PreprocessedSource& pp, const EffectDescription& desc, std::vector<Diagnostic>& errors)
      : m_pp(pp), m_desc(desc), m_errors(errors) {}

  bool Build(EffectContent& content) {
    for (size_t i = 0; i < m_desc.parameters.size(); ++i) m_byName.emplace(m_desc.parameters[i].name, i);
    for (const ParameterDecl& p : m_desc.parameters) {
      content.values.push_back(MakeParameterValue(p));
      content.declarations.push_back(p);
    }
    content.parameterCount = m_desc.parameters.size();
    content.functions = m_desc.functions;
    for (const ParameterDecl& p : m_desc.parameters)
      if (!p.samplerTexture.empty() && ParameterIndex(p.samplerTexture, IsTextureType) < 0)
        return Fail(p.line, 1, "sampler '" + p.name + "' names '" + p.samplerTexture + "', which is not a texture");
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
      content.values[i].annotations = AddAnnotations(content, m_desc.parameters[i].annotations);
    for (const TechniqueDecl& t : m_desc.techniques) {
      TechniqueInfo ti;
      ti.name = t.name;
      ti.annotations = AddAnnotations(content, t.annotations);
      const ShaderCall *vs = nullptr, *ps = nullptr;  // the fixed-function stages at Begin
      for (const PassDecl& p : t.passes) {
        PassInfo pi;
        pi.name = p.name;
        pi.line = p.line;
        pi.annotations = AddAnnotations(content, p.annotations);
        pi.states = p.states;
        if (!BuildPass(p, pi, vs, ps)) return false;
        for (const StateAssignment& a : p.states) {
          if (a.expression && !CheckExpression(content, a)) return false;
          if (!a.parameter.empty() && !CheckStateParameter(a)) return false;
        }
        ti.passes.push_back(std::move(pi));
      }
      content.techniques.push_back(std::move(ti));
    }
    return true;
  }

 private:
  // Gives back indices rather than pointers, since content.values keeps growing while techniques
  // and passes are added.
  std::vector<size_t> AddAnnotations(EffectContent& content, const std::vector<Annotation>& list) {
    std::vector<size_t> indices;
    for (const Annotation& a : list) {
      indices.push_back(content.values.size());
      content.values.push_back(MakeAnnotationValue(a));
    }
    return indices;
  }

  // A state set to an expression must have a value from the parameters'
  // defaults: every name, function and operand it uses can be had.
  bool CheckExpression(const EffectContent& content, const StateAssignment& a) {
    StateEvaluation context;
    context.functions = &content.functions;
    context.state = a.info;
    context.parameter = [&](const std::string& name) -> const ParameterValue* {
      auto found = m_byName.find(name);
      return found == m_byName.end() ? nullptr : &content.values[found->second];
    };
    ParameterValue value;
    std::string error;
    if (EvaluateStateExpression(*a.expression, context, &value, &error)) return true;
    return Fail(a.line, a.column, std::string("invalid value for state '") + a.info->name + "': " + error);
  }

  // Takes a position in the preprocessed text and lets Locate map it to the user's file. The
  // result is false so that a caller can return it directly.
  bool Fail(int line, int column, const std::string& message) {
    m_errors.push_back(m_pp.Locate(line, column, message));
    return false;
  }

  int ParameterIndex(const std::string& name, bool (*accept)(D3DXPARAMETER_TYPE)) const {
    auto found = m_byName.find(name);
    if (found == m_byName.end() || !accept(m_desc.parameters[found->second].type)) return -1;
    return static_cast<int>(found->second);
  }

  // A state set from a parameter takes one of the kind it sets: a texture
  // for Texture, a sampler for Sampler, a number, vector or matrix otherwise.
  bool CheckStateParameter(const StateAssignment& a) {
    auto found = m_byName.find(a.parameter);
    if (found == m_byName.end()) return Fail(a.line, a.column, "undeclared parameter '" + a.parameter + "'");
    const D3DXPARAMETER_TYPE type = m_desc.parameters[found->second].type;
    const char* needed = nullptr;
    if (a.info->kind == StateKind::Texture) {
      if (!IsTextureType(type)) needed = "a texture";
    } else if (a.info->kind == StateKind::SamplerObject) {
      if (!IsSamplerType(type)) needed = "a sampler";
    } else if (!IsNumericType(type)) {
      needed = "a number, vector or matrix";
    }
    if (!needed) return true;
    return Fail(a.line, a.column,
                "state '" + std::string(a.info->name) + "' takes " + needed + ", and '" + a.parameter + "' is not one");
  }

  static bool IsTextureType(D3DXPARAMETER_TYPE t) { return t >= D3DXPT_TEXTURE && t <= D3DXPT_TEXTURECUBE; }
  static bool IsSamplerType(D3DXPARAMETER_TYPE t) { return t >= D3DXPT_SAMPLER && t <= D3DXPT_SAMPLERCUBE; }
  static bool IsNumericType(D3DXPARAMETER_TYPE t) { return t == D3DXPT_FLOAT || t == D3DXPT_INT || t == D3DXPT_BOOL; }

  // The call a VertexShader/PixelShader assignment stands for (following a
  // shader variable); null when the pass sets no shader of that kind.
  const ShaderCall* Resolve(const StateAssignment* a) {
    if (!a || a->shader.null) return nullptr;
    if (a->shader.variable.empty()) return &a->shader;
    auto found = m_byName.find(a->shader.variable);
    if (found != m_byName.end()) {
      const ParameterDecl& p = m_desc.parameters[found->second];
      if (p.shader.present) return p.shader.null ? nullptr : &p.shader;
    }
    Fail(a->line, a->column, "undeclared shader '" + a->shader.variable + "'");
    return nullptr;
  }

  std::shared_ptr<const CompiledShader> Compile(const ShaderCall& call, ShaderStage stage) {
    if (!KnownProfile(call.profile, stage)) {
      Fail(call.line, call.column,
           "invalid target '" + call.profile + "' for a " + (stage == ShaderStage::Vertex ? "vertex" : "pixel") +
               " shader");
      return nullptr;
    }
    // Passes that call one entry point with the same arguments share one
    // compile, and only a call that needs a wrapper entry point copies the
    // source (a large effect with thousands of passes is not copied per pass).
    std::string callKey = (stage == ShaderStage::Vertex ? "vs:" : "ps:") + call.entry;
    for (const std::string& a : call.args) callKey += '\0' + a;
    auto done = m_compiled.find(callKey);
    if (done != m_compiled.end()) return done->second;
    std::string withWrapper;
    std::string entry = call.entry;
    const FunctionDecl* f = FindEntryPoint(m_desc, call.entry, call.args.size());
    if (!f) {
      Fail(
          call.line, call.column,
          "entry point '" + call.entry + "' with " + std::to_string(call.args.size()) + " uniform arguments not found");
      return nullptr;
    }
    if (const FunctionParam* p = UnnamedInput(*f)) {
      Fail(p->line, p->column, "parameter '" + p->text + "' of entry point '" + call.entry + "' has no name");
      return nullptr;
    }
    const std::string wrapperName = "prism_entry_" + call.entry + "_" + std::to_string(m_wrapperCount);
    if (std::string wrapper = EntryWrapper(m_desc, *f, call, wrapperName); !wrapper.empty()) {
      entry = wrapperName;
      ++m_wrapperCount;
      withWrapper = m_desc.hlsl + wrapper;
    }
    std::vector<ShaderMessage> messages;
    auto compiled = CompileCached(withWrapper.empty() ? m_desc.hlsl : withWrapper, entry, stage, messages);
    ++m_compiles;
    if (!compiled) Report(messages, call.line, call.column);
    else m_compiled.emplace(std::move(callKey), compiled);
    return compiled;
  }

  // Compiler messages at the user's lines; those about lines the layer
  // added go to `line` and `column`.
  void Report(const std::vector<ShaderMessage>& messages, int line, int column) {
    const int userLines = static_cast<int>(m_pp.lines.size());
    for (const ShaderMessage& m : messages) {
      if (m.line >= 1 && m.line <= userLines)
        m_errors.push_back(m_pp.Locate(m.line, m.column, m.text));
      else
        m_errors.push_back(m_pp.Locate(line, column, m.text));
    }
  }

 public:
  // The reference compiler checks the whole file: an error in a function no
  // pass compiles, or in a declaration left out of the shaders, is reported
  // at its line too. The pass compiles have checked the file already when
  // they saw all of it.
  bool CheckWholeFile() {
    if (m_compiles > 0 && m_desc.wholeHlsl == m_desc.hlsl) return true;
    // With no functions and nothing left out of the shader text, the file is accepted without
    // running the checker.
    if (m_desc.functions.empty() && m_desc.wholeHlsl == m_desc.hlsl) return true;
    std::vector<ShaderMessage> messages;
    if (CheckHlsl(m_desc.wholeHlsl, messages)) return true;
    // A message outside the user's lines falls back to the last line, column 1.
    Report(messages, static_cast<int>(m_pp.lines.size()), 1);
    return false;
  }

 private:
  // The profiles the effect compiler knows for each stage.
  static bool KnownProfile(const std::string& profile, ShaderStage stage) {
    static const char* const kVertex[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0", "vs_3_sw",
                                          "vs_4_0", "vs_4_0_level_9_1", "vs_4_0_level_9_3", "vs_4_1", "vs_5_0"};
    static const char* const kPixel[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b",
                                         "ps_2_sw", "ps_3_0", "ps_3_sw", "ps_4_0", "ps_4_0_level_9_1",
                                         "ps_4_0_level_9_3", "ps_4_1", "ps_5_0"};
    if (stage == ShaderStage::Vertex) return std::find(std::begin(kVertex), std::end(kVertex), profile) != std::end(kVertex);
    return std::find(std::begin(kPixel), std::end(kPixel), profile) != std::end(kPixel);
  }

  // The shader model a profile names (vs_3_0: 3), 0 if it names none.
  static int ShaderModel(const std::string& profile) {
    // The length test comes before the read of the fourth character, so a bare "vs_" gives 0. One
    // digit is read: "vs_4_0" gives 4.
    return profile.size() > 3 && std::isdigit(static_cast<unsigned char>(profile[3])) ? profile[3] - '0' : 0;
  }

  // `vs` and `ps` are the shaders in force when the pass begins (those the
  // technique's earlier passes set, null for the fixed-function stage); a
  // pass that sets no shader of a kind keeps the one in force, as the
  // device does. They are left as the pass leaves them.
  bool BuildPass(const PassDecl& p, PassInfo& pi, const ShaderCall*& vs, const ShaderCall*& ps) {
    const StateAssignment *vsState = nullptr, *psState = nullptr;
    for (const StateAssignment& a : p.states) {
      if (a.info->kind == StateKind::VertexShader) vsState = &a;
      if (a.info->kind == StateKind::PixelShader) psState = &a;
    }
    size_t before = m_errors.size();
    if (vsState) vs = Resolve(vsState);
    if (psState) ps = Resolve(psState);
    if (m_errors.size() != before) return false;
    if (!vs && !ps) return true;  // fixed-function pass
    PassProgram& pp = pi.program;
    if (vs && !(pp.vs = Compile(*vs, ShaderStage::Vertex))) return false;
    if (ps && !(pp.ps = Compile(*ps, ShaderStage::Pixel))) return false;
    if ((vs && ShaderModel(vs->profile) > 3) || (ps && ShaderModel(ps->profile) > 3)) {
      pi.unsupported = "shader model 4 and above";
      return true;
    }
    if (pp.vs && !pp.vs->samplers.empty()) {
      pi.unsupported = "texture reads in vertex shaders";
      return true;
    }
    // Each stage's members name the parameters that stage reads, and no others.
    auto member = [&](const UniformMember& m) { return m.read ? ParameterIndex(m.name, IsNumericType) : -1; };
    if (pp.vs)
      for (const UniformMember& m : pp.vs->uniforms) pp.vsMembers.push_back(member(m));
    if (!pp.ps) {
      // A vertex shader alone feeds the device's fixed-function texture stages.
      pp.vertexStage = VertexStageCached(*pp.vs);
      pi.programmable = true;
      return true;
    }
    for (const UniformMember& m : pp.ps->uniforms) pp.psMembers.push_back(member(m));
    if (pp.ps->samplers.size() > kTextureUnits) {
      pi.unsupported = "a pixel shader reading more than " + std::to_string(kTextureUnits) + " samplers";
      return true;
    }
    for (const std::string& s : pp.ps->samplers) pp.samplers.push_back(ParameterIndex(s, IsSamplerType));
    // A pixel shader alone runs over the device's fixed-function vertex stage.
    if (!pp.vs) pp.pixelStage = PixelStageCached(*pp.ps);
    pi.programmable = true;
    return true;
  }

  const PreprocessedSource& m_pp;
  const EffectDescription& m_desc;
  std::unordered_map<std::string, size_t> m_byName;  // parameters by name
  std::vector<Diagnostic>& m_errors;
  int m_wrapperCount = 0;
  std::map<std::string, std::shared_ptr<const CompiledShader>> m_compiled;  // by stage, entry and arguments
  int m_compiles = 0;
};

HRESULT CreateEffect(IDirect3DDevice9* device, const std::string& source, const std::string& name,
                     const D3DXMACRO* defines, LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECT* ppEffect,
                     LPD3DXBUFFER* ppErrors) {
  const auto macros = MacroList(defines);
  const IncludeOpener open = OpenIncludes(include);

  std::vector<Diagnostic> errors;
  PreprocessedSource pp;
  EffectDescription desc;
  EffectContent content;
  bool ok = Preprocess(source, name, macros, open, pp, errors);
  if (ok && (flags & (D3DXSHADER_PACKMATRIX_ROWMAJOR | D3DXSHADER_PACKMATRIX_COLUMNMAJOR))) {
    // A line of its own ahead of the source; the line map keeps messages right.
    const bool rows = flags & D3DXSHADER_PACKMATRIX_ROWMAJOR;
    pp.text = std::string("#pragma pack_matrix(") + (rows ? "row_major" : "column_major") + ")\n" + pp.text;
    pp.lines.insert(pp.lines.begin(), LineOrigin{0, 1});
  }
  ok = ok && ParseEffect(pp, desc, errors);
  if (ok) {
    EffectContentBuilder builder(pp, desc, errors);
    ok = builder.Build(content) && builder.CheckWholeFile();
  }
  if (!ok) {
    ErrorBuffer(errors, ppErrors);
    return D3DXERR_INVALIDDATA;
  }

  D3DDEVICE_CREATION_PARAMETERS creation = {};
  if (FAILED(device->GetCreationParameters(&creation)) || !d3d9::MakeDeviceCurrent(device)) return D3DERR_INVALIDCALL;
  const int shareGroup = static_cast<int>(creation.DeviceType);
  for (TechniqueInfo& t : content.techniques) {
    for (PassInfo& p : t.passes) {
      if (!p.programmable || !p.unsupported.empty() || !p.program.vs || !p.program.ps) continue;
      std::string log;
      p.program.linked = LinkCached(shareGroup, *p.program.vs, *p.program.ps, log);
      if (!p.program.linked) {
        errors.push_back(
            pp.Locate(p.line, 1, "cannot link pass '" + p.name + "' of technique '" + t.name + "': " + log));
        ErrorBuffer(errors, ppErrors);
        return D3DXERR_INVALIDDATA;
      }
    }
  }
  *ppEffect = new Effect(device, std::move(content));
  return D3D_OK;
}

}  // namespace

}  // namespace prism::d3dx9

using namespace prism::d3dx9;

// Both outputs are cleared before the other checks, so a failing call leaves no stale pointers
// behind. The skip list and the pool are ignored. A file that cannot be read returns the reader's
// code without error text.
HRESULT WINAPI D3DXCreateEffectFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                           LPD3DXINCLUDE pInclude, LPCSTR /*pSkipConstants*/, DWORD Flags,
                                           LPD3DXEFFECTPOOL /*pPool*/, LPD3DXEFFECT* ppEffect,
                                           LPD3DXBUFFER* ppCompilationErrors) {
  if (ppEffect) *ppEffect = nullptr;
  if (ppCompilationErrors) *ppCompilationErrors = nullptr;
  if (!pDevice || !pSrcFile || !ppEffect) return D3DERR_INVALIDCALL;
  std::string source;
  const HRESULT read = ReadEffectFile(pSrcFile, source);
  if (FAILED(read)) return read;
  return CreateEffect(pDevice, source, pSrcFile, pDefines, pInclude, Flags, ppEffect, ppCompilationErrors);
}

// The same as the Ex form with no constants to skip.
HRESULT WINAPI D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                         LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                         LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors) {
  return D3DXCreateEffectFromFileExA(pDevice, pSrcFile, pDefines, pInclude, nullptr, Flags, pPool, ppEffect,
                                     ppCompilationErrors);
}

// Takes exactly SrcDataLen bytes, so the data needs no terminating zero. The source goes by the
// name "memory", which has no slash: FindIncludeFile, given it as the includer, looks from the
// current folder.
HRESULT WINAPI D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                                LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL /*pPool*/, LPD3DXEFFECT* ppEffect,
                                LPD3DXBUFFER* ppCompilationErrors) {
  if (ppEffect) *ppEffect = nullptr;
  if (ppCompilationErrors) *ppCompilationErrors = nullptr;
  if (!pDevice || !pSrcData || !ppEffect) return D3DERR_INVALIDCALL;
  std::string source(static_cast<const char*>(pSrcData), SrcDataLen);
  return CreateEffect(pDevice, source, "memory", pDefines, pInclude, Flags, ppEffect, ppCompilationErrors);
}
