// HLSL entry point → SPIR-V (glslang, DX9-compatible mode, semantics kept as
// UserSemantic decorations) → GLSL 3.30 (SPIRV-Cross), with varyings named by
// semantic, POSITION mapped to gl_Position and the globals reflected.
#include "shader_compiler.h"
#include "one_component_types.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace prism::d3dx9 {

namespace {

// Turns one HLSL entry point into GLSL text plus the reflection data that goes with it.
// CompileHlsl drives the stages in a fixed order: ParseHlsl and the glslang link produce SPIR-V,
// FixInterface and ReflectBlock edit and read it through SPIRV-Cross, and the GLSL is generated
// only after those edits. AddPositionFixup or AddPixelInputs then rewrites the finished text,
// using the varyings and pixelInputs that FixInterface recorded in the same CompiledShader.
// Failures on the way add to the message list and return false. CheckHlsl stops after the parse.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "TEXCOORD" → ("TEXCOORD", 0); "COLOR1" → ("COLOR", 1); "SV_Target" → ("SV_TARGET", 0).
void SplitSemantic(const std::string& semantic, std::string& name, int& index) {
  // Upper-casing here is what makes semantics case-insensitive for the callers, which compare the
  // name against upper-case literals.
  std::string s = Upper(semantic);
  size_t d = s.size();
  while (d > 0 && std::isdigit(static_cast<unsigned char>(s[d - 1]))) --d;
  name = s.substr(0, d);
  // No trailing digits gives index 0. A run of one to three digits is converted; a longer one also
  // gives 0, so atoi never sees a number it could overflow on.
  index = d < s.size() && s.size() - d < 4 ? std::atoi(s.c_str() + d) : 0;
}

// Both stages build their varying names here, so equal semantics give equal GLSL names whatever
// the HLSL variables are called. The index is written out even when the source omits it: COLOR and
// color0 both become prism_v_COLOR0.
std::string VaryingName(const std::string& semantic) {
  std::string name;
  int index;
  SplitSemantic(semantic, name, index);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return "prism_v_" + name + std::to_string(index);
}

// GLSL type of a float scalar or vector; empty for anything else.
std::string FloatTypeName(spvc_compiler c, SpvId typeId) {
  // Arrays, matrices and non-32-bit-float types give the empty string, which the text rewriting
  // below takes as a sign to leave the variable alone. A float3 gives vec3, a scalar gives float.
  spvc_type t = spvc_compiler_get_type_handle(c, typeId);
  if (spvc_type_get_basetype(t) != SPVC_BASETYPE_FP32 || spvc_type_get_columns(t) != 1 ||
      spvc_type_get_num_array_dimensions(t) != 0)
    return {};
  unsigned n = spvc_type_get_vector_size(t);
  return n == 1 ? "float" : "vec" + std::to_string(n);
}

bool IsPositionSemantic(const std::string& name) { return name == "POSITION" || name == "SV_POSITION"; }

// The static local's initialiser runs once per process, on the first parse, even when several
// threads arrive together.
void EnsureGlslangProcess() {
  static bool initialized = glslang::InitializeProcess();
  (void)initialized;
}

// glslang's log lines: "ERROR: 0:12: 'foo' : undeclared identifier".
void ParseGlslangLog(const std::string& log, const std::string& source, std::vector<ShaderMessage>& out) {
  // Splits the source first, so a reported line number can be looked up as lines[lineNo - 1] when
  // the column is searched.
  size_t b = 0;
  std::vector<std::string> lines;
  // Running i up to and including source.size() also stores the last line when the text does not
  // end in a newline.
  for (size_t i = 0; i <= source.size(); ++i) {
    if (i == source.size() || source[i] == '\n') {
      lines.push_back(source.substr(b, i - b));
      b = i + 1;
    }
  }
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string l = log.substr(start, end - start);
    start = end + 1;
    if (l.rfind("ERROR: ", 0) != 0) continue;
    std::string rest = l.substr(7);
    // For "0:12: 'foo' : undeclared identifier" the first colon follows the string number, strtol
    // then reads 12, and after stops on the second colon. The text behind that becomes the
    // message.
    size_t c1 = rest.find(':');
    if (c1 == std::string::npos) continue;
    char* after = nullptr;
    long lineNo = std::strtol(rest.c_str() + c1 + 1, &after, 10);
    if (after == rest.c_str() + c1 + 1 || *after != ':') continue;  // the summary line
    std::string message = after + 1;
    while (!message.empty() && message[0] == ' ') message.erase(0, 1);
    ShaderMessage m;
    m.line = static_cast<int>(lineNo);
    m.text = message;
    m.column = 1;
    // The quoted token, when there is one, gives the column.
    if (message.size() > 2 && message[0] == '\'') {
      size_t q = message.find('\'', 1);
      std::string token = q == std::string::npos ? std::string() : message.substr(1, q - 1);
      if (!token.empty() && lineNo >= 1 && lineNo <= static_cast<long>(lines.size())) {
        // The column is the token's first occurrence on the line, made 1-based. A token that
        // appears twice therefore gets the column of the earlier one, and a token that is not
        // found leaves the column at 1.
        size_t at = lines[lineNo - 1].find(token);
        if (at != std::string::npos) m.column = static_cast<int>(at) + 1;
      }
    }
    out.push_back(std::move(m));
  }
}

