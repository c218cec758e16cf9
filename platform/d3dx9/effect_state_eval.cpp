// State expressions on the CPU: values of up to sixteen float components
// (scalars, vectors, matrices row by row), operators component-wise with a
// scalar widened to the other side, the common intrinsics, and the file's
// one-return functions called with their arguments bound to their
// parameters' names.
#include "effect_state_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace prism::d3dx9 {
namespace {

constexpr int kMaxCallDepth = 32;
// Nesting of the expressions and the functions they call, together.
constexpr int kMaxEvalDepth = 1024;

struct Value {
  float v[16] = {};
  int rows = 1, columns = 1;
  int Count() const { return rows * columns; }
  static Value Scalar(float f) {
    Value x;
    x.v[0] = f;
    return x;
  }
};

class Evaluator {
 public:
  Evaluator(const StateEvaluation& context, std::string* error) : m_context(context), m_error(*error) {}

  bool Run(const StateExpression& e, Value* out) {
    *out = Eval(e, 0);
    return m_error.empty();
  }

 private:
  bool Fail(const StateExpression& at, const std::string& message) {
    if (m_error.empty()) m_error = message + " at (" + std::to_string(at.line) + "," + std::to_string(at.column) + ")";
    return false;
  }

  Value FromParameter(const ParameterValue& p, size_t first, size_t count) const {
    Value x;
    const size_t n = std::min<size_t>(count, 16);
    for (size_t i = 0; i < n; ++i) x.v[i] = p.Float(first + i);
    x.rows = static_cast<int>(p.rows);
    x.columns = static_cast<int>(p.columns);
    if (static_cast<size_t>(x.Count()) != n) x.rows = 1, x.columns = static_cast<int>(n);
    return x;
  }

  Value Name(const StateExpression& e) {
    for (auto it = m_locals.rbegin(); it != m_locals.rend(); ++it) {
      auto found = it->find(e.text);
      if (found != it->end()) return found->second;
      break;  // a function sees its own parameters only
    }
    if (e.text == "true" || e.text == "TRUE") return Value::Scalar(1.0f);
    if (e.text == "false" || e.text == "FALSE") return Value::Scalar(0.0f);
    if (const ParameterValue* p = m_context.parameter(e.text)) {
      if (!p->IsNumeric()) return Fail(e, "'" + e.text + "' is not a number"), Value{};
      if (p->ComponentCount() > 16) return Fail(e, "'" + e.text + "' has too many components"), Value{};
      return FromParameter(*p, 0, p->ComponentCount());
    }
    uint32_t named = 0;
    if (m_context.state && StateValueByName(*m_context.state, e.text, named)) return Value::Scalar((float)named);
    return Fail(e, "undeclared identifier '" + e.text + "'"), Value{};
  }

  Value Index(const StateExpression& e, int depth) {
    const Value index = Eval(e.operands[1], depth + 1);
    const int i = static_cast<int>(index.v[0]);
    const StateExpression& base = e.operands[0];
    // An element of a parameter array.
    if (base.kind == StateExpression::Kind::Name) {
      const ParameterValue* p = m_locals.empty() || !m_locals.back().count(base.text) ? m_context.parameter(base.text)
                                                                                      : nullptr;
      if (p && p->elements > 0) {
        if (!p->IsNumeric()) return Fail(e, "'" + base.text + "' is not a number"), Value{};
        const int element = std::clamp(i, 0, static_cast<int>(p->elements) - 1);
        const size_t size = static_cast<size_t>(p->rows) * p->columns;
        Value x = FromParameter(*p, element * size, size);
        return x;
      }
    }
    const Value a = Eval(base, depth + 1);
    Value x;
    if (a.rows > 1) {  // a matrix row
      const int row = std::clamp(i, 0, a.rows - 1);
      x.columns = a.columns;
      for (int c = 0; c < a.columns; ++c) x.v[c] = a.v[row * a.columns + c];
      return x;
    }
    return Value::Scalar(a.v[std::clamp(i, 0, a.Count() - 1)]);
  }

