// The effect parser: top-level declarations, parameters, samplers,
// techniques and passes; everything glslang cannot read is cut out of the
// HLSL it hands on, keeping every line where it was.
#include "effect_parser.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <cmath>
#include <cstring>
#include <map>

#include "effect_lexer.h"
#include "expression_depth.h"

namespace prism::d3dx9 {

namespace {

// A piece of source the HLSL compiler does not see as written: effect
// syntax cut out, or a declaration the shaders may not need.
struct Edit {
  // Byte offsets into the preprocessed text, end exclusive, taken from token begin and end; they
  // are not token indices.
  size_t begin, end;
  // What goes in place of the range. For parameters it starts empty, and KeepNamedDeclarations
  // appends the declarators that code names.
  std::string replacement;
  // Parameters: the HLSL declaration of each declarator, kept only when
  // some code names it (so parameters no shader reads never reach GL).
  std::vector<std::pair<std::string, std::string>> declarators;
  // A static global: the names it declares and the names it reads; the
  // whole declaration is kept, unchanged, when code names one of its names.
  bool optional = false;
  // For `static float a = b, c[N];` names holds a and c, and reads holds b, N and the type name
  // float.
  std::vector<std::string> names, reads;
  // Set by KeepNamedDeclarations and read by EditedSource. It has a meaning only when optional is
  // true.
  bool kept = false;
};

// Ignores case. Texture type names and VertexShader/PixelShader are compared this way, while
// numeric and sampler type names must match exactly.
bool IEquals(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The numeric type of a name like float, float3, int2, float4x4, half3x3.
bool NumericType(const std::string& t, D3DXPARAMETER_TYPE& type, D3DXPARAMETER_CLASS& cls, UINT& rows, UINT& cols) {
  // The name is matched as a base followed by nothing, one digit, or digit-x-digit, with digits
  // from 1 to 4. "float3x4" leaves "3x4" after "float" and gives 3 rows and 4 columns; "float5" or
  // "floaty" matches no form and ends in false. By then type may already have been overwritten, so
  // a caller must set it again after a false return.
  static const struct {
    const char* base;
    D3DXPARAMETER_TYPE type;
  } kBases[] = {{"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
                {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL}};
  // Bare "matrix" is float4x4 and bare "vector" is float4. The forms with template arguments are
  // rewritten by Declaration to names such as float3x4 before they get here.
  if (t == "matrix") {
    type = D3DXPT_FLOAT, cls = D3DXPC_MATRIX_ROWS, rows = cols = 4;
    return true;
  }
  if (t == "vector") {
    type = D3DXPT_FLOAT, cls = D3DXPC_VECTOR, rows = 1, cols = 4;
    return true;
  }
  for (const auto& b : kBases) {
    size_t n = std::strlen(b.base);
    if (t.compare(0, n, b.base) != 0) continue;
    std::string rest = t.substr(n);
    type = b.type;
    if (rest.empty()) {
      cls = D3DXPC_SCALAR, rows = cols = 1;
      return true;
    }
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      cls = D3DXPC_VECTOR, rows = 1, cols = static_cast<UINT>(rest[0] - '0');
      return true;
    }
    if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4') {
      cls = D3DXPC_MATRIX_ROWS, rows = static_cast<UINT>(rest[0] - '0'), cols = static_cast<UINT>(rest[2] - '0');
      return true;
    }
  }
  return false;
}

// Returns false and leaves type alone when the name is no texture type.
bool TextureType(const std::string& t, D3DXPARAMETER_TYPE& type) {
  static const struct {
    const char* name;
    D3DXPARAMETER_TYPE type;
  } kTypes[] = {{"texture", D3DXPT_TEXTURE},
                {"texture1D", D3DXPT_TEXTURE1D},
                {"texture2D", D3DXPT_TEXTURE2D},
                {"texture3D", D3DXPT_TEXTURE3D},
                {"textureCUBE", D3DXPT_TEXTURECUBE}};
  for (const auto& k : kTypes)
    if (IEquals(t, k.name)) return type = k.type, true;
  return false;
}

// Also gives the type name to write into the HLSL, which differs from the source in one case:
// plain "sampler" becomes sampler2D. Outputs are untouched when the result is false.
bool SamplerType(const std::string& t, D3DXPARAMETER_TYPE& type, std::string& hlslType) {
  static const struct {
    const char* name;
    D3DXPARAMETER_TYPE type;
    const char* hlsl;
  } kTypes[] = {{"sampler", D3DXPT_SAMPLER, "sampler2D"},
                {"sampler1D", D3DXPT_SAMPLER1D, "sampler1D"},
                {"sampler2D", D3DXPT_SAMPLER2D, "sampler2D"},
                {"sampler3D", D3DXPT_SAMPLER3D, "sampler3D"},
                {"samplerCUBE", D3DXPT_SAMPLERCUBE, "samplerCUBE"}};
  for (const auto& k : kTypes)
    if (t == k.name) return type = k.type, hlslType = k.hlsl, true;
  return false;
}

// Declaration strips these words from the front of a global. Of them, "static" chooses how the
// declaration is handled and the two matrix order words are copied to the HLSL; the rest are
// accepted and dropped from rebuilt declarations.
bool IsModifier(const std::string& t) {
  static const char* const kModifiers[] = {"static",    "const",        "uniform",        "extern",
                                           "shared",    "volatile",     "inline",         "precise",
                                           "row_major", "column_major", "nointerpolation"};
  for (const char* m : kModifiers)
    if (t == m) return true;
  return false;
}

// Words before a parameter's type that are not its type or name: the
// declaration modifiers plus directions and interpolation.
bool IsParameterModifier(const std::string& word) {
  // Function leaves these out when it counts the words of a parameter, so `in float4` counts as
  // one word, a type without a name, and `in float4 pos` as two.
  static const char* const kParameterOnly[] = {"in",          "out",    "inout",  "linear", "centroid",
                                               "noperspective", "sample", "snorm", "unorm",  "point",
                                               "line",          "triangle", "lineadj", "triangleadj"};
  if (IsModifier(word)) return true;
  for (const char* m : kParameterOnly)
    if (word == m) return true;
  return false;
}

// Deepest nesting of brackets and statements the parser hands on.
constexpr int kMaxNesting = 256;

class Parser {
 public:
  // Holds references to the source, the result and the error list, so the three must outlive the
  // parser. The whole text is tokenised here, before Run.
  Parser(const PreprocessedSource& src, EffectDescription& out, std::vector<Diagnostic>& errors)
      : m_src(src), m_out(out), m_errors(errors), m_toks(LexEffect(src.text)) {}