// Owns the SPIRV-Cross context, and with it the IR, compiler, resource lists and strings obtained
// through it, which die when it is destroyed. The callback keeps a pointer to this object, so it
// must stay at its address while the context lives. The error member holds the latest report only.
struct SpvcContext {
  spvc_context ctx = nullptr;
  std::string error;
  SpvcContext() {
    spvc_context_create(&ctx);
    spvc_context_set_error_callback(
        ctx, [](void* user, const char* e) { static_cast<SpvcContext*>(user)->error = e ? e : ""; }, this);
  }
  ~SpvcContext() {
    if (ctx) spvc_context_destroy(ctx);
  }
};

const spvc_reflected_resource* Resources(spvc_resources res, spvc_resource_type type, size_t& count) {
  const spvc_reflected_resource* list = nullptr;
  count = 0;
  // A failed query counts as an empty list, so the callers' loops simply do not run. The returned
  // array belongs to the context and must not be freed.
  if (spvc_resources_get_resource_list_for_type(res, type, &list, &count) != SPVC_SUCCESS) count = 0;
  return list;
}

std::string SemanticOf(spvc_compiler c, SpvId id) {
  const char* s = spvc_compiler_get_decoration_string(c, id, SpvDecorationUserSemantic);
  return s ? s : "";
}

