// Tokens of preprocessed effect source, with the byte range and the line and
// column they start at (so edits and messages can point back at them).
#pragma once

#include <string>
#include <vector>

namespace prism::d3dx9 {

struct Token {
  enum Kind { Identifier, Number, String, Punct, End } kind = End;
  std::string text;
  size_t begin = 0;  // byte range in the source
  size_t end = 0;
  int line = 1;  // 1-based line and column of the source text
  int column = 1;
};

// Splits `text` into tokens; the last one is always End.
std::vector<Token> LexEffect(const std::string& text);

}  // namespace prism::d3dx9