  bool Run() {
    // Deep nesting anywhere (a default value, a declarator, the arguments of
    // a compile call) would overflow the HLSL compiler's stack.
    if (const EffectToken* deep = FirstTokenTooDeep(m_toks, kMaxNesting)) {
      Fail(*deep, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
      return false;
    }
    while (!m_failed && Peek().kind != EffectToken::End) TopLevel();
    if (m_failed) return false;
    UnifyStructShapes();
    KeepNamedDeclarations();
    std::sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    m_out.hlsl = EditedSource(true);
    m_out.wholeHlsl = EditedSource(false);
    return true;
  }

 private:
  const EffectToken& Peek(size_t ahead = 0) const {
    size_t i = std::min(m_pos + ahead, m_toks.size() - 1);
    return m_toks[i];
  }
  const EffectToken& Next() {
    const EffectToken& t = m_toks[m_pos];
    if (m_pos + 1 < m_toks.size()) ++m_pos;
    return t;
  }
  bool Is(const char* text, size_t ahead = 0) const {
    const EffectToken& t = Peek(ahead);
    return t.kind != EffectToken::End && t.kind != EffectToken::String && t.text == text;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    Next();
    return true;
  }
  // A literal state value that is malformed, not merely something else.
  void RefuseLiteral(const EffectToken& at, const std::string& message) {
    Fail(at, message);
    m_literalRefused = true;
  }

  void Fail(const EffectToken& at, const std::string& message) {
    if (m_failed) return;
    m_failed = true;
    m_errors.push_back(m_src.Locate(at.line, at.column, message));
  }
  bool Expect(const char* text) {
    if (Accept(text)) return true;
    const EffectToken& t = Peek();
    Fail(t, std::string("syntax error: expected '") + text + "' but found " +
                (t.kind == EffectToken::End ? std::string("end of file") : "'" + t.text + "'"));
    return false;
  }
  std::string ExpectIdentifier(const char* what) {
    if (Peek().kind == EffectToken::Identifier) return Next().text;
    Fail(Peek(), std::string("syntax error: expected ") + what);
    return {};
  }

  // Skips a balanced (), [] or {} group starting at the current token. A ';'
  // or '{' inside parentheses or brackets is an error at that token (a
  // missing ')' is found on its own line, not at the end of the function),
  // except for the two ';' of a for loop's header.
  //
  // The HLSL compiler recurses once per level of nesting and overflows its
  // stack on a few thousand levels (or is slow on long else-if chains), so
  // nesting deeper than kMaxNesting is an error here, at the token that goes
  // too deep. Levels are open brackets, else-if links of the chain in force
  // at each bracket level, and control statements (if, for, while, do, else)
  // whose bodies are not in braces.
  void SkipGroup() {
    // One entry per open bracket. The counters belong to the statements directly inside that
    // bracket, so a nested block starts again from zero while the outer counts still add to depth.
    struct Level {
      char open;          // '(', '[', '{', or 'f' for a for loop's '('
      int elseIfs = 0;    // links of the else-if chain being read at this level
      int braceless = 0;  // control keywords since the last statement ended
    };
    std::vector<Level> stack;
    // Kept as a running sum so the limit can be tested at each token without walking the stack.
    // Any change to a level's counters or to the stack has to change depth by the same amount.
    int depth = 0;  // stack.size() plus every level's elseIfs and braceless
    bool afterFor = false, statementEnded = false;
    auto tooDeep = [&](const EffectToken& t) {
      if (depth <= kMaxNesting) return false;
      Fail(t, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
      return true;
    };
    do {
      const EffectToken& t = Next();
      if (t.kind == EffectToken::End) {
        Fail(t, "syntax error: unexpected end of file");
        return;
      }
      // Points into stack, so it must not be used after the push or pop further down.
      Level* level = stack.empty() ? nullptr : &stack.back();
      const bool inBraces = level && level->open == '{';
      // Whether a chain is over shows only at the token after a statement, hence the flag carried
      // from the previous round. In `if (a) x; else y;` the else keeps the counts; in `if (a) x;
      // y;` the y clears them.
      if (level && statementEnded && !(t.kind == EffectToken::Identifier && t.text == "else")) {
        // The statement just ended is not continued by an else: its chain is over.
        depth -= level->elseIfs + level->braceless;
        level->elseIfs = level->braceless = 0;
      }
      statementEnded = false;
      if (inBraces && t.kind == EffectToken::Identifier) {
        // An `else if` is one link, not two keywords. In a function body, `if (a) {} else if (b)
        // {} else if (c) {}` has elseIfs at 2 when the third block opens: 1 for the body, 2 for
        // the links and 1 for the block make a depth of 4. The links survive the braces of their
        // blocks, unlike braceless, because the compiler nests the later branches inside the
        // earlier ones.
        if (t.text == "else" && Is("if")) {
          ++level->elseIfs, ++depth;
          Next();  // the if belongs to the link just counted
        } else if (t.text == "if" || t.text == "for" || t.text == "while" || t.text == "do" || t.text == "else") {
          ++level->braceless, ++depth;
        }
        if (tooDeep(t)) return;
      }
      const bool forKeyword = t.kind == EffectToken::Identifier && (t.text == "for" || t.text == "if" ||
                                                                t.text == "while" || t.text == "else");
      // afterFor lasts for a single token, so the mark goes to a '(' directly after `for` and not
      // to parentheses nested in the header.
      const bool opensForHeader = afterFor && t.text == "(";
      afterFor = forKeyword && t.text == "for";
      if (t.kind != EffectToken::Punct || t.text.size() != 1) continue;
      const char c = t.text[0];
      const bool inParentheses = level && (level->open == '(' || level->open == '[' || level->open == 'f');
      // In a for header ';' passes, but '{' is still an error there. Inside '[' or ordinary '('
      // both are errors.
      if ((c == ';' && inParentheses && level->open != 'f') || (c == '{' && inParentheses)) {
        Fail(t, "syntax error: unexpected token '" + t.text + "'");
        return;
      }
      if (c == ';' && inBraces) statementEnded = true;
      if (c == '{' && inBraces) {
        // A block is the body its control keywords were waiting for.
        depth -= level->braceless;
        level->braceless = 0;
      }
      if (c == '(' || c == '[' || c == '{') {
        stack.push_back({c == '(' && opensForHeader ? 'f' : c});
        ++depth;
        if (tooDeep(t)) return;
      } else if (c == ')' || c == ']' || c == '}') {
        const char open = c == ')' ? '(' : c == ']' ? '[' : '{';
        // A closer must match the innermost open bracket; 'f' counts as '(' here. `(a]` fails at
        // the ']'.
        if (!level || (level->open != open && !(open == '(' && level->open == 'f'))) {
          Fail(t, "syntax error: unbalanced '" + t.text + "'");
          return;
        }
        // Closing a bracket also ends any chain or unbraced statement still counted inside it, so
        // those are taken off depth along with the bracket itself.
        depth -= 1 + level->elseIfs + level->braceless;
        stack.pop_back();
        // A block that closes inside another block ends a statement just as ';' does. Without
        // this, a run of separate `if (a) {}` statements would be followed by stale counts.
        if (c == '}' && !stack.empty() && stack.back().open == '{') statementEnded = true;
      }
    } while (!stack.empty());
  }

  // Skips to just after the next ';' at nesting level 0.
  void SkipStatement() {
    // Groups are skipped whole, so a ';' inside a function-like body or a state block does not end
    // the statement. At the end of the text the Expect below reports the missing ';'.
    while (!m_failed && Peek().kind != EffectToken::End && !Is(";")) {
      if (Is("(") || Is("{") || Is("["))
        SkipGroup();
      else
        Next();
    }
    Expect(";");
  }

  // The source with the effect syntax cut out, every line kept where it
  // was; `pruned` leaves out the declarations no code names, otherwise every
  // parameter and static stays.
  std::string EditedSource(bool pruned) const {
    // Copies the text between edits and puts something else in place of each edited range. `at` is
    // the first byte not yet written.
    const std::string& text = m_src.text;
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (const Edit& e : m_edits) {
      if (e.begin < at) continue;  // inside an edit already applied
      out.append(text, at, e.begin - at);
      at = e.begin;
      // The declaration stays as written. `at` is left at its start, so the next append, or the
      // one after the loop, copies it along with the text that follows.
      if (e.optional && (e.kept || !pruned)) continue;
      // The pruned text uses replacement, which by now holds the named declarators; the whole text
      // writes out the full declarator list. A technique has neither, so nothing but its newlines
      // remain.
      if (pruned || e.declarators.empty()) {
        out += e.replacement;
      } else {
        for (const auto& [name, declaration] : e.declarators) out += declaration;
      }
      // Puts back as many newlines as the range held, so later code keeps its line numbers in
      // compiler messages. A parameter spread over three lines becomes its declaration followed by
      // two newlines.
      out.append(static_cast<size_t>(std::count(text.begin() + e.begin, text.begin() + e.end, '\n')), '\n');
      at = e.end;
    }
    out.append(text, at, std::string::npos);
    return out;
  }

  // For ranges that are removed whatever the code names: the edit is not optional and has no
  // declarators.
  void Cut(size_t begin, size_t end, std::string replacement = {}) {
    m_edits.push_back({begin, end, std::move(replacement), {}, false, {}, {}});
  }

  // Decides which parameter declarators and static globals the HLSL keeps:
  // those named by the code that stays (function bodies, structs, the
  // arguments of compile calls) or by a static global kept before them.
  // Names are compared as words, so a member or local of the same name keeps
  // a declaration too; that costs nothing but a constant.
  void KeepNamedDeclarations() {
    std::vector<std::pair<size_t, size_t>> cuts;  // byte ranges the compiler does not see
    for (const Edit& e : m_edits) cuts.emplace_back(e.begin, e.end);
    std::sort(cuts.begin(), cuts.end());
    std::unordered_set<std::string> named;
    size_t c = 0;
    for (const EffectToken& t : m_toks) {
      while (c < cuts.size() && cuts[c].second <= t.begin) ++c;
      const bool cut = c < cuts.size() && cuts[c].first <= t.begin;
      if (!cut && t.kind == EffectToken::Identifier) named.insert(t.text);
    }
    for (const std::string& word : m_callWords) named.insert(word);
    // Each name is followed once to the declarations of it, so a chain of
    // statics each naming the next costs its length, in whatever order.
    std::unordered_map<std::string, std::vector<Edit*>> declaring;
    for (Edit& e : m_edits)
      if (e.optional && !e.kept)
        for (const std::string& n : e.names) declaring[n].push_back(&e);
    std::vector<std::string> pending(named.begin(), named.end());
    while (!pending.empty()) {
      auto found = declaring.find(pending.back());
      pending.pop_back();
      if (found == declaring.end()) continue;
      for (Edit* e : found->second) {
        if (e->kept) continue;
        e->kept = true;
        for (const std::string& read : e->reads)
          if (named.insert(read).second) pending.push_back(read);
      }
      declaring.erase(found);
    }
    for (Edit& e : m_edits)
      for (const auto& [name, text] : e.declarators)
        if (named.count(name)) e.replacement += text;
  }

  std::string Text(size_t begin, size_t end) const { return m_src.text.substr(begin, end - begin); }

  void TopLevel() {
    const EffectToken& first = Peek();
    if (Accept(";")) return;
    if (first.kind == EffectToken::Punct && first.text == "#") {
      // A directive the preprocessor leaves for the HLSL compiler (pack_matrix).
      const int line = first.line;
      while (Peek().kind != EffectToken::End && Peek().line == line) Next();
      return;
    }
    if (first.kind == EffectToken::Identifier &&
        (first.text == "technique" || first.text == "technique9" || first.text == "Technique")) {
      Technique();
      return;
    }
    if (first.text == "struct" && Peek(1).kind == EffectToken::Identifier && Is("{", 2)) {
      StructDeclaration();
      return;
    }
    if (first.text == "struct" || first.text == "typedef" || first.text == "cbuffer" || first.text == "tbuffer") {
      Next();
      while (!m_failed && Peek().kind != EffectToken::End && !Is("{") && !Is(";")) Next();
      if (Is("{")) SkipGroup();
      if (first.text == "cbuffer" || first.text == "tbuffer") {
        Accept(";");
        return;
      }
      SkipStatement();
      return;
    }
    Declaration();
  }

  // struct Name { members } ; : recorded with its members when each is one
  // plain declarator (type name [array] [: semantic]), so that structs of
  // one shape can be made one type.
  void StructDeclaration() {
    const size_t begin = Next().begin;  // struct
    StructDecl decl;
    decl.name = Next().text;
    const size_t bodyBegin = Peek().end;  // after '{'
    const size_t open = m_pos;
    SkipGroup();
    if (m_failed) return;
    const size_t close = m_pos - 1;  // the '}'
    decl.body = Text(bodyBegin, m_toks[close].begin);
    bool plain = true;
    for (size_t i = open + 1; i < close && plain;) {
      StructMember m;
      size_t j = i;
      while (j < close && m_toks[j].text != ";") ++j;
      size_t nameAt = j;  // the last identifier before '[', ':' or ';'
      for (size_t k = i; k < j && m_toks[k].text != "[" && m_toks[k].text != ":"; ++k)
        if (m_toks[k].kind == EffectToken::Identifier) nameAt = k;
      if (j == close || nameAt == j || nameAt == i) {
        plain = false;
        break;
      }
      for (size_t k = i; k < nameAt; ++k) m.type += (m.type.empty() ? "" : " ") + m_toks[k].text;
      m.name = m_toks[nameAt].text;
      for (size_t k = nameAt + 1; k < j && m_toks[k].text != ":"; ++k) m.array += m_toks[k].text;
      for (size_t k = nameAt + 1; k < j; ++k)
        if (m_toks[k].text == "," || m_toks[k].text == "(" || m_toks[k].text == "=") plain = false;
      decl.members.push_back(std::move(m));
      i = j + 1;
    }
    if (!Is(";")) {  // declarators after the brace: left as written
      SkipStatement();
      return;
    }
    const size_t end = Next().end;
    if (!plain || decl.members.empty()) return;
    decl.begin = begin;
    decl.end = end;
    m_structs.push_back(std::move(decl));
  }

  // Structs whose members agree in number, order, type and name (semantics
  // may differ) become one type: the first is declared once more without its
  // semantics, and each is a typedef of that. Assignment, return and
  // argument passing between them then type-check; an entry point keeps
  // each struct's semantics through a wrapper (see UnifiedStruct).
  void UnifyStructShapes() {
    std::map<std::string, std::vector<size_t>> byShape;
    for (size_t i = 0; i < m_structs.size(); ++i) {
      std::string shape;
      for (const StructMember& m : m_structs[i].members) shape += m.type + " " + m.name + m.array + ";";
      byShape[shape].push_back(i);
    }
    int next = 0;
    for (const auto& [shape, members] : byShape) {
      if (members.size() < 2) continue;
      const std::string canonical = "prism_shape_" + std::to_string(next++);
      std::string plain = "struct " + canonical + " {";
      for (const StructMember& m : m_structs[members.front()].members) plain += " " + m.type + " " + m.name + m.array + ";";
      plain += " }; ";
      bool first = true;
      for (size_t i : members) {
        const StructDecl& d = m_structs[i];
        Cut(d.begin, d.end, (first ? plain : std::string()) + "typedef " + canonical + " " + d.name + ";");
        first = false;
        UnifiedStruct u;
        u.name = d.name;
        u.body = d.body;
        for (const StructMember& m : d.members) u.members.push_back(m.name);
        m_out.unifiedStructs.push_back(std::move(u));
      }
    }
  }

  // Reads `<type name = value; ...>`. Without a '<' the list is left as it is, so callers can call
  // this wherever annotations may stand.
  void Annotations(std::vector<Annotation>& list) {
    if (!Accept("<")) return;
    while (!m_failed && !Is(">")) {
      if (Peek().kind == EffectToken::End) {
        Fail(Peek(), "syntax error: unterminated annotation list");
        return;
      }
      // Serves as a template: each name in the declaration gets a copy with the shared type and
      // dimensions. An unknown type name is not an error but is recorded as unsupported.
      Annotation type;
      type.typeName = ExpectIdentifier("an annotation type");
      if (m_failed) return;
      if (type.typeName == "string")
        type.type = D3DXPT_STRING, type.cls = D3DXPC_OBJECT;
      else if (!NumericType(type.typeName, type.type, type.cls, type.rows, type.columns)) {
        D3DXPARAMETER_TYPE tt;
        if (TextureType(type.typeName, tt))
          type.type = tt, type.cls = D3DXPC_OBJECT;
        else
          type.type = D3DXPT_UNSUPPORTED, type.cls = D3DXPC_OBJECT;
      }
      // One type may declare several annotations: int width = 32, height = 32;
      do {
        Annotation a = type;
        a.name = ExpectIdentifier("an annotation name");
        if (m_failed) return;
        if (Accept("=")) {
          if (Peek().kind == EffectToken::String)
            a.text = StringLiteral();
          else
            Initializer(a.numbers, ">");
        }
        // Initializer was told to stop at '>' as well, so in `<int w = 32>` the missing ';' is
        // reported at the '>' instead of the rest of the file being read as numbers.
        list.push_back(std::move(a));
      } while (!m_failed && Accept(","));
      Expect(";");
    }
    Expect(">");
  }

  // One string literal, or several in a row joined into one: "a" "b".
  std::string StringLiteral() {
    std::string text;
    while (Peek().kind == EffectToken::String) text += Unquote(Next().text);
    return text;
  }

  static std::string Unquote(const std::string& s) {
    std::string r;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i] == '\\' && i + 2 < s.size()) ++i;
      r += s[i];
    }
    return r;
  }

