// One-component vector types rewritten as scalars, token by token.
#include "one_component_types.h"

#include <cctype>
#include <cstring>

namespace prism::d3dx9 {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The scalar type a vector or matrix type name starts with, or 0 characters.
size_t ScalarPrefix(const std::string& name) {
  static const char* const kScalars[] = {"min16float", "min10float", "min16uint", "min16int", "min12int", "double",
                                         "float",      "dword",      "half",      "uint",     "bool",     "int"};
  for (const char* s : kScalars)
    if (name.compare(0, std::strlen(s), s) == 0) return std::strlen(s);
  return 0;
}

// The position after the blanks from `i` on one line.
size_t SkipBlanks(const std::string& s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// Reads `vector<T, 1>` or `matrix<T, R, C>` after its keyword at `i`: the
// type name and the counts; the end of the span in `end`. False if it is not one.
bool TemplateType(const std::string& s, size_t i, std::string& type, std::string counts[2], size_t& end) {
  i = SkipBlanks(s, i);
  if (i >= s.size() || s[i] != '<') return false;
  i = SkipBlanks(s, i + 1);
  const size_t b = i;
  while (i < s.size() && IsNameChar(s[i])) ++i;
  type = s.substr(b, i - b);
  for (int k = 0; k < 2; ++k) {
    i = SkipBlanks(s, i);
    if (i >= s.size() || s[i] != ',') {
      counts[k].clear();
      break;
    }
    i = SkipBlanks(s, i + 1);
    const size_t d = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    counts[k] = s.substr(d, i - d);
  }
  i = SkipBlanks(s, i);
  if (i >= s.size() || s[i] != '>' || type.empty()) return false;
  end = i + 1;
  return true;
}

}  // namespace

bool WithScalarsForOneComponentVectors(std::string& hlsl, int& line, int& column, std::string& message) {
  size_t oneColumn = std::string::npos;  // the first one-column matrix type
  std::string oneColumnName;
  bool callsMul = false;
  for (size_t i = 0; i < hlsl.size();) {
    if (hlsl[i] == '"') {  // strings (annotations) are left alone
      const size_t close = hlsl.find_first_of("\"\n", i + 1);
      i = close == std::string::npos ? hlsl.size() : close + 1;
      continue;
    }
    if (!IsNameStart(hlsl[i]) || (i > 0 && IsNameChar(hlsl[i - 1]))) {
      ++i;
      continue;
    }
    size_t e = i;
    while (e < hlsl.size() && IsNameChar(hlsl[e])) ++e;
    const std::string name = hlsl.substr(i, e - i);
    const size_t scalar = ScalarPrefix(name);
    if (name == "mul") callsMul = true;
    if (scalar > 0 && name.size() == scalar + 1 && name.back() == '1') {
      hlsl[e - 1] = ' ';  // float1 -> float
    } else if (scalar > 0 && name.size() == scalar + 3 && name[scalar + 1] == 'x' && name.back() == '1' &&
               std::strchr("1234", name[scalar]) && oneColumn == std::string::npos) {
      oneColumn = i, oneColumnName = name;  // float4x1
    } else if (name == "vector" || name == "matrix") {
      std::string type, counts[2];
      size_t end = 0;
      if (TemplateType(hlsl, e, type, counts, end) && hlsl.find('\n', e) >= end) {
        if (name == "vector" && counts[0] == "1" && counts[1].empty()) {
          hlsl.replace(i, end - i, type + std::string(end - i - type.size(), ' '));  // vector<float, 1> -> float
        } else if (name == "matrix" && counts[1] == "1" && oneColumn == std::string::npos) {
          oneColumn = i, oneColumnName = hlsl.substr(i, end - i);
        }
      }
    }
    i = e;
  }
  if (oneColumn == std::string::npos || !callsMul) return true;
  line = 1;
  size_t lineStart = 0;
  for (size_t k = 0; k < oneColumn; ++k)
    if (hlsl[k] == '\n') ++line, lineStart = k + 1;
  column = static_cast<int>(oneColumn - lineStart) + 1;
  message = "the one-column matrix type '" + oneColumnName +
            "' is not supported in a file that calls mul(): its rows are one-component vectors";
  return false;
}

}  // namespace prism::d3dx9