bool ReflectBlock(spvc_compiler c, const spvc_reflected_resource& r, CompiledShader& out) {
  spvc_type block = spvc_compiler_get_type_handle(c, r.base_type_id);
  size_t size = 0;
  if (spvc_compiler_get_declared_struct_size(c, block, &size) != SPVC_SUCCESS) return false;
  out.blockSize = static_cast<uint32_t>(size);
  // The members the entry point reads (statically, through every function it calls).
  const spvc_buffer_range* ranges = nullptr;
  size_t rangeCount = 0;
  const bool knowsReads =
      spvc_compiler_get_active_buffer_ranges(c, r.id, &ranges, &rangeCount) == SPVC_SUCCESS;
  unsigned n = spvc_type_get_num_member_types(block);
  for (unsigned i = 0; i < n; ++i) {
    UniformMember m;
    const char* name = spvc_compiler_get_member_name(c, r.base_type_id, i);
    m.name = name ? name : "";
    spvc_type t = spvc_compiler_get_type_handle(c, spvc_type_get_member_type(block, i));
    switch (spvc_type_get_basetype(t)) {
      case SPVC_BASETYPE_FP32:
        m.base = UniformBase::Float;
        break;
      case SPVC_BASETYPE_INT32:
        m.base = UniformBase::Int;
        break;
      case SPVC_BASETYPE_UINT32:
        m.base = UniformBase::UInt;
        break;
      case SPVC_BASETYPE_BOOLEAN:
        m.base = UniformBase::Bool;
        break;
      default:
        continue;  // structs and other members are not effect parameters
    }
    m.vectorSize = spvc_type_get_vector_size(t);
    m.columns = spvc_type_get_columns(t);
    unsigned offset = 0, stride = 0;
    spvc_compiler_type_struct_member_offset(c, block, i, &offset);
    m.offset = offset;
    if (spvc_type_get_num_array_dimensions(t) > 0) {
      if (spvc_type_get_num_array_dimensions(t) != 1 || !spvc_type_array_dimension_is_literal(t, 0)) continue;
      m.elements = spvc_type_get_array_dimension(t, 0);
      if (spvc_compiler_type_struct_member_array_stride(c, block, i, &stride) == SPVC_SUCCESS) m.arrayStride = stride;
    }
    if (m.columns > 1 && spvc_compiler_type_struct_member_matrix_stride(c, block, i, &stride) == SPVC_SUCCESS)
      m.matrixStride = stride;
    m.rowMajor = spvc_compiler_has_member_decoration(c, r.base_type_id, i, SpvDecorationRowMajor);
    if (knowsReads) {
      m.read = false;
      for (size_t k = 0; k < rangeCount; ++k) m.read = m.read || ranges[k].index == i;
    }
    out.uniforms.push_back(m);
  }
  return true;
}