  // Reads the numbers of an initializer up to ';' or ',' (or `stop`) at level 0.
  void Initializer(std::vector<float>& numbers, const char* stop = nullptr) {
    // Flattens nested groups: `{ {1, 2}, {3, -4} }` gives 1, 2, 3, -4, because commas count as the
    // end only at level 0. Type names, as in `float4(...)`, are passed over. The terminator is not
    // consumed, so the caller can test for ',' or ';'.
    int level = 0;
    bool negative = false;
    while (!m_failed) {
      const EffectToken& t = Peek();
      if (t.kind == EffectToken::End) {
        Fail(t, "syntax error: unexpected end of file in initializer");
        return;
      }
      if (level == 0 && (Is(";") || Is(",") || (stop && Is(stop)))) return;
      if (Is("{") || Is("(")) ++level;
      if (Is("}") || Is(")")) {
        // A closer with no opener here belongs to the caller, which then reports it or consumes
        // it.
        if (level == 0) return;
        --level;
      }
      if (t.kind == EffectToken::Number) {
        float v = std::strtof(t.text.c_str(), nullptr);
        if (t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X'))
          v = static_cast<float>(std::strtoull(t.text.c_str(), nullptr, 16));
        numbers.push_back(negative ? -v : v);
        negative = false;
      } else if (t.kind == EffectToken::Identifier && (t.text == "true" || t.text == "TRUE")) {
        numbers.push_back(1.0f);
      } else if (t.kind == EffectToken::Identifier && (t.text == "false" || t.text == "FALSE")) {
        numbers.push_back(0.0f);
      } else if (Is("-")) {
        negative = !negative;
      }
      Next();
    }
  }

  void Declaration() {
    const EffectToken& start = Peek();
    size_t begin = start.begin;
    std::vector<std::string> modifiers;
    while (Peek().kind == EffectToken::Identifier && IsModifier(Peek().text)) modifiers.push_back(Next().text);
    auto has = [&](const char* m) { return std::find(modifiers.begin(), modifiers.end(), m) != modifiers.end(); };
    if (Peek().kind != EffectToken::Identifier) {
      Fail(Peek(), "syntax error: unexpected '" + Peek().text + "'");
      return;
    }
    const EffectToken& typeTok = Next();
    std::string typeName = typeTok.text;
    UINT templRows = 0, templCols = 0;
    if ((typeName == "matrix" || typeName == "vector") && Is("<")) {
      // matrix<float, 4, 4>, vector<float, 3>
      Next();
      std::string base = ExpectIdentifier("a type");
      std::vector<UINT> dims;
      while (!m_failed && Accept(",")) {
        if (Peek().kind != EffectToken::Number) {
          Fail(Peek(), "syntax error: expected a size");
          return;
        }
        dims.push_back(static_cast<UINT>(std::strtoul(Next().text.c_str(), nullptr, 10)));
      }
      if (!Expect(">")) return;
      if (typeName == "matrix" && dims.size() == 2) templRows = dims[0], templCols = dims[1];
      if (typeName == "vector" && dims.size() == 1) templRows = 1, templCols = dims[0];
      if (templCols < 1 || templCols > 4 || templRows < 1 || templRows > 4) {
        Fail(typeTok, "invalid " + typeName + " size");
        return;
      }
      typeName = (base == "half" || base == "double" ? std::string("float") : base) +
                 (typeName == "matrix" ? std::to_string(templRows) + "x" + std::to_string(templCols)
                                       : std::to_string(templCols));
    }
    if (Peek().kind != EffectToken::Identifier) {
      Fail(Peek(), "syntax error: expected a name after '" + typeName + "'");
      return;
    }
    if (Is("(", 1)) {
      Function(typeTok, typeName);
      return;
    }
    // Variables. Static ones are the shader's own: kept as written when code
    // names them.
    if (has("static")) {
      Edit e{begin, 0, {}, {}, true, {}, {}};
      const size_t first = m_pos;
      SkipStatement();
      if (m_failed) return;
      e.end = m_toks[m_pos - 1].end;
      int level = 0;
      bool nameNext = true;
      for (size_t i = first; i + 1 < m_pos; ++i) {
        const EffectToken& t = m_toks[i];
        if (t.kind == EffectToken::Punct && (t.text == "(" || t.text == "[" || t.text == "{")) ++level;
        if (t.kind == EffectToken::Punct && (t.text == ")" || t.text == "]" || t.text == "}")) --level;
        if (t.kind == EffectToken::Identifier) (nameNext ? e.names : e.reads).push_back(t.text);
        nameNext = level == 0 && t.kind == EffectToken::Punct && t.text == ",";
      }
      e.reads.push_back(typeName);  // a struct type it uses
      m_edits.push_back(std::move(e));
      return;
    }
    std::string hlslPrefix;
    for (const std::string& m : modifiers)
      if (m == "row_major" || m == "column_major") hlslPrefix += m + " ";
    D3DXPARAMETER_TYPE type;
    D3DXPARAMETER_CLASS cls;
    UINT rows, cols;
    std::string samplerHlsl;
    enum { Numeric, Texture, Sampler, String, Shader, Struct } kind;
    if (NumericType(typeName, type, cls, rows, cols))
      kind = Numeric;
    else if (TextureType(typeName, type))
      kind = Texture, cls = D3DXPC_OBJECT, rows = cols = 0;
    else if (SamplerType(typeName, type, samplerHlsl))
      kind = Sampler, cls = D3DXPC_OBJECT, rows = cols = 0;
    else if (typeName == "string")
      kind = String, type = D3DXPT_STRING, cls = D3DXPC_OBJECT, rows = cols = 0;
    else if (IEquals(typeName, "VertexShader"))
      kind = Shader, type = D3DXPT_VERTEXSHADER, cls = D3DXPC_OBJECT, rows = cols = 0;
    else if (IEquals(typeName, "PixelShader"))
      kind = Shader, type = D3DXPT_PIXELSHADER, cls = D3DXPC_OBJECT, rows = cols = 0;
    else
      kind = Struct, type = D3DXPT_VOID, cls = D3DXPC_STRUCT, rows = cols = 0;
    if (kind == Struct) {
      // Struct-typed globals stay in the HLSL; they are not offered as parameters.
      SkipStatement();
      return;
    }
    std::vector<std::pair<std::string, std::string>> declarators;
    do {
      ParameterDecl p;
      p.typeName = typeName;
      p.type = type;
      p.cls = cls;
      p.rows = rows;
      p.columns = cols;
      p.line = Peek().line;
      const EffectToken& nameTok = Peek();
      p.name = ExpectIdentifier("a parameter name");
      if (m_failed) return;
      std::string arrayText;
      if (Accept("[")) {
        if (Peek().kind != EffectToken::Number) {
          Fail(Peek(), "array size must be a literal integer");
          return;
        }
        long n = std::strtol(Next().text.c_str(), nullptr, 0);
        if (n <= 0 || n > 65536) {
          Fail(nameTok, "invalid array size");
          return;
        }
        p.elements = static_cast<UINT>(n);
        arrayText = "[" + std::to_string(n) + "]";
        if (!Expect("]")) return;
      }
      while (Accept(":")) {
        if (Is("register")) {
          Next();
          if (Is("(")) SkipGroup();
        } else {
          p.semantic = ExpectIdentifier("a semantic");
        }
      }
      Annotations(p.annotations);
      if (m_failed) return;
      if (kind == Sampler && Is("{")) {
        // sampler2D S { Texture = <T>; ... }: the state block without "= sampler_state".
        p.hasInitializer = true;
        SamplerStateBlock(p);
      } else if (Accept("=")) {
        p.hasInitializer = true;
        if (kind == Sampler && (Is("sampler_state") || Is("{"))) {
          Accept("sampler_state");
          SamplerStateBlock(p);
        } else if (kind == Shader) {
          ShaderValue(p.shader);
        } else if (kind == String) {
          if (Peek().kind != EffectToken::String) {
            Fail(Peek(), "syntax error: expected a string");
            return;
          }
          p.stringValue = StringLiteral();
        } else if (kind == Texture) {
          Initializer(p.initializer);  // textures take no value; skip it
          p.initializer.clear();
        } else {
          Initializer(p.initializer);
        }
        if (m_failed) return;
      }
      if (kind == Numeric) declarators.emplace_back(p.name, hlslPrefix + typeName + " " + p.name + arrayText + "; ");
      if (kind == Sampler) declarators.emplace_back(p.name, samplerHlsl + " " + p.name + arrayText + "; ");
      if (!m_parameterNames.insert(p.name).second) {
        Fail(nameTok, "redefinition of '" + p.name + "'");
        return;
      }
      m_out.parameters.push_back(std::move(p));
    } while (!m_failed && Accept(","));
    if (m_failed) return;
    const EffectToken& semi = Peek();
    if (!Expect(";")) return;
    m_edits.push_back({begin, semi.end, {}, std::move(declarators), false, {}, {}});
  }

  // Reads `name = value;` entries up to the closing brace. The texture goes to samplerTexture as a
  // name, and other states are stored as a state and its 32-bit value.
  void SamplerStateBlock(ParameterDecl& p) {
    if (!Expect("{")) return;
    while (!m_failed && !Accept("}")) {
      const EffectToken& nameTok = Peek();
      std::string name = ExpectIdentifier("a sampler state");
      if (m_failed) return;
      // An index after the state name is accepted and skipped; its value is not used.
      if (Accept("[")) {
        while (!m_failed && !Accept("]")) {
          if (Peek().kind == EffectToken::End) Fail(Peek(), "syntax error: unexpected end of file");
          Next();
        }
      }
      if (!Expect("=")) return;
      // The second argument selects sampler states here; Assignment passes false for pass states.
      const StateInfo* info = FindState(name, true);
      if (!info) {
        Fail(nameTok, "unknown sampler state '" + name + "'");
        return;
      }
      if (info->kind == StateKind::Texture) {
        p.samplerTexture = ParameterReference();
        if (p.samplerTexture.empty() && !m_failed) Fail(nameTok, "Texture needs a texture parameter");
      } else {
        SamplerState s;
        s.state = info->state;
        std::vector<float> unused;
        StateValueOrVector(*info, nameTok, s.value, unused);
        p.samplerStates.push_back(s);
      }
      if (!Expect(";")) return;
    }
  }

  // <name>, (name) or name.
  std::string ParameterReference() {
    // Returns the name as written, without looking it up. An empty result means failure, which has
    // then already been reported.
    if (Accept("<")) {
      std::string n = ExpectIdentifier("a parameter name");
      Expect(">");
      return n;
    }
    if (Accept("(")) {
      std::string n = ExpectIdentifier("a parameter name");
      Expect(")");
      return n;
    }
    if (Peek().kind == EffectToken::Identifier) return Next().text;
    Fail(Peek(), "syntax error: expected a parameter");
    return {};
  }

  // The value of a state: numbers in braces or in a vector constructor
  // (float4(...)), or a literal. Colours in braces become a D3DCOLOR; other
  // scalar states take the first number.
  void StateValueOrVector(const StateInfo& info, const EffectToken& stateTok, uint32_t& value, std::vector<float>& numbers) {
    // The result goes to one of two places: vector and matrix states fill numbers, and other
    // states set value and leave numbers empty.
    D3DXPARAMETER_TYPE type;
    D3DXPARAMETER_CLASS cls;
    UINT rows, cols;
    // The name must be a numeric type followed by '('. Any other identifier is left for StateValue
    // to look up as a named value.
    const bool constructor = Peek().kind == EffectToken::Identifier && Is("(", 1) &&
                             NumericType(Peek().text, type, cls, rows, cols);
    if (constructor) Next();
    if (constructor || Is("{")) {
      Initializer(numbers);  // the whole group, up to the ';'
      if (m_failed) return;
    } else if (info.value == ValueKind::Vector || info.value == ValueKind::Matrix) {
      // A vector state given one plain number. StateValue returns 32 bits, so it is asked for a
      // float through a copy of the info and the bits are copied back: 1.5 ends up as the single
      // entry 1.5 in numbers.
      ValueKind scalar = ValueKind::Float;
      StateInfo asFloat = info;
      asFloat.value = scalar;
      uint32_t bits = 0;
      StateValue(asFloat, stateTok, bits);
      float f;
      std::memcpy(&f, &bits, 4);
      numbers.push_back(f);
      return;
    } else {
      StateValue(info, stateTok, value);
      return;
    }
    if (info.value == ValueKind::Color) {
      value = ColorFromFloats(numbers.data(), numbers.size());
      numbers.clear();
    } else if (info.value != ValueKind::Vector && info.value != ValueKind::Matrix) {
      // Empty braces count as 0. A float state keeps the bit pattern; an integer state truncates
      // towards zero. The cast goes through int64_t so that a negative number wraps in a defined
      // way, -1 becoming 0xFFFFFFFF, and the range test comes first because converting an
      // oversized value or NaN is undefined.
      const float f = numbers.empty() ? 0.0f : numbers[0];
      if (info.value == ValueKind::Float)
        std::memcpy(&value, &f, 4);
      else
        value = std::fabs(f) < 4294967296.0f ? static_cast<uint32_t>(static_cast<int64_t>(f)) : 0;
      numbers.clear();
    }
  }

  // Literal value of a state: names from its table joined with '|', TRUE or
  // FALSE, or numbers.
  void StateValue(const StateInfo& info, const EffectToken& stateTok, uint32_t& value) {
    value = 0;
    do {
      uint32_t term = 0;
      StateTerm(info, stateTok, term);
      value |= term;
      if (!m_failed && Is("|") && !StateTakesJoinedValues(info)) {
        RefuseLiteral(Peek(), "state '" + std::string(info.name) + "' takes one value; '|' joins only masks and numbers");
        return;
      }
    } while (!m_failed && info.value != ValueKind::Float && Accept("|"));
  }

  void StateTerm(const StateInfo& info, const EffectToken& stateTok, uint32_t& value) {
    bool negative = Accept("-");
    const EffectToken& t = Peek();
    if (t.kind == EffectToken::Number) {
      Next();
      bool isFloat =
          t.text.find_first_of(".eE") != std::string::npos && t.text.find_first_of("xX") == std::string::npos;
      if (info.value == ValueKind::Float || isFloat) {
        char* end = nullptr;
        float f = std::strtof(t.text.c_str(), &end);
        if (*end == 'f' || *end == 'F' || *end == 'h' || *end == 'H') ++end;
        if (*end != '\0') {
          RefuseLiteral(t, "invalid value '" + t.text + "' for state '" + info.name + "'");
          return;
        }
        if (negative) f = -f;
        if (info.value == ValueKind::Float)
          std::memcpy(&value, &f, 4);
        else  // a float given for an integer state; one too large for it (or NaN) reads as 0
          value = std::fabs(f) < 4294967296.0f ? static_cast<uint32_t>(static_cast<int64_t>(f)) : 0;
      } else {
        uint32_t v = 0;
        if (!ParseStateInteger(t.text, v)) {
          RefuseLiteral(t, "invalid value '" + t.text + "' for state '" + info.name + "': not a 32-bit integer");
          return;
        }
        value = negative ? 0 - v : v;
        if (info.value == ValueKind::Float) {
          float f = negative ? -static_cast<float>(v) : static_cast<float>(v);
          std::memcpy(&value, &f, 4);
        }
      }
      return;
    }
    if (t.kind == EffectToken::Identifier && StateValueByName(info, t.text, value)) {
      Next();
      return;
    }
    Fail(t.kind == EffectToken::End ? stateTok : t, "invalid value '" + t.text + "' for state '" + info.name + "'");
  }

  // compile profile Entry(args) | NULL | (variable) | <variable>
  void ShaderValue(ShaderCall& call) {
    // The position recorded first is that of the value itself; for a compile call it is moved to
    // the entry point's name below.
    call.present = true;
    call.line = Peek().line;
    call.column = Peek().column;
    if (Accept("NULL") || Accept("null")) {
      call.null = true;
      return;
    }
    if (Is("asm")) {
      Fail(Peek(), "assembly shaders are not supported");
      return;
    }
    if (!Accept("compile")) {
      call.variable = ParameterReference();
      return;
    }
    call.profile = ExpectIdentifier("a shader profile");
    const EffectToken& entryTok = Peek();
    call.entry = ExpectIdentifier("an entry point");
    call.line = entryTok.line;
    call.column = entryTok.column;
    if (!Expect("(")) return;
    while (!m_failed && !Accept(")")) {
      // Arguments are kept as source text, split at commas outside brackets: `Main(2, float2(1,
      // 3))` gives "2" and "float2(1, 3)". They are not evaluated here.
      size_t b = Peek().begin;
      const size_t argStart = m_pos;
      int level = 0;
      while (!m_failed) {
        if (Peek().kind == EffectToken::End) {
          Fail(Peek(), "syntax error: unexpected end of file");
          return;
        }
        if (level == 0 && (Is(",") || Is(")"))) break;
        if (Is("(") || Is("{") || Is("[")) ++level;
        if (Is(")") || Is("}") || Is("]")) --level;
        Next();
      }
      call.args.push_back(Text(b, Peek().begin));
      // The call itself is cut from the HLSL, so KeepNamedDeclarations would not see these names
      // unless they were saved.
      for (size_t i = argStart; i < m_pos; ++i)
        if (m_toks[i].kind == EffectToken::Identifier) m_callWords.push_back(m_toks[i].text);
      Accept(",");
    }
  }

  // Effect parameters are read-only in shader code. The HLSL compiler
  // crashes on `name++` or `name--` of one inside a call's arguments, so a
  // postfix change of a parameter the function does not redeclare is refused
  // here, at the operator.
  void CheckPostfixChanges(size_t begin, size_t end, const FunctionDecl& f) {
    // begin and end are token indices, begin being the body's '{'. Locals are found without
    // scopes: a parameter, or an identifier directly after another one, counts for the whole body.
    // "return x" and "else x" have the same shape but declare nothing, so they are excluded.
    std::vector<std::string> locals;
    for (const FunctionParam& p : f.params) locals.push_back(p.name);
    for (size_t i = begin + 1; i < end; ++i)
      if (m_toks[i].kind == EffectToken::Identifier && m_toks[i - 1].kind == EffectToken::Identifier &&
          m_toks[i - 1].text != "return" && m_toks[i - 1].text != "else")
        locals.push_back(m_toks[i].text);  // "float x": a declaration
    for (size_t i = begin + 1; i < end; ++i) {
      const EffectToken& op = m_toks[i];
      if (op.kind != EffectToken::Punct || (op.text != "++" && op.text != "--")) continue;
      // The operand's root: back over member names, indices and one group.
      size_t j = i - 1;
      std::string root;
      while (j > begin) {
        const EffectToken& t = m_toks[j];
        if (t.kind == EffectToken::Punct && (t.text == "]" || t.text == ")")) {
          const std::string close = t.text, open = close == "]" ? "[" : "(";
          int depth = 0;
          size_t k = j;
          for (; k > begin; --k) {
            if (m_toks[k].kind != EffectToken::Punct) continue;
            if (m_toks[k].text == close) ++depth;
            if (m_toks[k].text == open && --depth == 0) break;
          }
          if (close == ")") {
            if (k + 1 < j && m_toks[k + 1].kind == EffectToken::Identifier) root = m_toks[k + 1].text;
            break;
          }
          j = k - 1;
        } else if (t.kind == EffectToken::Identifier && m_toks[j - 1].kind == EffectToken::Punct && m_toks[j - 1].text == ".") {
          j -= 2;
        } else {
          if (t.kind == EffectToken::Identifier) root = t.text;
          break;
        }
      }
      if (root.empty() || std::find(locals.begin(), locals.end(), root) != locals.end()) continue;
      // Functions are checked as they are parsed, so this list holds the parameters declared above
      // the function.
      for (const ParameterDecl& p : m_out.parameters)
        if (p.name == root) {
          Fail(op, "l-value specifies const object '" + root + "'");
          return;
        }
    }
  }

  void Function(const EffectToken& typeTok, const std::string& returnType) {
    FunctionDecl f;
    f.returnType = returnType;
    f.line = typeTok.line;
    f.name = Next().text;
    Expect("(");
    while (!m_failed && !Accept(")")) {
      if (Peek().kind == EffectToken::End) {
        Fail(Peek(), "syntax error: unexpected end of file in parameter list");
        return;
      }
      FunctionParam p;
      size_t b = Peek().begin;
      p.line = Peek().line;
      p.column = Peek().column;
      std::string lastIdent;
      int level = 0, words = 0;  // type and name words, without modifiers
      bool afterColon = false, afterEquals = false;
      while (!m_failed && Peek().kind != EffectToken::End) {
        if (level == 0 && (Is(",") || Is(")"))) break;
        if (Is("(") || Is("[") || Is("<")) ++level;
        if (Is(")") || Is("]") || Is(">")) --level;
        if (level == 0 && Is(":")) afterColon = true;
        if (level == 0 && Is("=")) afterEquals = true;
        if (Peek().kind == EffectToken::Identifier && Peek().text == "uniform") p.uniform = true;
        if (Peek().kind == EffectToken::Identifier && level == 0 && !afterColon && !afterEquals) {
          lastIdent = Peek().text;
          words += !IsParameterModifier(lastIdent);
        }
        Next();
      }
      p.text = Text(b, Peek().begin);
      p.name = lastIdent;
      p.named = words >= 2;
      f.params.push_back(p);
      Accept(",");
    }
    if (Accept(":")) f.returnSemantic = ": " + ExpectIdentifier("a semantic");
    if (Is("{")) {
      const size_t body = m_pos;
      SkipGroup();
      if (!m_failed) CheckPostfixChanges(body, m_pos, f);
      // { return expression ; }: a state may be set from it.
      if (!m_failed && m_pos - body >= 5 && m_toks[body + 1].text == "return" && m_toks[m_pos - 2].text == ";") {
        auto returned = std::make_shared<StateExpression>();
        std::string error;
        size_t at = 0;
        if (ParseStateExpression(m_toks, body + 2, m_pos - 2, returned.get(), &error, &at)) f.returned = returned;
      }
    } else {
      Expect(";");
    }
    if (!m_failed) m_out.functions.push_back(std::move(f));
  }

  void Technique() {
    size_t begin = Peek().begin;
    TechniqueDecl t;
    t.line = Next().line;
    if (Peek().kind == EffectToken::Identifier) t.name = Next().text;
    Annotations(t.annotations);
    if (!Expect("{")) return;
    while (!m_failed && !Accept("}")) {
      const EffectToken& passTok = Peek();
      if (passTok.kind == EffectToken::End) {
        Fail(passTok, "syntax error: unexpected end of file in technique");
        return;
      }
      if (passTok.text != "pass" && passTok.text != "Pass") {
        Fail(passTok, "syntax error: expected 'pass' but found '" + passTok.text + "'");
        return;
      }
      Next();
      PassDecl p;
      p.line = passTok.line;
      if (Peek().kind == EffectToken::Identifier) p.name = Next().text;
      Annotations(p.annotations);
      if (!Expect("{")) return;
      while (!m_failed && !Accept("}")) Assignment(p);
      t.passes.push_back(std::move(p));
    }
    if (m_failed) return;
    size_t end = m_toks[m_pos - 1].end;
    Accept(";");
    if (!t.name.empty() && !m_techniqueNames.insert(t.name).second) {
      m_errors.push_back(m_src.Locate(t.line, 1, "redefinition of technique '" + t.name + "'"));
      m_failed = true;
      return;
    }
    m_out.techniques.push_back(std::move(t));
    Cut(begin, end);
  }

  void Assignment(PassDecl& pass) {
    const EffectToken& nameTok = Peek();
    std::string name = ExpectIdentifier("a state name");
    if (m_failed) return;
    StateAssignment a;
    a.line = nameTok.line;
    a.column = nameTok.column;
    uint32_t index = 0;
    if (Accept("[")) {
      if (Peek().kind != EffectToken::Number || !ParseStateInteger(Peek().text, index)) {
        Fail(Peek(), "state index must be a literal integer");
        return;
      }
      Next();
      if (!Expect("]")) return;
    }
    if (!Expect("=")) return;
    a.info = FindState(name, false);
    if (!a.info) {
      Fail(nameTok, "unknown state '" + name + "'");
      return;
    }
    if (index > MaxStateIndex(*a.info)) {
      Fail(nameTok, "state index out of range");
      return;
    }
    a.index = index;
    switch (a.info->kind) {
      case StateKind::VertexShader:
      case StateKind::PixelShader:
        ShaderValue(a.shader);
        break;
      case StateKind::Texture:
      case StateKind::SamplerObject:
        if (Accept("NULL") || Accept("null")) break;
        a.parameter = ParameterReference();
        break;
      default:
        if (Is("<") || (Is("(") && Peek(1).kind == EffectToken::Identifier && Is(")", 2))) {
          a.parameter = ParameterReference();
        } else {
          // A literal value, or else an expression.
          const size_t start = m_pos, errors = m_errors.size();
          m_literalRefused = false;
          StateValueOrVector(*a.info, nameTok, a.value, a.numbers);
          // A malformed literal (7abc, 4294967297, CW | CCW) is refused as
          // such; it is no expression either.
          if (m_failed && m_literalRefused) return;
          if (m_failed || !Is(";")) {
            m_pos = start;
            m_errors.resize(errors);
            m_failed = false;
            a.value = 0;
            a.numbers.clear();
            StateExpressionValue(a);
          }
        }
        break;
    }
    if (!Expect(";")) return;
    pass.states.push_back(std::move(a));
  }

  // The tokens up to the state's ';' as an expression.
  void StateExpressionValue(StateAssignment& a) {
    size_t end = m_pos;
    for (int level = 0; end + 1 < m_toks.size(); ++end) {
      const std::string& t = m_toks[end].text;
      if (m_toks[end].kind == EffectToken::End || (level == 0 && (t == ";" || t == "}"))) break;
      if (m_toks[end].kind == EffectToken::Punct && (t == "(" || t == "[")) ++level;
      if (m_toks[end].kind == EffectToken::Punct && (t == ")" || t == "]")) --level;
    }
    auto e = std::make_shared<StateExpression>();
    std::string error;
    size_t at = 0;
    if (!ParseStateExpression(m_toks, m_pos, end, e.get(), &error, &at)) {
      Fail(m_toks[at], "invalid value '" + m_toks[at].text + "' for state '" + a.info->name + "': " + error);
      return;
    }
    if (const StateExpression* unknown = UnknownName(*e, *a.info)) {
      EffectToken at;
      at.line = unknown->line;
      at.column = unknown->column;
      Fail(at, "invalid value '" + unknown->text + "' for state '" + a.info->name + "'");
      return;
    }
    m_pos = end;
    a.expression = std::move(e);
  }

  // A name of a state expression that is neither a parameter declared so far,
  // a value name of the state, nor true or false; null when there is none.
  // Called names are functions and intrinsics, checked when the effect is
  // created.
  const StateExpression* UnknownName(const StateExpression& e, const StateInfo& info) const {
    if (e.kind == StateExpression::Kind::Name) {
      uint32_t value = 0;
      if (e.text == "true" || e.text == "false" || e.text == "TRUE" || e.text == "FALSE" ||
          StateValueByName(info, e.text, value))
        return nullptr;
      for (const ParameterDecl& p : m_out.parameters)
        if (p.name == e.text) return nullptr;
      return &e;
    }
    for (const StateExpression& operand : e.operands)
      if (const StateExpression* unknown = UnknownName(operand, info)) return unknown;
    return nullptr;
  }

  const PreprocessedSource& m_src;
  EffectDescription& m_out;
  std::vector<Diagnostic>& m_errors;
  std::vector<EffectToken> m_toks;
  size_t m_pos = 0;
  bool m_failed = false;
  std::vector<Edit> m_edits;
  std::vector<std::string> m_callWords;  // names in the arguments of compile calls
  struct StructMember {
    std::string type, name, array;
  };
  struct StructDecl {
    std::string name, body;
    std::vector<StructMember> members;
    size_t begin = 0, end = 0;
  };
  std::vector<StructDecl> m_structs;  // top-level structs of plain members
  std::unordered_set<std::string> m_parameterNames, m_techniqueNames;  // declared so far
  bool m_literalRefused = false;  // the state value just read is a malformed literal
};

}  // namespace

// Clears out first, so nothing from an earlier parse remains, but appends to errors without
// clearing it. On false, out may be partly filled and has no HLSL text.
bool ParseEffect(const PreprocessedSource& source, EffectDescription& out, std::vector<Diagnostic>& errors) {
  out = EffectDescription();
  Parser p(source, out, errors);
  return p.Run();
}

// Tells overloads apart by their number of uniform parameters: with uniformArgs 1, `Main(float4 p
// : POSITION, uniform int n)` fits. The last match wins, so a definition is preferred to a
// prototype above it. Returns null without a match; otherwise the pointer refers to an element of
// effect.functions and is valid only while that vector is unchanged.
const FunctionDecl* FindEntryPoint(const EffectDescription& effect, const std::string& name, size_t uniformArgs) {
  const FunctionDecl* found = nullptr;
  for (const FunctionDecl& fn : effect.functions) {
    if (fn.name != name) continue;
    size_t uniforms = 0;
    for (const FunctionParam& p : fn.params) uniforms += p.uniform;
    if (uniforms == uniformArgs) found = &fn;
  }
  return found;
}

// Returns the first non-uniform parameter that has a type but no name, or null when there is none.
// The pointer refers into entry.params.
const FunctionParam* UnnamedInput(const FunctionDecl& entry) {
  for (const FunctionParam& p : entry.params)
    if (!p.uniform && !p.named) return &p;
  return nullptr;
}

}  // namespace prism::d3dx9
