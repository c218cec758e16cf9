// Splits preprocessed effect source into identifiers, numbers, strings and
// punctuation, keeping positions.
#include "effect_lexer.h"

#include <cctype>

namespace prism::d3dx9 {

// Walks the source once by byte index and cuts out tokens whose text is the slice from begin to
// end. White space yields no token; a newline moves the line count and the line start that columns
// are measured from. Nothing is rejected: an unknown character becomes punctuation and an unclosed
// string stops at the line's end.
std::vector<Token> LexEffect(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0, n = s.size();
  int line = 1;
  size_t lineStart = 0;
  auto push = [&](Token::Kind kind, size_t b, size_t e, int tokLine, size_t tokLineStart) {
    Token t;
    t.kind = kind;
    t.text = s.substr(b, e - b);
    t.begin = b;
    t.end = e;
    t.line = tokLine;
    t.column = static_cast<int>(b - tokLineStart) + 1;
    out.push_back(std::move(t));
  };
  while (i < n) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      lineStart = ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    size_t b = i;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
      push(Token::Identifier, b, i, line, lineStart);
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // A sign belongs to the number only after an exponent letter, and not in hexadecimal: 1e-5
      // is one token, while 0x1E-5 gives 0x1E, - and 5.
      while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                       ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                        !(s[b] == '0' && b + 1 < n && (s[b + 1] == 'x' || s[b + 1] == 'X')))))
        ++i;
      push(Token::Number, b, i, line, lineStart);
    } else if (c == '"') {
      int tokLine = line;
      size_t tokLineStart = lineStart;
      ++i;
      while (i < n && s[i] != '"' && s[i] != '\n') {
        // Steps over an escaped character, so \" does not close the string.
        if (s[i] == '\\' && i + 1 < n && s[i + 1] != '\n') ++i;
        ++i;
      }
      if (i < n && s[i] == '"') ++i;
      push(Token::String, b, i, tokLine, tokLineStart);
    } else {
      static const char* const kTwo[] = {"&&", "||", "==", "!=", "<=", ">=", "++", "--", "+=", "-=", "*=", "/=", "::"};
      size_t len = 1;
      if (i + 1 < n) {
        // Two characters are the longest match, so <<= comes out as < and <=.
        for (const char* t : kTwo)
          if (s[i] == t[0] && s[i + 1] == t[1]) len = 2;
      }
      i += len;
      push(Token::Punct, b, i, line, lineStart);
    }
  }
  Token end;
  end.kind = Token::End;
  end.begin = end.end = n;
  end.line = line;
  end.column = static_cast<int>(n - lineStart) + 1;
  out.push_back(end);
  return out;
}

}  // namespace prism::d3dx9