// Renames the stage interface and maps the DX9 built-in semantics.
bool FixInterface(spvc_compiler c, spvc_resources res, ShaderStage stage, CompiledShader& out,
                  std::vector<ShaderMessage>& messages) {
  size_t n = 0;
  const spvc_reflected_resource* in = Resources(res, SPVC_RESOURCE_TYPE_STAGE_INPUT, n);
  for (size_t i = 0; i < n; ++i) {
    // The semantic comes from the UserSemantic decoration, not from the variable's name, so this
    // works only on SPIR-V generated with the HLSL functionality turned on in ParseHlsl.
    std::string sem = SemanticOf(c, in[i].id), name;
    int index = 0;
    SplitSemantic(sem, name, index);
    if (stage == ShaderStage::Vertex) {
      ShaderInput si;
      si.semantic = sem;
      // A vertex input without a known usage could not be matched to a vertex declaration element,
      // so it ends the compile. Line and column 0 mark a message that belongs to no source line.
      if (!ParseSemantic(sem, si.usage, si.usageIndex)) {
        messages.push_back({0, 0, "vertex input '" + std::string(in[i].name) + "' has no vertex semantic"});
        return false;
      }
      // Vertex inputs keep the location glslang gave them, because the caller binds attributes by
      // it. The other interface variables below lose theirs or get one from their semantic.
      si.location = static_cast<int>(spvc_compiler_get_decoration(c, in[i].id, SpvDecorationLocation));
      out.inputs.push_back(si);
    } else if (IsPositionSemantic(name)) {
      // A built-in variable may not carry a location, so the decoration is removed before the
      // input is turned into gl_FragCoord.
      spvc_compiler_unset_decoration(c, in[i].id, SpvDecorationLocation);
      spvc_compiler_set_decoration(c, in[i].id, SpvDecorationBuiltIn, SpvBuiltInFragCoord);
    } else if (name == "VPOS" || name == "VFACE") {
      // Filled from the fragment's position and facing by the stage's main.
      spvc_compiler_unset_decoration(c, in[i].id, SpvDecorationLocation);
      // AddPixelInputs later searches the GLSL for this exact name and type. The location is
      // dropped first because a leftover layout qualifier would end up in front of a plain global
      // once the "in" is removed.
      spvc_compiler_set_name(c, in[i].id, ("prism_p_" + name).c_str());
      out.pixelInputs.emplace_back("prism_p_" + name, FloatTypeName(c, in[i].type_id));
    } else {
      spvc_compiler_unset_decoration(c, in[i].id, SpvDecorationLocation);
      // Without locations the two stages link by name. The locations are assigned separately for
      // each stage, so a pixel shader that reads only some of the vertex outputs could otherwise
      // pair the wrong ones.
      spvc_compiler_set_name(c, in[i].id, VaryingName(sem).c_str());
      out.varyings.emplace_back(VaryingName(sem), FloatTypeName(c, in[i].type_id));
    }
  }
  const spvc_reflected_resource* outs = Resources(res, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, n);
  // Starts true for pixel shaders, so the check for a missing position after the loop can fail
  // only for vertex shaders.
  bool hasPosition = stage != ShaderStage::Vertex;
  for (size_t i = 0; i < n; ++i) {
    std::string sem = SemanticOf(c, outs[i].id), name;
    int index = 0;
    SplitSemantic(sem, name, index);
    if (stage == ShaderStage::Vertex) {
      spvc_compiler_unset_decoration(c, outs[i].id, SpvDecorationLocation);
      if (IsPositionSemantic(name)) {
        spvc_compiler_set_decoration(c, outs[i].id, SpvDecorationBuiltIn, SpvBuiltInPosition);
        hasPosition = true;
      } else {
        spvc_compiler_set_name(c, outs[i].id, VaryingName(sem).c_str());
        out.varyings.emplace_back(VaryingName(sem), FloatTypeName(c, outs[i].type_id));
      }
    } else if (name == "DEPTH" || name == "SV_DEPTH") {
      spvc_compiler_unset_decoration(c, outs[i].id, SpvDecorationLocation);
      spvc_compiler_set_decoration(c, outs[i].id, SpvDecorationBuiltIn, SpvBuiltInFragDepth);
    } else if (name == "COLOR" || name == "SV_TARGET") {
      // The render target number is taken from the semantic and not from declaration order: COLOR1
      // goes to location 1 as prism_Color1, even if it is declared first.
      spvc_compiler_set_decoration(c, outs[i].id, SpvDecorationLocation, static_cast<unsigned>(index));
      spvc_compiler_set_name(c, outs[i].id, ("prism_Color" + std::to_string(index)).c_str());
    } else {
      messages.push_back(
          {0, 0, "pixel shader output '" + std::string(outs[i].name) + "' has no COLOR or DEPTH semantic"});
      return false;
    }
  }
  // A position written through gl_Position already (an out parameter) counts too.
  size_t builtins = 0;
  const spvc_reflected_builtin_resource* bi = nullptr;
  if (stage == ShaderStage::Vertex &&
      spvc_resources_get_builtin_resource_list_for_type(res, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_OUTPUT, &bi, &builtins) ==
          SPVC_SUCCESS) {
    for (size_t i = 0; i < builtins; ++i)
      if (bi[i].builtin == SpvBuiltInPosition) hasPosition = true;
  }
  if (!hasPosition) {
    messages.push_back({0, 0, "vertex shader must write an output with the POSITION semantic"});
    return false;
  }
  return true;
}

