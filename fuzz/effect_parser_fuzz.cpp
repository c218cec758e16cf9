// Fuzzes the effect front: any bytes are preprocessed (with #include answered
// by a small fixed file) and parsed, and either fail with a message that
// points into the sources or give plain HLSL with every line kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effect_parser.h"
#include "effect_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prism::d3dx9;
  const std::string source(reinterpret_cast<const char*>(data), size);
  IncludeOpener open = [](const std::string& name, const std::string&, std::string& contents, std::string& shown) {
    if (name.empty() || name[0] == 'x') return false;
    contents = "#define INCLUDED 1\nfloat fromInclude;\n";
    shown = name;
    return true;
  };
  PreprocessedSource pp;
  std::vector<Diagnostic> errors;
  if (!Preprocess(source, "fuzz.fx", {{"FUZZ", "1"}}, open, pp, errors)) {
    if (errors.empty()) std::abort();
    return 0;
  }
  if (pp.lines.size() != static_cast<size_t>(std::count(pp.text.begin(), pp.text.end(), '\n'))) std::abort();
  EffectDescription desc;
  if (!ParseEffect(pp, desc, errors)) {
    if (errors.empty() || errors[0].line < 1) std::abort();
    return 0;
  }
  if (std::count(desc.hlsl.begin(), desc.hlsl.end(), '\n') != std::count(pp.text.begin(), pp.text.end(), '\n'))
    std::abort();
  return 0;
}