  Value Member(const StateExpression& e, int depth) {
    const Value a = Eval(e.operands[0], depth + 1);
    if (e.text.size() > 4) return Fail(e, "invalid swizzle '" + e.text + "'"), Value{};
    Value x;
    x.columns = static_cast<int>(e.text.size());
    for (size_t k = 0; k < e.text.size(); ++k) {
      const char c = e.text[k];
      const char* xyzw = "xyzw";
      const char* rgba = "rgba";
      int at = -1;
      for (int j = 0; j < 4; ++j)
        if (c == xyzw[j] || c == rgba[j]) at = j;
      if (at < 0 || at >= a.Count()) return Fail(e, "invalid swizzle '" + e.text + "'"), Value{};
      x.v[k] = a.v[at];
    }
    return x;
  }

  // A scalar meets the other side's shape; otherwise the shorter shape.
  static Value Combine(const Value& a, const Value& b, float (*op)(float, float)) {
    Value x = a.Count() == 1 ? b : a;
    if (a.Count() != 1 && b.Count() != 1 && b.Count() < a.Count()) x = b;
    for (int i = 0; i < x.Count(); ++i) x.v[i] = op(a.v[a.Count() == 1 ? 0 : i], b.v[b.Count() == 1 ? 0 : i]);
    return x;
  }

  Value BinaryOp(const StateExpression& e, int depth) {
    const Value a = Eval(e.operands[0], depth + 1);
    const Value b = Eval(e.operands[1], depth + 1);
    static const std::map<std::string, float (*)(float, float)> kOps = {
        {"+", [](float x, float y) { return x + y; }},
        {"-", [](float x, float y) { return x - y; }},
        {"*", [](float x, float y) { return x * y; }},
        {"/", [](float x, float y) { return x / y; }},
        {"%", [](float x, float y) { return std::fmod(x, y); }},
        {"<", [](float x, float y) { return x < y ? 1.0f : 0.0f; }},
        {">", [](float x, float y) { return x > y ? 1.0f : 0.0f; }},
        {"<=", [](float x, float y) { return x <= y ? 1.0f : 0.0f; }},
        {">=", [](float x, float y) { return x >= y ? 1.0f : 0.0f; }},
        {"==", [](float x, float y) { return x == y ? 1.0f : 0.0f; }},
        {"!=", [](float x, float y) { return x != y ? 1.0f : 0.0f; }},
        {"&&", [](float x, float y) { return x != 0.0f && y != 0.0f ? 1.0f : 0.0f; }},
        {"||", [](float x, float y) { return x != 0.0f || y != 0.0f ? 1.0f : 0.0f; }},
        {"|", [](float x, float y) { return (float)((uint32_t)(int64_t)x | (uint32_t)(int64_t)y); }},
        {"&", [](float x, float y) { return (float)((uint32_t)(int64_t)x & (uint32_t)(int64_t)y); }},
        {"^", [](float x, float y) { return (float)((uint32_t)(int64_t)x ^ (uint32_t)(int64_t)y); }},
    };
    return Combine(a, b, kOps.at(e.text));
  }

  Value UnaryOp(const StateExpression& e, int depth) {
    Value a = Eval(e.operands[0], depth + 1);
    for (int i = 0; i < a.Count(); ++i) {
      if (e.text == "-") a.v[i] = -a.v[i];
      if (e.text == "!") a.v[i] = a.v[i] == 0.0f ? 1.0f : 0.0f;
      if (e.text == "~") a.v[i] = (float)~(uint32_t)(int64_t)a.v[i];
    }
    return a;
  }