// Wraps the translated main() so the clip-space position follows D3D's
// conventions on this device: pixel centres on integer coordinates (half a
// pixel off GL's), and, where the context has no upper-left clip origin and
// 0..1 depth, y flipped and z mapped by the shader.
// Colour outputs are saturated, as the DX9 vertex colour registers are.
void AddPositionFixup(std::string& glsl, const CompiledShader& shader) {
  // The search runs from the end to find the definition of main. The 11 characters replaced are
  // exactly "void main()", so the body stays as it is and becomes an ordinary function the new
  // main can call.
  size_t at = glsl.rfind("void main()");
  if (at == std::string::npos) return;
  glsl.replace(at, 11, "void prism_stage_main()");
  const std::string u = kPositionFixupUniform;
  std::string clamps;
  // Only float varyings have a type recorded, and clamp with float bounds needs one. The prefix
  // test covers COLOR with any index, such as prism_v_COLOR1.
  for (const auto& [name, type] : shader.varyings)
    if (!type.empty() && name.rfind("prism_v_COLOR", 0) == 0)
      clamps += "    " + name + " = clamp(" + name + ", 0.0, 1.0);\n";
  // The offset is multiplied by w so that it is constant after the perspective divide: at a width
  // of 800 and c = 0.5, x is 1/800, half of the 2/800 one pixel spans. It is added before the y
  // scale, so a flip turns the offset too. With w = 1 the depth line maps z = 0 to -1 and z = 1 to
  // 1.
  glsl += "\nuniform vec4 " + u +
          ";\n"
          "void main()\n{\n"
          "    prism_stage_main();\n" +
          clamps + "    gl_Position.xy += " + u +
          ".xy * gl_Position.w;\n"
          "    gl_Position.y *= " +
          u +
          ".z;\n"
          "    if (" +
          u +
          ".w != 0.0) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
          "}\n";
}

// Wraps the translated main() of a pixel stage so its VPOS and VFACE inputs
// hold what Direct3D 9 gives: the pixel's integer coordinates from the top
// left of the render target, and a positive value on front faces (the
// device keeps Direct3D's clockwise front faces and upper-left origin).
void AddPixelInputs(std::string& glsl, const CompiledShader& shader) {
  // A shader that reads neither input keeps its original main and gets no wrapper.
  if (shader.pixelInputs.empty()) return;
  std::string fills;
  for (const auto& [name, type] : shader.pixelInputs) {
    const std::string declaration = "in " + type + " " + name + ";";
    const size_t at = glsl.find(declaration);
    if (type.empty() || at == std::string::npos) continue;
    // GLSL inputs are read-only, so the declaration loses its "in" and becomes a plain global that
    // the new main can assign before it calls the stage.
    glsl.replace(at, declaration.size(), type + " " + name + ";");
    std::string value;
    if (name == "prism_p_VFACE") {
      value = "gl_FrontFacing ? 1.0 : -1.0";
    } else {
      static const char* const kPosition[] = {"", "floor(gl_FragCoord.x)", "floor(gl_FragCoord.xy)",
                                              "vec3(floor(gl_FragCoord.xy), 0.0)", "vec4(floor(gl_FragCoord.xy), 0.0, 0.0)"};
      // Indexes kPosition by component count: float gives 1, and the digit in vec2 gives 2. Entry
      // 0 is only there to make the count usable as the index.
      const size_t n = type == "float" ? 1 : static_cast<size_t>(type[3] - '0');
      value = kPosition[n];
    }
    // A float2 VPOS gives "prism_p_VPOS = vec2(floor(gl_FragCoord.xy));". Scalars need no
    // constructor, so the parentheses just enclose the expression.
    fills += "    " + name + " = " + (type == "float" || name == "prism_p_VFACE" ? "" : type) + "(" + value + ");\n";
  }
  const size_t at = glsl.rfind("void main()");
  if (at == std::string::npos) return;
  glsl.replace(at, 11, "void prism_stage_main()");
  glsl += "\nvoid main()\n{\n" + fills + "    prism_stage_main();\n}\n";
}

}  // namespace

// The index is filled in even when the result is false, and usage is written only when the name
// matches. Indices run from 0 to 7, so TEXCOORD7 is accepted and TEXCOORD8 is not.
bool ParseSemantic(const std::string& semantic, int& usage, int& index) {
  static const struct {
    const char* name;
    int usage;
  } kUsages[] = {{"POSITION", 0},  {"SV_POSITION", 0}, {"BLENDWEIGHT", 1}, {"BLENDINDICES", 2}, {"NORMAL", 3},
                 {"PSIZE", 4},     {"TEXCOORD", 5},    {"TANGENT", 6},     {"BINORMAL", 7},     {"TESSFACTOR", 8},
                 {"POSITIONT", 9}, {"COLOR", 10},      {"FOG", 11},        {"DEPTH", 12},       {"SAMPLE", 13}};
  std::string name;
  SplitSemantic(semantic, name, index);
  for (const auto& u : kUsages) {
    if (name == u.name) {
      usage = u.usage;
      return index >= 0 && index < 8;
    }
  }
  return false;
}

