// Depth of nesting as the HLSL compiler's recursive descent meets it.
#include "expression_depth.h"

#include <string>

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
  };
  std::vector<Level> levels(1);  // the file itself is the outermost level
  long depth = 0;                // open brackets plus every level's prefixes and chain
  bool afterOperand = false;     // the previous token ended an operand
  for (size_t i = 0; i < tokens.size(); ++i) {
    const EffectToken& t = tokens[i];
    if (t.kind == EffectToken::End) break;
    Level& level = levels.back();
    if (IsOpen(t)) {
      levels.emplace_back();
      ++depth;
      afterOperand = false;
    } else if (IsClose(t)) {
      if (levels.size() > 1) {
        depth -= 1 + levels.back().prefixes + levels.back().chain;
        levels.pop_back();
      }
      afterOperand = !IsPunct(t, "}");
      if (IsPunct(t, ")") && i + 1 < tokens.size() && StartsOperand(tokens[i + 1])) {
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
