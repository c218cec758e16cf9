// The programs of bytecode shaders as the draw path takes them: for a vertex
// and a pixel shader, one linked GL program; for one of them alone, its
// stage handed to the fixed-function generator for the other; cached by the
// pair of translations.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "glsl_translation.h"
#include "program_override.h"

namespace prism::d3d9 {

class ShaderPrograms {
 public:
  // The program record of a pair (either may be null, not both); null, with
  // the driver's log reported, when GL refuses it. The GL context must be current.
  const ProgramOverride* Get(const bytecode::TranslatedShader* vertex, const bytecode::TranslatedShader* pixel);
  // Deletes the GL programs; records are made again on demand.
  void ReleaseGL();

 private:
  struct Entry {
    ProgramOverride override;
    std::string vertexSource, pixelSource;
    bool failed = false;
  };
  using Key = std::pair<const bytecode::TranslatedShader*, const bytecode::TranslatedShader*>;
  std::map<Key, std::unique_ptr<Entry>> m_entries;
  Key m_lastKey{nullptr, nullptr};
  const Entry* m_last = nullptr;
};

}  // namespace prism::d3d9