namespace {

// Shared by the parse and the link, which should run under the same rules.
const EShMessages kParseFlags = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules);

// Parses (and so type-checks) the whole of `hlsl` for one entry point.
std::unique_ptr<glslang::TShader> ParseHlsl(const std::string& hlsl, const std::string& entry, EShLanguage lang,
                                            std::vector<ShaderMessage>& messages) {
  EnsureGlslangProcess();
  std::string source = hlsl;
  ShaderMessage refusal;
  if (!WithScalarsForOneComponentVectors(source, refusal.line, refusal.column, refusal.text)) {
    messages.push_back(refusal);
    return nullptr;
  }
  auto shader = std::make_unique<glslang::TShader>(lang);
  const char* text = source.c_str();
  int length = static_cast<int>(source.size());
  shader->setStringsWithLengths(&text, &length, 1);
  shader->setEntryPoint(entry.c_str());
  shader->setSourceEntryPoint(entry.c_str());
  shader->setEnvInput(glslang::EShSourceHlsl, lang, glslang::EShClientOpenGL, 100);
  shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
  shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader->setEnvTargetHlslFunctionality1();
  shader->setAutoMapLocations(true);
  shader->setAutoMapBindings(true);
  if (!shader->parse(GetDefaultResources(), 100, false, kParseFlags)) {
    ParseGlslangLog(shader->getInfoLog(), source, messages);
    if (messages.empty()) messages.push_back({0, 0, shader->getInfoLog()});
    return nullptr;
  }
  return shader;
}

}  // namespace

// Parses as a fragment stage and drops the result; nothing is linked or translated, so interface
// errors that only CompileHlsl reports do not show up here.
bool CheckHlsl(const std::string& hlsl, std::vector<ShaderMessage>& messages) {
  // An entry point of its own on a line of its own after the user's lines,
  // so every message about the user's code keeps its line.
  return ParseHlsl(hlsl + "\nvoid prism_check_entry() {}\n", "prism_check_entry", EShLangFragment, messages) !=
         nullptr;
}

