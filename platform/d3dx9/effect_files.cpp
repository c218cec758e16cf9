// Reading effect sources and finding the files they include.
#include "effect_files.h"

#include <strings.h>

#include <filesystem>

#include "effect_preprocessor.h"
#include "file_bytes.h"

namespace prism::d3dx9 {

namespace {

std::string WithSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Follows `relative` down from `base`, component by component, taking the
// exact name where it exists and else the entry that matches ignoring case.
std::string MatchIgnoringCase(const std::filesystem::path& base, const std::filesystem::path& relative) {
  std::error_code ec;
  std::filesystem::path at = base;
  for (const std::filesystem::path& part : relative) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    std::filesystem::path exact = at / part;
    if (name == ".." || std::filesystem::exists(exact, ec)) {
      at = exact;
      continue;
    }
    std::filesystem::path found;
    for (std::filesystem::directory_iterator it(at.empty() ? "." : at, ec), end; !ec && it != end; it.increment(ec)) {
      if (strcasecmp(it->path().filename().c_str(), name.c_str()) == 0) {
        found = at / it->path().filename();
        break;
      }
    }
    if (found.empty()) return {};
    at = found;
  }
  return at.string();
}

}  // namespace

HRESULT ReadEffectFile(const std::string& path, std::string& contents) {
  // A folder, a FIFO or a device of the effect's name is no effect file: not
  // found, as for the mesh, whose media search only finds files.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(WithSlashes(path), ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // One byte past the preprocessor's bound is enough for it to refuse a
  // longer file at the line that passes the bound.
  return ReadFileBytes(path.c_str(), &contents, kMaxPreprocessedBytes + 1);
}

std::string FindIncludeFile(const std::string& includer, const std::string& name) {
  const std::string file = WithSlashes(name);
  const std::string from = WithSlashes(includer);
  const size_t slash = from.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
  std::error_code ec;
  for (const std::string& exact : {folder + file, file})
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::filesystem::path relative(file);
  // An absolute name says exactly which file it means.
  if (relative.is_absolute()) return {};
  std::string found = MatchIgnoringCase(folder, relative);
  if (found.empty() && !folder.empty()) found = MatchIgnoringCase({}, relative);
  return found;
}

}  // namespace prism::d3dx9
