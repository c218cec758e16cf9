// The one tokeniser of effect source, used by the preprocessor (which keeps
// spaces, so columns stay right) and by the parser (which keeps positions).
#pragma once

#include <string>
#include <vector>

namespace prism::d3dx9 {

enum class TokenKind { Identifier, Number, String, Punct, Space, End };

// Scans the token starting at s[i] (i < s.size()) and returns the index just
// past it. Space is a run of blanks other than newlines; a newline is a Punct
// token of its own.
size_t ScanToken(const std::string& s, size_t i, TokenKind& kind);

struct EffectToken {
  using Kind = TokenKind;
  static constexpr Kind Identifier = Kind::Identifier, Number = Kind::Number, String = Kind::String,
                        Punct = Kind::Punct, End = Kind::End;
  Kind kind = Kind::End;
  std::string text;
  size_t begin = 0;  // byte range in the source
  size_t end = 0;
  int line = 1;  // 1-based line and column of the source text
  int column = 1;
};

// Splits `text` into tokens without spaces; the last one is always End.
std::vector<EffectToken> LexEffect(const std::string& text);

}  // namespace prism::d3dx9