bool CompileHlsl(const std::string& hlsl, const std::string& entry, ShaderStage stage, CompiledShader& out,
                 std::vector<ShaderMessage>& messages) {
  // Clears whatever an earlier compile left in out. On failure it may still be partly filled, so
  // its contents count only when the result is true.
  out = CompiledShader();
  out.stage = stage;
  EShLanguage lang = stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
  std::unique_ptr<glslang::TShader> shader = ParseHlsl(hlsl, entry, lang, messages);
  if (!shader) return false;
  const EShMessages flags = kParseFlags;
  // The program holds a plain pointer to the shader and must be destroyed first, which declaring
  // it after the shader ensures.
  glslang::TProgram program;
  program.addShader(shader.get());
  if (!program.link(flags)) {
    ParseGlslangLog(program.getInfoLog(), hlsl, messages);
    if (messages.empty()) messages.push_back({0, 0, program.getInfoLog()});
    return false;
  }
  // A misspelt entry name passes both parse and link, so it is caught by counting the entry
  // points.
  if (program.getIntermediate(lang)->getNumEntryPoints() == 0) {
    messages.push_back({0, 0, "entry point '" + entry + "' not found"});
    return false;
  }
  std::vector<unsigned> spirv;
  glslang::SpvOptions options;
  spv::SpvBuildLogger logger;
  glslang::GlslangToSpv(*program.getIntermediate(lang), spirv, &logger, &options);
  if (spirv.empty()) {
    messages.push_back({0, 0, "SPIR-V generation failed: " + logger.getAllMessages()});
    return false;
  }

  // Declared before the handles taken from it and kept to the end of the function, because they
  // are freed together with it.
  SpvcContext sc;
  spvc_parsed_ir ir = nullptr;
  spvc_compiler c = nullptr;
  spvc_resources res = nullptr;
  // Each call needs the handle produced by the one before, and the short circuit stops at the
  // first failure with its text in sc.error.
  if (spvc_context_parse_spirv(sc.ctx, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
      spvc_context_create_compiler(sc.ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &c) !=
          SPVC_SUCCESS ||
      spvc_compiler_create_shader_resources(c, &res) != SPVC_SUCCESS) {
    messages.push_back({0, 0, "SPIR-V translation failed: " + sc.error});
    return false;
  }
  if (!FixInterface(c, res, stage, out, messages)) return false;

  size_t n = 0;
  const spvc_reflected_resource* ubos = Resources(res, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, n);
  for (size_t i = 0; i < n; ++i) {
    // Each stage gets its own block name so the stages' blocks never clash.
    out.blockName = stage == ShaderStage::Vertex ? "PrismVertexGlobals" : "PrismPixelGlobals";
    // GLSL takes a block's name from its type, so the base type is renamed here and not the
    // variable.
    spvc_compiler_set_name(c, ubos[i].base_type_id, out.blockName.c_str());
    // GLSL 3.30 has no binding or descriptor set qualifiers, so both are removed and the block has
    // to be found by blockName.
    spvc_compiler_unset_decoration(c, ubos[i].id, SpvDecorationBinding);
    spvc_compiler_unset_decoration(c, ubos[i].id, SpvDecorationDescriptorSet);
    if (!ReflectBlock(c, ubos[i], out)) {
      messages.push_back({0, 0, "cannot reflect the global constants: " + sc.error});
      return false;
    }
    break;  // glslang puts every loose global into the one $Global block
  }
  // Only the samplers the entry point reads: every stage sees all declarations.
  spvc_set active = nullptr;
  spvc_resources activeRes = nullptr;
  if (spvc_compiler_get_active_interface_variables(c, &active) != SPVC_SUCCESS ||
      spvc_compiler_create_shader_resources_for_active_variables(c, &activeRes, active) != SPVC_SUCCESS) {
    messages.push_back({0, 0, "cannot reflect the samplers: " + sc.error});
    return false;
  }
  // Two lists are used on purpose: decorations are removed from each declared sampler, but only
  // the active ones are reported, so a sampler used by the other stage alone does not appear in
  // out.samplers.
  const spvc_reflected_resource* samplers = Resources(res, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, n);
  for (size_t i = 0; i < n; ++i) {
    spvc_compiler_unset_decoration(c, samplers[i].id, SpvDecorationBinding);
    spvc_compiler_unset_decoration(c, samplers[i].id, SpvDecorationDescriptorSet);
  }
  samplers = Resources(activeRes, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, n);
  for (size_t i = 0; i < n; ++i) out.samplers.push_back(spvc_compiler_get_name(c, samplers[i].id));

  spvc_compiler_options opts = nullptr;
  spvc_compiler_create_compiler_options(c, &opts);
  spvc_compiler_options_set_uint(opts, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
  spvc_compiler_options_set_bool(opts, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
  // Keeps the output to plain 3.30 syntax, without relying on the 420pack extension for binding
  // qualifiers.
  spvc_compiler_options_set_bool(opts, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
  spvc_compiler_install_compiler_options(c, opts);
  const char* glsl = nullptr;
  if (spvc_compiler_compile(c, &glsl) != SPVC_SUCCESS || !glsl) {
    messages.push_back({0, 0, "GLSL translation failed: " + sc.error});
    return false;
  }
  // Copies the text, since the pointer belongs to the context and ends with sc. The rewriting that
  // follows needs this final text, with the names FixInterface set.
  out.glsl = glsl;
  if (stage == ShaderStage::Vertex) AddPositionFixup(out.glsl, out);
  if (stage == ShaderStage::Pixel) AddPixelInputs(out.glsl, out);
  return true;
}

}  // namespace prism::d3dx9
