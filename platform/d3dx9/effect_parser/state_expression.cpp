// A recursive-descent parser of HLSL expressions, by precedence from the
// conditional down to postfix operators; nesting is bounded.
#include "state_expression.h"

#include <cstdlib>

namespace prism::d3dx9 {
namespace {

// Each level of parentheses costs about a dozen.
constexpr int kMaxDepth = 512;

class ExpressionParser {
 public:
  ExpressionParser(const std::vector<EffectToken>& tokens, size_t begin, size_t end)
      : m_tokens(tokens), m_at(begin), m_end(end) {}

  bool Parse(StateExpression* out, std::string* error, size_t* errorAt) {
    *out = Conditional(0);
    if (m_error.empty() && m_at != m_end) Fail("unexpected '" + m_tokens[m_at].text + "'");
    if (m_error.empty()) return true;
    *error = m_error;
    *errorAt = m_errorAt;
    return false;
  }

 private:
  bool Is(const char* text) const {
    return m_at < m_end && m_tokens[m_at].kind != EffectToken::String && m_tokens[m_at].text == text;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++m_at;
    return true;
  }
  void Fail(const std::string& message) {
    if (!m_error.empty()) return;
    m_error = message;
    m_errorAt = m_at;  // at most the token that ends the expression
  }
  void Expect(const char* text) {
    if (!Accept(text)) Fail(std::string("expected '") + text + "'");
  }
  StateExpression Node(StateExpression::Kind kind, std::string text = {}) const {
    StateExpression e;
    e.kind = kind;
    e.text = std::move(text);
    const EffectToken& t = m_tokens[m_at < m_end ? m_at : m_end - 1];
    e.line = t.line;
    e.column = t.column;
    return e;
  }
  bool TooDeep(int depth) {
    if (depth <= kMaxDepth) return false;
    Fail("expression nested too deeply");
    return true;
  }

  StateExpression Conditional(int depth) {
    if (TooDeep(depth)) return {};
    StateExpression condition = Binary(0, depth + 1);
    if (!Is("?") || !m_error.empty()) return condition;
    StateExpression e = Node(StateExpression::Kind::Ternary, "?");
    ++m_at;
    e.operands.push_back(std::move(condition));
    e.operands.push_back(Conditional(depth + 1));
    Expect(":");
    e.operands.push_back(Conditional(depth + 1));
    return e;
  }

  // Binary operators by level, loosest first.
  StateExpression Binary(int level, int depth) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary(depth);
    if (TooDeep(depth)) return {};
    StateExpression left = Binary(level + 1, depth + 1);
    for (;;) {
      const char* op = nullptr;
      for (const char* candidate : kLevels[level])
        if (Is(candidate)) op = candidate;
      if (!op || !m_error.empty()) return left;
      StateExpression e = Node(StateExpression::Kind::Binary, op);
      ++m_at;
      e.operands.push_back(std::move(left));
      e.operands.push_back(Binary(level + 1, depth + 1));
      left = std::move(e);
    }
  }

  StateExpression Unary(int depth) {
    if (TooDeep(depth)) return {};
    for (const char* op : {"-", "+", "!", "~"}) {
      if (!Is(op)) continue;
      StateExpression e = Node(StateExpression::Kind::Unary, op);
      ++m_at;
      e.operands.push_back(Unary(depth + 1));
      return e;
    }
    return Postfix(depth);
  }

  StateExpression Postfix(int depth) {
    StateExpression e = Primary(depth);
    while (m_error.empty()) {
      if (Is("[")) {
        StateExpression index = Node(StateExpression::Kind::Index, "[");
        ++m_at;
        index.operands.push_back(std::move(e));
        index.operands.push_back(Conditional(depth + 1));
        Expect("]");
        e = std::move(index);
      } else if (Is(".")) {
        ++m_at;
        if (m_at >= m_end || m_tokens[m_at].kind != EffectToken::Identifier) {
          Fail("expected a member after '.'");
          break;
        }
        StateExpression member = Node(StateExpression::Kind::Member, m_tokens[m_at++].text);
        member.operands.push_back(std::move(e));
        e = std::move(member);
      } else {
        break;
      }
    }
    return e;
  }

  StateExpression Primary(int depth) {
    if (m_at >= m_end) {
      Fail("expected a value");
      return {};
    }
    const EffectToken& t = m_tokens[m_at];
    if (t.kind == EffectToken::Number) {
      StateExpression e = Node(StateExpression::Kind::Number);
      // Hexadecimal and decimal integers, and floats with an optional suffix.
      const bool hex = t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X');
      e.number = hex ? static_cast<float>(std::strtoull(t.text.c_str(), nullptr, 16)) : std::strtof(t.text.c_str(), nullptr);
      ++m_at;
      return e;
    }
    if (Accept("(")) {
      StateExpression e = Conditional(depth + 1);
      Expect(")");
      return e;
    }
    if (t.kind != EffectToken::Identifier) {
      Fail("unexpected '" + t.text + "'");
      return {};
    }
    ++m_at;
    if (!Is("(")) {
      StateExpression e = Node(StateExpression::Kind::Name, t.text);
      e.line = t.line;
      e.column = t.column;
      return e;
    }
    StateExpression call = Node(StateExpression::Kind::Call, t.text);
    call.line = t.line;
    call.column = t.column;
    ++m_at;  // (
    while (m_error.empty() && !Accept(")")) {
      if (!call.operands.empty()) Expect(",");
      if (!m_error.empty()) break;
      call.operands.push_back(Conditional(depth + 1));
    }
    return call;
  }

  const std::vector<EffectToken>& m_tokens;
  size_t m_at, m_end;
  std::string m_error;
  size_t m_errorAt = 0;
};

}  // namespace

bool ParseStateExpression(const std::vector<EffectToken>& tokens, size_t begin, size_t end, StateExpression* out,
                          std::string* error, size_t* errorAt) {
  if (begin >= end) {
    *error = "expected a value";
    *errorAt = begin;
    return false;
  }
  return ExpressionParser(tokens, begin, end).Parse(out, error, errorAt);
}

}  // namespace prism::d3dx9
