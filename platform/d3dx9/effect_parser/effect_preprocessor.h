// The effect preprocessor: #define (object- and function-like), #undef,
// #include, #if/#ifdef/#ifndef/#elif/#else/#endif, #error; keeps a map from
// every output line back to the file and line it came from.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace prism::d3dx9 {

// A message pinned to a place in the user's sources (1-based line and column).
struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;
};

// "file(line,col): error: message"
std::string FormatDiagnostic(const Diagnostic& d);

struct LineOrigin {
  int file = 0;  // index into PreprocessedSource::files
  int line = 0;  // 1-based
};

struct PreprocessedSource {
  std::string text;                // expanded text, no directives left
  std::vector<std::string> files;  // names as shown in messages
  std::vector<LineOrigin> lines;   // origin of output line i (0-based)

  // Maps a 1-based line of `text` to the user's file and line.
  Diagnostic Locate(int outputLine, int column, std::string message) const;
};

// Opens an #include: `name` as written, `includer` the file it appears in.
// Fills the contents and the name later messages use; false if not found.
using IncludeOpener = std::function<bool(const std::string& name, const std::string& includer, std::string& contents,
                                         std::string& shownName)>;

// The most text preprocessing produces, and the most it reads from the
// included files together.
constexpr size_t kMaxPreprocessedBytes = size_t{16} << 20;

// Expands `source` (named `fileName`). Macros are defined first, in order.
// Returns false with at least one diagnostic on a preprocessing error.
bool Preprocess(const std::string& source, const std::string& fileName,
                const std::vector<std::pair<std::string, std::string>>& macros, const IncludeOpener& open,
                PreprocessedSource& out, std::vector<Diagnostic>& errors);

}  // namespace prism::d3dx9