  // floatN, floatNxM, intN, boolN, halfN: the arguments' components in
  // order; one scalar fills every component.
  bool Constructor(const StateExpression& e, const std::vector<Value>& args, Value* out) {
    static const char* const kBases[] = {"float", "half", "double", "int", "uint", "bool", "dword"};
    std::string rest;
    for (const char* base : kBases)
      if (e.text.rfind(base, 0) == 0) rest = e.text.substr(std::strlen(base)), rest = rest.empty() ? "1" : rest;
    if (rest.empty()) return false;
    int rows = 1, columns = 0;
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      columns = rest[0] - '0';
    } else if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' &&
               rest[2] <= '4') {
      rows = rest[0] - '0', columns = rest[2] - '0';
    } else {
      return false;
    }
    Value x;
    x.rows = rows, x.columns = columns;
    int n = 0;
    for (const Value& a : args)
      for (int i = 0; i < a.Count() && n < x.Count(); ++i) x.v[n++] = a.v[i];
    if (n == 1)
      std::fill(x.v, x.v + x.Count(), x.v[0]);
    else if (n != x.Count())
      return Fail(e, "'" + e.text + "' needs " + std::to_string(x.Count()) + " components"), true;
    *out = x;
    return true;
  }

  // Row vector times matrix, matrix times column vector, or two matrices.
  static Value Mul(const Value& a, const Value& b) {
    if (a.Count() == 1 || b.Count() == 1) return Combine(a, b, [](float x, float y) { return x * y; });
    const int aRows = a.rows, inner = a.columns, bColumns = b.rows == 1 ? 1 : b.columns;
    const bool vectorRight = b.rows == 1;
    Value x;
    x.rows = aRows, x.columns = vectorRight ? 1 : bColumns;
    if (aRows == 1) x.rows = 1, x.columns = b.columns;
    for (int r = 0; r < x.rows; ++r)
      for (int c = 0; c < x.columns; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < inner; ++k) {
          const float left = a.v[r * a.columns + k];
          const float right = vectorRight ? b.v[k] : b.v[k * b.columns + c];
          sum += left * right;
        }
        x.v[r * x.columns + c] = sum;
      }
    if (vectorRight) x.columns = x.rows, x.rows = 1;
    return x;
  }

  Value Call(const StateExpression& e, int depth) {
    std::vector<Value> args;
    for (const StateExpression& a : e.operands) args.push_back(Eval(a, depth + 1));
    if (!m_error.empty()) return {};
    Value x;
    if (Constructor(e, args, &x)) return x;
    auto unary = [&](float (*f)(float)) {
      if (args.size() != 1) return Fail(e, "'" + e.text + "' takes one argument"), Value{};
      Value r = args[0];
      for (int i = 0; i < r.Count(); ++i) r.v[i] = f(r.v[i]);
      return r;
    };
    auto binary = [&](float (*f)(float, float)) {
      if (args.size() != 2) return Fail(e, "'" + e.text + "' takes two arguments"), Value{};
      return Combine(args[0], args[1], f);
    };
    const std::string& n = e.text;
    if (n == "abs") return unary([](float v) { return std::fabs(v); });
    if (n == "sqrt") return unary([](float v) { return std::sqrt(v); });
    if (n == "rsqrt") return unary([](float v) { return 1.0f / std::sqrt(v); });
    if (n == "sin") return unary([](float v) { return std::sin(v); });
    if (n == "cos") return unary([](float v) { return std::cos(v); });
    if (n == "tan") return unary([](float v) { return std::tan(v); });
    if (n == "exp") return unary([](float v) { return std::exp(v); });
    if (n == "log") return unary([](float v) { return std::log(v); });
    if (n == "floor") return unary([](float v) { return std::floor(v); });
    if (n == "ceil") return unary([](float v) { return std::ceil(v); });
    if (n == "frac") return unary([](float v) { return v - std::floor(v); });
    if (n == "saturate") return unary([](float v) { return std::clamp(v, 0.0f, 1.0f); });
    if (n == "min") return binary([](float a, float b) { return std::min(a, b); });
    if (n == "max") return binary([](float a, float b) { return std::max(a, b); });
    if (n == "pow") return binary([](float a, float b) { return std::pow(a, b); });
    if (n == "fmod") return binary([](float a, float b) { return std::fmod(a, b); });
    if (n == "step") return binary([](float a, float b) { return b >= a ? 1.0f : 0.0f; });
    if (n == "mul" && args.size() == 2) return Mul(args[0], args[1]);
    if (n == "dot" && args.size() == 2) {
      float sum = 0.0f;
      for (int i = 0; i < std::min(args[0].Count(), args[1].Count()); ++i) sum += args[0].v[i] * args[1].v[i];
      return Value::Scalar(sum);
    }
    if ((n == "clamp" || n == "lerp") && args.size() == 3) {
      Value r = args[0].Count() >= args[1].Count() ? args[0] : args[1];
      auto at = [](const Value& v, int i) { return v.v[v.Count() == 1 ? 0 : i]; };
      for (int i = 0; i < r.Count(); ++i)
        r.v[i] = n == "clamp" ? std::clamp(at(args[0], i), at(args[1], i), std::max(at(args[1], i), at(args[2], i)))
                              : at(args[0], i) + (at(args[1], i) - at(args[0], i)) * at(args[2], i);
      return r;
    }
    return Function(e, args, depth);
  }

  // A function of the file whose body is one return of an expression.
  Value Function(const StateExpression& e, const std::vector<Value>& args, int depth) {
    if (static_cast<int>(m_locals.size()) >= kMaxCallDepth) return Fail(e, "calls nested too deeply"), Value{};
    for (const FunctionDecl& f : *m_context.functions) {
      if (f.name != e.text || f.params.size() != args.size()) continue;
      if (!f.returned) return Fail(e, "function '" + f.name + "' is not a single return of an expression"), Value{};
      std::map<std::string, Value> locals;
      for (size_t i = 0; i < args.size(); ++i) locals[f.params[i].name] = args[i];
      m_locals.push_back(std::move(locals));
      Value x = Eval(*f.returned, depth + 1);
      m_locals.pop_back();
      return x;
    }
    return Fail(e, "no function '" + e.text + "' of " + std::to_string(args.size()) + " arguments"), Value{};
  }

  Value Eval(const StateExpression& e, int depth) {
    if (!m_error.empty()) return {};
    if (depth > kMaxEvalDepth) return Fail(e, "expression nested too deeply"), Value{};
    switch (e.kind) {
      case StateExpression::Kind::Number: return Value::Scalar(e.number);
      case StateExpression::Kind::Name: return Name(e);
      case StateExpression::Kind::Call: return Call(e, depth);
      case StateExpression::Kind::Index: return Index(e, depth);
      case StateExpression::Kind::Member: return Member(e, depth);
      case StateExpression::Kind::Unary: return UnaryOp(e, depth);
      case StateExpression::Kind::Binary: return BinaryOp(e, depth);
      case StateExpression::Kind::Ternary: {
        const Value condition = Eval(e.operands[0], depth + 1);
        return Eval(e.operands[condition.v[0] != 0.0f ? 1 : 2], depth + 1);
      }
    }
    return {};
  }

  const StateEvaluation& m_context;
  std::string& m_error;
  std::vector<std::map<std::string, Value>> m_locals;  // one per call in progress
};

}  // namespace

