// Linking bytecode shaders' translations: a pair into one program, a stage
// alone into the record the fixed-function generator completes.
#include "shader_programs.h"

#include <epoxy/gl.h>

#include "layer_messages.h"

namespace prism::d3d9 {
namespace {

using bytecode::Semantic;
using bytecode::TranslatedShader;

// Pixel sampler i reads texture unit i (the device binds stages 0-7).
const char* const kPixelSamplers[] = {"ps_s0", "ps_s1", "ps_s2", "ps_s3", "ps_s4", "ps_s5", "ps_s6", "ps_s7"};

// What the fixed-function texture stages read of a vertex stage.
std::vector<Semantic> FixedFunctionPixelInputs() {
  std::vector<Semantic> inputs;
  for (uint8_t i = 0; i < 2; ++i) inputs.push_back({bytecode::kUsageColor, i, -1, "prism_v_COLOR" + std::to_string(i)});
  for (uint8_t i = 0; i < 8; ++i) inputs.push_back({bytecode::kUsageTexCoord, i, -1, "prism_v_TEXCOORD" + std::to_string(i)});
  return inputs;
}

void MapInputs(const TranslatedShader& vertex, ProgramOverride& o) {
  for (const Semantic& in : vertex.inputs)
    if (in.usage < kUsageCount && in.usageIndex < kUsageIndexCount) o.location[in.usage][in.usageIndex] = in.location;
}

}  // namespace

const ProgramOverride* ShaderPrograms::Get(const TranslatedShader* vertex, const TranslatedShader* pixel) {
  const Key key{vertex, pixel};
  if (m_last && key == m_lastKey) return m_last->failed ? nullptr : &m_last->override;
  auto& slot = m_entries[key];
  if (!slot) {
    slot = std::make_unique<Entry>();
    Entry& e = *slot;
    ProgramOverride& o = e.override;
    for (auto& usage : o.location)
      for (int& location : usage) location = -1;
    if (vertex) {
      e.vertexSource = bytecode::MatchVertexOutputs(*vertex, pixel ? pixel->inputs : FixedFunctionPixelInputs());
      MapInputs(*vertex, o);
    }
    if (pixel) e.pixelSource = pixel->glsl;
    if (vertex && pixel) {
      std::string log;
      if (!LinkEffectProgram(e.vertexSource, e.pixelSource, vertex->registers.blockName.c_str(),
                             pixel->registers.blockName.c_str(), kPixelSamplers, 8, TranslatedShader::kPositionFixup, o,
                             log)) {
        diag::Report(diag::Message::ShaderProgramFailed, {log});
        e.failed = true;
      }
    } else if (pixel) {
      o.pixelSource = e.pixelSource.c_str();
      o.pixelSourceId = NewProgramSourceId();
      o.pixelBlockName = pixel->registers.blockName.c_str();
      o.pixelBlockBinding = kEffectConstantBinding[1];
      o.samplerNames = kPixelSamplers;
      o.samplerCount = 8;
    } else {
      o.vertexSource = e.vertexSource.c_str();
      o.vertexSourceId = NewProgramSourceId();
      o.vertexBlockName = vertex->registers.blockName.c_str();
      o.vertexBlockBinding = kEffectConstantBinding[0];
      o.positionFixupName = TranslatedShader::kPositionFixup;
    }
  }
  m_lastKey = key;
  m_last = slot.get();
  return m_last->failed ? nullptr : &m_last->override;
}

void ShaderPrograms::ReleaseGL() {
  for (auto& [key, entry] : m_entries)
    if (entry->override.program) glDeleteProgram(entry->override.program);
  m_entries.clear();
  m_last = nullptr;
  m_lastKey = {nullptr, nullptr};
}

}  // namespace prism::d3d9
