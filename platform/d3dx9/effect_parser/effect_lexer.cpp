// Splits effect source into identifiers, numbers, strings and punctuation.
#include "effect_lexer.h"

#include <cctype>

namespace prism::d3dx9 {

namespace {

// Newline is left out because LexEffect must see each one to count lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The cast matters for bytes above 127: a negative char is undefined input to the cctype
// functions.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Returns the index just past the token starting at i, which must be below s.size(). At least one
// character is consumed, so LexEffect's loop ends.
size_t ScanToken(const std::string& s, size_t i, TokenKind& kind) {
  const size_t n = s.size(), b = i;
  const char c = s[i];
  if (IsBlank(c)) {
    while (i < n && IsBlank(s[i])) ++i;
    kind = TokenKind::Space;
    return i;
  }
  if (IsIdentifierStart(c)) {
    while (i < n && IsIdentifierChar(s[i])) ++i;
    kind = TokenKind::Identifier;
    return i;
  }
  if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
    // An exponent sign belongs to the number, except in hexadecimal (0xE+1).
    const bool hex = c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X');
    // Letters are taken too, keeping 1.5f whole. The first character is a digit or a dot, so s[i -
    // 1] is read only after i has advanced.
    while (i < n && (IsIdentifierChar(s[i]) || s[i] == '.' ||
                     ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') && !hex)))
      ++i;
    kind = TokenKind::Number;
    return i;
  }
  if (c == '"' || c == '\'') {
    // A string ends at its closing quote or, unterminated, at the line's end.
    ++i;
    while (i < n && s[i] != c && s[i] != '\n') {
      // Skips an escaped character so that \" does not close the string; a backslash before a
      // newline skips nothing, so the line's end still stops the scan.
      if (s[i] == '\\' && i + 1 < n && s[i + 1] != '\n') ++i;
      ++i;
    }
    if (i < n && s[i] == c) ++i;
    kind = TokenKind::String;
    return i;
  }
  static const char* const kTwo[] = {"##", "&&", "||", "==", "!=", "<=", ">=", "++", "--",
                                     "+=", "-=", "*=", "/=", "::", "->", "<<", ">>"};
  kind = TokenKind::Punct;
  // Pairs are tried before single characters, so <<= splits into << and =.
  if (i + 1 < n)
    for (const char* t : kTwo)
      if (s[i] == t[0] && s[i + 1] == t[1]) return b + 2;
  return b + 1;
}

std::vector<EffectToken> LexEffect(const std::string& s) {
  std::vector<EffectToken> out;
  size_t i = 0;
  const size_t n = s.size();
  int line = 1;
  size_t lineStart = 0;
  while (i < n) {
    if (s[i] == '\n') {
      ++line;
      lineStart = ++i;
      continue;
    }
    TokenKind kind;
    const size_t e = ScanToken(s, i, kind);
    // Blanks yield no token, but a gap still shows as one token's end differing from the next
    // one's begin.
    if (kind != TokenKind::Space) {
      EffectToken t;
      t.kind = kind;
      t.text = s.substr(i, e - i);
      t.begin = i;
      t.end = e;
      t.line = line;
      // Columns count from 1 in bytes, a tab being one.
      t.column = static_cast<int>(i - lineStart) + 1;
      out.push_back(std::move(t));
    }
    i = e;
  }
  EffectToken end;
  end.kind = EffectToken::End;
  end.begin = end.end = n;
  end.line = line;
  end.column = static_cast<int>(n - lineStart) + 1;
  out.push_back(end);
  return out;
}

}  // namespace prism::d3dx9
