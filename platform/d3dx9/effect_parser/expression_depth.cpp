// Depth of nesting as the HLSL compiler's recursive descent meets it.
#include "expression_depth.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace prism::d3dx9 {

namespace {

bool IsPunct(const EffectToken& t, const char* text) { return t.kind == EffectToken::Punct && t.text == text; }

bool IsOpen(const EffectToken& t) { return IsPunct(t, "(") || IsPunct(t, "[") || IsPunct(t, "{"); }
bool IsClose(const EffectToken& t) { return IsPunct(t, ")") || IsPunct(t, "]") || IsPunct(t, "}"); }

bool IsPrefixOperator(const EffectToken& t) {
  return IsPunct(t, "!") || IsPunct(t, "~") || IsPunct(t, "-") || IsPunct(t, "+") || IsPunct(t, "++") ||
         IsPunct(t, "--");
}

// A token that can begin an operand (after a closed parenthesis, it makes
// that parenthesis a cast).
bool StartsOperand(const EffectToken& t) {
  return t.kind == EffectToken::Identifier || t.kind == EffectToken::Number || IsPunct(t, "(") ||
         IsPunct(t, "!") || IsPunct(t, "~");
}

// A name that can only be a type: a built-in scalar, vector or matrix type,
// or one the file declares with struct or typedef.
bool IsTypeName(const std::string& name, const std::unordered_set<std::string>& declared) {
  static const char* const kScalars[] = {"float", "half", "double", "int", "uint", "bool", "dword",
                                         "min16float", "min10float", "min16int", "min12int", "min16uint"};
  if (name == "vector" || name == "matrix" || declared.count(name)) return true;
  for (const char* s : kScalars) {
    const size_t n = std::strlen(s);
    if (name.compare(0, n, s) != 0) continue;
    const std::string rest = name.substr(n);  // "", "4" or "4x4"
    if (rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') ||
        (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4'))
      return true;
  }
  return false;
}

}  // namespace

// Each open bracket is one level, and within a bracket every operator the
// grammar answers by calling itself again adds one: a prefix operator or a
// cast until the operand it applies to is followed by a binary operator, an
// '=' or '?' until the expression ends at ',' or ';'. Binary operators of
// one precedence are read in a loop and add nothing.
const EffectToken* FirstTokenTooDeep(const std::vector<EffectToken>& tokens, int limit) {
  struct Level {
    int prefixes = 0;  // prefix operators and casts awaiting their operand's end
    int chain = 0;     // '=' and '?' of the expression being read
    size_t first = 0;  // the token after the bracket
  };
  std::unordered_set<std::string> types;  // declared by struct or typedef
  std::vector<Level> levels(1);  // the file itself is the outermost level
  long depth = 0;                // open brackets plus every level's prefixes and chain
  bool afterOperand = false;     // the previous token ended an operand
  for (size_t i = 0; i < tokens.size(); ++i) {
    const EffectToken& t = tokens[i];
    if (t.kind == EffectToken::End) break;
    Level& level = levels.back();
    if (t.kind == EffectToken::Identifier && (t.text == "struct" || t.text == "typedef") && i + 1 < tokens.size()) {
      // The declared name: the word after struct, the last word before ';' or '[' after typedef.
      size_t n = i + 1;
      if (t.text == "typedef")
        while (n + 1 < tokens.size() && !IsPunct(tokens[n + 1], ";") && !IsPunct(tokens[n + 1], "[") &&
               tokens[n + 1].kind != EffectToken::End && n < i + 16)
          ++n;
      if (tokens[n].kind == EffectToken::Identifier) types.insert(tokens[n].text);
    }
    if (IsOpen(t)) {
      levels.emplace_back();
      levels.back().first = i + 1;
      ++depth;
      afterOperand = false;
    } else if (IsClose(t)) {
      // (type) before a sign is a cast too: (float)-x.
      bool castOfSign = false;
      if (levels.size() > 1) {
        const size_t first = levels.back().first;
        castOfSign = IsPunct(t, ")") && first + 1 == i && tokens[first].kind == EffectToken::Identifier &&
                     IsTypeName(tokens[first].text, types) && i + 1 < tokens.size() &&
                     IsPrefixOperator(tokens[i + 1]);
        depth -= 1 + levels.back().prefixes + levels.back().chain;
        levels.pop_back();
      }
      afterOperand = !IsPunct(t, "}");
      if (IsPunct(t, ")") && i + 1 < tokens.size() && (castOfSign || StartsOperand(tokens[i + 1]))) {
        ++levels.back().prefixes, ++depth;  // a cast: its operand is read by a call of its own
        afterOperand = false;
      }
    } else if (t.kind != EffectToken::Punct) {
      afterOperand = !(t.kind == EffectToken::Identifier && (t.text == "return" || t.text == "case"));
    } else if (IsPunct(t, ",") || IsPunct(t, ";")) {
      depth -= level.prefixes + level.chain;
      level.prefixes = level.chain = 0;
      afterOperand = false;
    } else if (!afterOperand && IsPrefixOperator(t)) {
      ++level.prefixes, ++depth;
    } else if ((IsPunct(t, "++") || IsPunct(t, "--")) && afterOperand) {
      // postfix: the operand goes on
    } else {
      // A binary operator ends the operand the pending prefixes applied to.
      depth -= level.prefixes;
      level.prefixes = 0;
      if (IsPunct(t, "=") || IsPunct(t, "?")) ++level.chain, ++depth;
      afterOperand = false;
    }
    if (depth > limit) return &t;
  }
  return nullptr;
}

}  // namespace prism::d3dx9