bool EvaluateStateExpression(const StateExpression& e, const StateEvaluation& context, ParameterValue* out,
                             std::string* error) {
  error->clear();
  Value x;
  if (!Evaluator(context, error).Run(e, &x)) return false;
  out->type = D3DXPT_FLOAT;
  out->rows = static_cast<UINT>(x.rows);
  out->columns = static_cast<UINT>(x.columns);
  out->cls = x.rows > 1 ? D3DXPC_MATRIX_ROWS : x.columns > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
  out->elements = 0;
  out->words.resize(static_cast<size_t>(x.Count()));
  for (int i = 0; i < x.Count(); ++i) std::memcpy(&out->words[i], &x.v[i], 4);
  return true;
}

void ShapeForState(const StateInfo& state, ParameterValue* value) {
  if (state.kind != StateKind::Transform || value->rows < 2 || (value->rows == 4 && value->columns == 4)) return;
  std::vector<uint32_t> m(16);
  for (UINT r = 0; r < 4; ++r)
    for (UINT c = 0; c < 4; ++c) {
      const float f = r < value->rows && c < value->columns ? value->Float(r * value->columns + c) : r == c ? 1.0f : 0.0f;
      std::memcpy(&m[r * 4 + c], &f, 4);
    }
  value->words = std::move(m);
  value->rows = value->columns = 4;
}

}  // namespace prism::d3dx9
