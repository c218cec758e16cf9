// The effect preprocessor: line splicing, comments, directives and macro
// expansion, one output line per input line so messages map back exactly.
#include "effect_preprocessor.h"

#include "effect_lexer.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

namespace prism::d3dx9 {

namespace {

// The most of a message's text shown: a message quoting a token of megabytes
// (a name glued by a macro) says as much in its first kilobyte.
constexpr size_t kMaxMessageBytes = 1024;

// A message as it can be shown: bytes that are not printable ASCII (a
// garbage file's, or a stray byte-order mark's) written as \xNN.
std::string Printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < kMaxMessageBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
  }
  if (out.size() >= kMaxMessageBytes) out += "...";
  return out;
}

}  // namespace

std::string FormatDiagnostic(const Diagnostic& d) {
  return d.file + "(" + std::to_string(d.line) + "," + std::to_string(d.column) + "): error: " + Printable(d.message);
}

Diagnostic PreprocessedSource::Locate(int outputLine, int column, std::string message) const {
  Diagnostic d;
  d.column = column < 1 ? 1 : column;
  d.message = std::move(message);
  if (outputLine >= 1 && outputLine <= static_cast<int>(lines.size())) {
    const LineOrigin& o = lines[outputLine - 1];
    d.file = files[o.file];
    d.line = o.line;
  } else if (!lines.empty()) {
    // A position outside the table, such as the end of the input, is reported at the last known
    // line.
    d.file = files[lines.back().file];
    d.line = lines.back().line;
  } else {
    d.file = files.empty() ? std::string() : files[0];
    d.line = 1;
  }
  return d;
}

namespace {

constexpr int kMaxIncludeDepth = 32;
// Every #include opened counts, so a file included twice by each of thirty
// nested files ends here instead of after a billion openings.
constexpr int kMaxInclusions = 1024;
constexpr int kMaxExpansionDepth = 64;
// Bounds the preprocessed text, the bytes read from included files and the
// tokens one line's macro expansion may produce.
constexpr size_t kMaxOutputBytes = kMaxPreprocessedBytes;
// Counted in physical lines and tested before each join, so a spliced line may carry the total
// past 64.
constexpr int kMaxJoinedLines = 64;
// Counts over the whole run, not per line. Macros that double, A as B B, B as C C and so on, need
// about 2^n replacements for n levels, and if the last one is empty they produce no tokens, so
// neither the depth nor the size limit would stop them.
constexpr size_t kMaxMacroReplacements = 1u << 20;

// A token of a line being expanded; spaces are kept as written, so columns
// in messages match the user's lines.
struct MacroToken {
  TokenKind kind;
  std::string text;
};

// The pieces cover the string without gaps, so Join gives back the same text. The loop needs
// ScanToken to return an end beyond i, or it would not advance.
std::vector<MacroToken> Tokenize(const std::string& s) {
  std::vector<MacroToken> out;
  for (size_t i = 0; i < s.size();) {
    TokenKind kind;
    const size_t end = ScanToken(s, i, kind);
    out.push_back({kind, s.substr(i, end - i)});
    i = end;
  }
  return out;
}

std::string Join(const std::vector<MacroToken>& toks) {
  std::string s;
  for (const MacroToken& t : toks) s += t.text;
  return s;
}

// Removes space tokens at both ends only; inner spacing stays, since it becomes part of the output
// or of a stringized argument.
std::vector<MacroToken> Trim(std::vector<MacroToken> v) {
  while (!v.empty() && v.back().kind == TokenKind::Space) v.pop_back();
  size_t b = 0;
  while (b < v.size() && v[b].kind == TokenKind::Space) ++b;
  v.erase(v.begin(), v.begin() + b);
  return v;
}

// The flag is separate from params because a macro defined as F() has no parameters yet still
// needs parentheses to be called.
struct Macro {
  bool function = false;
  std::vector<std::string> params;
  std::vector<MacroToken> body;
};

// A logical line: text without comments and splices, and its first physical line.
struct LogicalLine {
  std::string text;
  int line = 0;
  int physicalLines = 1;
};

// The logical lines of a source, read one at a time, so memory follows the
// longest line rather than the number of lines. A line ends at "\n", "\r\n"
// or a lone "\r"; a UTF-8 byte-order mark at the start is skipped.
class SourceLines {
 public:
  explicit SourceLines(const std::string& src) : m_src(src) {
    if (src.compare(0, 3, "\xEF\xBB\xBF") == 0) m_at = 3;
  }

  // The next line; false after the last. Comments become blanks of their
  // own width (columns stay right) and block comments may run across lines.
  bool Next(LogicalLine& ll) {
    if (m_peeked) {
      m_peeked = false;
      ll = std::move(m_peek);
      return true;
    }
    // An empty source is one empty line; a final line end starts no line.
    if (m_at >= m_src.size() && m_read > 0) return false;
    ll = LogicalLine();
    ll.line = m_read + 1;
    std::string_view joined = Physical();
    std::string spliced;
    if (!joined.empty() && joined.back() == '\\' && m_at < m_src.size()) {
      spliced.assign(joined);
      while (!spliced.empty() && spliced.back() == '\\' && m_at < m_src.size()) {
        spliced.pop_back();
        spliced += Physical();
        ++ll.physicalLines;
      }
      joined = spliced;
    }
    ll.text = StripComments(joined, ll.line);
    return true;
  }

  // The line Next would give, without taking it; false after the last.
  const LogicalLine* Peek() {
    if (!m_peeked) m_peeked = Next(m_peek);
    return m_peeked ? &m_peek : nullptr;
  }

  // Bytes of the source read so far.
  size_t Offset() const { return m_at; }
  // Where a block comment still open at the end started (line 0: none).
  int OpenCommentLine() const { return m_inComment ? m_commentLine : 0; }
  int OpenCommentColumn() const { return m_commentColumn; }

 private:
  // The next physical line without its end; counts it.
  std::string_view Physical() {
    const size_t b = m_at;
    size_t e = b;
    while (e < m_src.size() && m_src[e] != '\n' && m_src[e] != '\r') ++e;
    m_at = e;
    if (m_at < m_src.size() && m_src[m_at] == '\r') ++m_at;
    if (m_at < m_src.size() && m_src[m_at] == '\n' && (m_at == e || m_src[e] == '\r')) ++m_at;
    ++m_read;
    return std::string_view(m_src).substr(b, e - b);
  }

  std::string StripComments(std::string_view joined, int line) {
    std::string text;
    text.reserve(joined.size());
    for (size_t k = 0; k < joined.size(); ++k) {
      if (m_inComment) {
        if (joined[k] == '*' && k + 1 < joined.size() && joined[k + 1] == '/') {
          m_inComment = false;
          ++k;
          text += ' ';
        }
        text += ' ';
        continue;
      }
      char c = joined[k];
      if (c == '"' || c == '\'') {
        size_t e = k + 1;
        while (e < joined.size() && joined[e] != c) {
          if (joined[e] == '\\') ++e;
          ++e;
        }
        text += joined.substr(k, e + 1 - k);
        k = e;
        continue;
      }
      if (c == '/' && k + 1 < joined.size() && joined[k + 1] == '/') break;
      if (c == '/' && k + 1 < joined.size() && joined[k + 1] == '*') {
        m_inComment = true;
        m_commentLine = line;
        m_commentColumn = static_cast<int>(k) + 1;
        ++k;
        text += "  ";
        continue;
      }
      text += c;
    }
    return text;
  }

  const std::string& m_src;
  size_t m_at = 0;
  int m_read = 0;  // physical lines read
  bool m_inComment = false;
  int m_commentLine = 0, m_commentColumn = 0;
  bool m_peeked = false;
  LogicalLine m_peek;
};

// The encoding a source that is not ASCII or UTF-8 announces by its first
// bytes, or nullptr.
const char* ForeignEncoding(const std::string& src) {
  if (src.size() >= 2 && static_cast<unsigned char>(src[0]) == 0xFF && static_cast<unsigned char>(src[1]) == 0xFE)
    return "UTF-16 (little-endian)";
  if (src.size() >= 2 && static_cast<unsigned char>(src[0]) == 0xFE && static_cast<unsigned char>(src[1]) == 0xFF)
    return "UTF-16 (big-endian)";
  // Without a mark: ASCII text in UTF-16 has a zero byte in every pair.
  if (src.size() >= 2 && src[0] != '\0' && src[1] == '\0') return "UTF-16 (little-endian)";
  if (src.size() >= 2 && src[0] == '\0' && src[1] != '\0') return "UTF-16 (big-endian)";
  return nullptr;
}

// Follows a function-like macro call that starts at toks[at] (its name) as
// lines are joined to it: open until the name is followed by its complete
// argument list, or by something else. Each token is looked at once.
class CallScan {
 public:
  CallScan(const std::vector<MacroToken>& toks, size_t at) : m_toks(toks), m_next(at + 1) { Scan(); }
  bool Open() const { return m_open; }
  void Scan() {
    for (; m_open && m_next < m_toks.size(); ++m_next) {
      const MacroToken& t = m_toks[m_next];
      if (m_level == 0) {
        if (t.kind == TokenKind::Space) continue;
        if (t.kind == TokenKind::Punct && t.text == "(")
          m_level = 1;
        else
          m_open = false;  // the name is not called: nothing more to wait for
        continue;
      }
      if (t.kind == TokenKind::Punct && t.text == "(") ++m_level;
      if (t.kind == TokenKind::Punct && t.text == ")" && --m_level == 0) m_open = false;
    }
  }

 private:
  const std::vector<MacroToken>& m_toks;
  size_t m_next;
  int m_level = 0;
  bool m_open = true;
};

class Preprocessor {
 public:
  Preprocessor(const IncludeOpener& open, PreprocessedSource& out, std::vector<Diagnostic>& errors)
      : m_open(open), m_out(out), m_errors(errors) {}

  // Makes an object-like macro whatever the value holds; a second definition of the same name
  // replaces the first.
  void Define(const std::string& name, const std::string& value) {
    Macro m;
    m.body = Trim(Tokenize(value));
    m_macros[name] = m;
  }

  bool Run(const std::string& src, const std::string& name, int depth) {
    int fileIndex = static_cast<int>(m_out.files.size());
    m_out.files.push_back(name);
    m_file = fileIndex;
    m_line = 1;
    if (const char* encoding = ForeignEncoding(src)) {
      Error(std::string("the file is ") + encoding + "; save it as ASCII or UTF-8");
      return false;
    }
    SourceLines lines(src);
    int shift = 0;  // #line: the line shown minus the line in the file
    struct Cond {
      bool parentActive, taken, active, sawElse;
      int line;
    };
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    for (LogicalLine ll; !m_failed && lines.Next(ll);) {
      m_file = fileIndex;
      m_line = ll.line + shift;
      if (m_out.text.size() + ll.text.size() > kMaxOutputBytes) {
        Error("preprocessed source is too large");
        break;
      }
      // A file is bounded like the output: comments and directives make the
      // output shorter than the file, which is never read past the bound.
      if (lines.Offset() > kMaxOutputBytes) {
        Error("the source is larger than " + std::to_string(kMaxOutputBytes >> 20) + " MB");
        break;
      }
      size_t p = 0;
      while (p < ll.text.size() && std::isspace(static_cast<unsigned char>(ll.text[p]))) ++p;
      int emitted = 0;
      // Where this line is shown: a #line directive changes only the lines after it.
      const int shownFile = fileIndex, shownLine = ll.line + shift;
      if (p < ll.text.size() && ll.text[p] == '#') {
        std::vector<MacroToken> toks = Trim(Tokenize(ll.text.substr(p + 1)));
        std::string dir = toks.empty() ? "" : toks[0].text;
        std::vector<MacroToken> rest(toks.begin() + (toks.empty() ? 0 : 1), toks.end());
        rest = Trim(rest);
        if (dir == "if" || dir == "ifdef" || dir == "ifndef") {
          bool value = false;
          if (active()) {
            if (dir == "if") {
              value = Evaluate(rest);
            } else {
              if (rest.empty() || rest[0].kind != TokenKind::Identifier) {
                Error("#" + dir + " needs a macro name");
                break;
              }
              value = m_macros.count(rest[0].text) != 0;
              if (dir == "ifndef") value = !value;
            }
          }
          conds.push_back({active(), value, active() && value, false, ll.line + shift});
        } else if (dir == "elif") {
          if (conds.empty() || conds.back().sawElse) {
            Error("#elif without #if");
            break;
          }
          Cond& c = conds.back();
          if (c.parentActive && !c.taken) {
            c.active = Evaluate(rest);
            c.taken = c.active;
          } else {
            c.active = false;
          }
        } else if (dir == "else") {
          if (conds.empty() || conds.back().sawElse) {
            Error("#else without #if");
            break;
          }
          Cond& c = conds.back();
          c.sawElse = true;
          c.active = c.parentActive && !c.taken;
          c.taken = true;
        } else if (dir == "endif") {
          if (conds.empty()) {
            Error("#endif without #if");
            break;
          }
          conds.pop_back();
        } else if (!active()) {
          // Other directives in skipped blocks are not looked at.
        } else if (dir == "define") {
          DefineDirective(rest);
        } else if (dir == "undef") {
          if (!rest.empty()) m_macros.erase(rest[0].text);
        } else if (dir == "include") {
          Emit(fileIndex, ll.line + shift, "");
          emitted = 1;
          Include(rest, m_out.files[fileIndex], depth);
        } else if (dir == "error") {
          Error("#error " + Join(rest));
        } else if (dir == "pragma" && !rest.empty() && rest[0].text == "pack_matrix") {
          // The HLSL compiler honours the matrix packing itself.
          Emit(fileIndex, ll.line + shift, "#pragma " + Join(rest));
          emitted = 1;
        } else if (dir == "line") {
          LineDirective(rest, ll, shift, fileIndex);
        } else if (dir == "pragma" || dir.empty()) {
          // Other pragmas (warning, message) change nothing here.
        } else {
          Error("unknown preprocessor directive '#" + dir + "'");
        }
      } else if (active()) {
        std::vector<MacroToken> toks = Tokenize(ll.text);
        int extra = 0;
        std::vector<MacroToken> expanded;
        m_lineBytes = 0;
        // A function-like macro call may run over several lines. What comes
        // before the unfinished call is expanded once; the lines joined to it
        // are tokenised once each and the call is expanded when it is complete.
        for (size_t from = 0; !m_failed;) {
          m_needMore = false;
          std::set<std::string> hidden;
          Expand(toks, hidden, expanded, 0, from);
          if (!m_needMore || m_failed) break;
          CallScan call(toks, m_needMoreAt);
          bool joined = false;
          while (call.Open()) {
            const LogicalLine* next = lines.Peek();
            if (!next || extra >= kMaxJoinedLines) break;
            size_t q = 0;
            while (q < next->text.size() && std::isspace(static_cast<unsigned char>(next->text[q]))) ++q;
            if (q < next->text.size() && next->text[q] == '#') break;
            toks.push_back({TokenKind::Space, " "});
            for (MacroToken& t : Tokenize(next->text)) toks.push_back(std::move(t));
            extra += next->physicalLines;
            LogicalLine taken;
            lines.Next(taken);
            call.Scan();
            joined = true;
          }
          if (!joined) break;  // the call stays unfinished, as written
          expanded.resize(m_needMoreOut);
          from = m_needMoreAt;
        }
        Emit(fileIndex, ll.line + shift, Join(expanded));
        emitted = 1;
        for (int k = 0; k < extra; ++k) Emit(fileIndex, ll.line + shift + ll.physicalLines + k, "");
        // Lines joined by splices keep their own (empty) output lines below.
      }
      if (!emitted) Emit(shownFile, shownLine, "");
      for (int k = 1; k < ll.physicalLines; ++k) Emit(shownFile, shownLine + k, "");
      if (m_out.text.size() > kMaxOutputBytes) Error("preprocessed source is too large");
    }
    if (!m_failed && lines.OpenCommentLine() > 0) {
      m_line = lines.OpenCommentLine() + shift;
      Error("unterminated comment", lines.OpenCommentColumn());
    }
    if (!m_failed && !conds.empty()) {
      m_line = conds.back().line;
      Error("#if without #endif");
    }
    return !m_failed;
  }

  bool failed() const { return m_failed; }

 private:
  // The only place that adds output. Each call adds one line end and one table entry, and text
  // passed in must hold no line end of its own, or Locate would be off from there on.
  void Emit(int file, int line, const std::string& text) {
    m_out.text += text;
    m_out.text += '\n';
    m_out.lines.push_back({file, line});
  }

  void Error(const std::string& message, int column = 1) {
    if (m_failed) return;
    m_failed = true;
    m_errors.push_back({m_out.files[m_file], m_line, column, message});
  }

  // #line N ["file"]: the next line is shown as line N (of that file).
  void LineDirective(const std::vector<MacroToken>& rest, const LogicalLine& ll, int& shift, int& fileIndex) {
    std::vector<MacroToken> words;
    for (const MacroToken& t : rest)
      if (t.kind != TokenKind::Space) words.push_back(t);
    char* end = nullptr;
    const unsigned long long n =
        words.empty() || words[0].kind != TokenKind::Number ? 0 : std::strtoull(words[0].text.c_str(), &end, 10);
    const bool named = words.size() == 2 && words[1].kind == TokenKind::String && words[1].text.size() >= 2 &&
                       words[1].text[0] == '"';
    if (n < 1 || n > INT_MAX / 2 || !end || *end != '\0' || (words.size() != 1 && !named)) {
      Error("#line needs a line number from 1 and an optional \"file\" name");
      return;
    }
    shift = static_cast<int>(n) - (ll.line + ll.physicalLines);
    if (named) {
      fileIndex = static_cast<int>(m_out.files.size());
      m_out.files.push_back(words[1].text.substr(1, words[1].text.size() - 2));
    }
  }

  void DefineDirective(const std::vector<MacroToken>& rest) {
    if (rest.empty() || rest[0].kind != TokenKind::Identifier) {
      Error("#define needs a macro name");
      return;
    }
    Macro m;
    size_t i = 1;
    // The parenthesis must touch the name. "#define F(x) x" takes a parameter, while "#define F
    // (x)" has a space token here and becomes an object-like macro with the body "(x)".
    if (i < rest.size() && rest[i].text == "(") {
      m.function = true;
      ++i;
      while (i < rest.size() && rest[i].text != ")") {
        if (rest[i].kind == TokenKind::Identifier)
          m.params.push_back(rest[i].text);
        else if (rest[i].text != "," && rest[i].kind != TokenKind::Space) {
          Error("bad parameter list in #define " + rest[0].text);
          return;
        }
        ++i;
      }
      if (i >= rest.size()) {
        Error("missing ')' in #define " + rest[0].text);
        return;
      }
      ++i;
    }
    // With nothing after the name the body is empty, so the macro expands to nothing but still
    // counts as defined.
    m.body = Trim(std::vector<MacroToken>(rest.begin() + i, rest.end()));
    m_macros[rest[0].text] = m;
  }

  // Takes the name as written, without expanding macros in it. Quoted and angled names go to the
  // opener alike, along with the includer's name, so any search order is the opener's affair.
  void Include(const std::vector<MacroToken>& rest, const std::string& includer, int depth) {
    std::string written = Join(rest);
    std::string name;
    const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
    const bool angled = written.size() >= 2 && written.front() == '<' && written.back() == '>';
    if (quoted || angled) name = written.substr(1, written.size() - 2);
    if (name.empty()) {
      Error("#include needs a \"file\" or <file> name");
      return;
    }
    if (depth >= kMaxIncludeDepth) {
      Error("#include nested too deeply");
      return;
    }
    // Counted before opening, so failed attempts count too; the 1025th is refused.
    if (++m_inclusions > kMaxInclusions) {
      Error("more than " + std::to_string(kMaxInclusions) + " #include files opened");
      return;
    }
    std::string contents, shown;
    if (!m_open || !m_open(name, includer, contents, shown)) {
      Error("cannot open include file '" + name + "'");
      return;
    }
    m_includedBytes += contents.size();
    if (m_includedBytes > kMaxOutputBytes) {
      Error("included files are too large");
      return;
    }
    int savedFile = m_file, savedLine = m_line;
    // The return value can be ignored because a failure is held in m_failed, which the calling
    // loop tests. shown becomes the file name in messages and the includer name for files nested
    // below.
    Run(contents, shown, depth + 1);
    // Run has moved the position into the included file. It is put back so that an error raised
    // later on this line, or at the end of this file, names the right place.
    m_file = savedFile;
    m_line = savedLine;
  }

  // Collects the arguments of a call starting at in[i] == "(". Returns false if
  // the input ends first.
  static bool CollectArgs(const std::vector<MacroToken>& in, size_t& i, std::vector<std::vector<MacroToken>>& args) {
    int level = 0;
    // Starts with one empty argument, so "F()" yields one empty list and not none; Expand sorts
    // out which was meant.
    args.assign(1, {});
    // Only commas outside inner parentheses separate: "F(a,(b,c))" gives two arguments, a and
    // (b,c). On success i rests on the closing parenthesis, from which the caller continues.
    for (++i; i < in.size(); ++i) {
      const std::string& t = in[i].text;
      if (in[i].kind == TokenKind::Punct && t == "(") ++level;
      if (in[i].kind == TokenKind::Punct && t == ")") {
        if (level == 0) return true;
        --level;
      }
      if (in[i].kind == TokenKind::Punct && t == "," && level == 0) {
        args.emplace_back();
        continue;
      }
      args.back().push_back(in[i]);
    }
    return false;
  }

  // Appends a token to an expansion, counting the bytes one line's
  // expansion makes (its intermediate copies included), which are bounded
  // like the output: long tokens repeated by macros end here, not in memory.
  void Put(std::vector<MacroToken>& out, const MacroToken& t) {
    m_lineBytes += t.text.size();
    out.push_back(t);
  }
  bool ExpansionTooLarge() {
    if (m_lineBytes <= kMaxOutputBytes) return false;
    Error("macro expansion is too large");
    return true;
  }

  // Expands in[from..] onto `out`. At depth 0 a call left unfinished at the
  // end sets m_needMore, with the call's place in `in` and in `out`.
  void Expand(const std::vector<MacroToken>& in, std::set<std::string>& hidden, std::vector<MacroToken>& out, int depth,
              size_t from = 0) {
    if (depth > kMaxExpansionDepth) {
      Error("macro expansion nested too deeply");
      return;
    }
    for (size_t i = from; i < in.size() && !m_failed; ++i) {
      if (ExpansionTooLarge()) return;
      const MacroToken& t = in[i];
      auto it = t.kind == TokenKind::Identifier ? m_macros.find(t.text) : m_macros.end();
      if (it == m_macros.end() || hidden.count(t.text)) {
        Put(out, t);
        continue;
      }
      if (++m_replacements > kMaxMacroReplacements) {
        Error("more than " + std::to_string(kMaxMacroReplacements) + " macro replacements");
        return;
      }
      const Macro& m = it->second;
      if (!m.function) {
        hidden.insert(t.text);
        Expand(m.body, hidden, out, depth + 1);
        hidden.erase(t.text);
        continue;
      }
      size_t j = i + 1;
      while (j < in.size() && in[j].kind == TokenKind::Space) ++j;
      if (j >= in.size()) {
        // The call's "(" may be on the next line.
        if (depth == 0) NeedMore(i, out.size());
        Put(out, t);
        continue;
      }
      if (in[j].text != "(") {
        Put(out, t);
        continue;
      }
      std::vector<std::vector<MacroToken>> args;
      if (!CollectArgs(in, j, args)) {
        if (depth == 0)
          NeedMore(i, out.size());
        else
          Error("unterminated call of macro '" + t.text + "'");
        for (size_t k = i; k < in.size(); ++k) Put(out, in[k]);
        return;
      }
      if (args.size() == 1 && Trim(args[0]).empty() && m.params.empty()) args.clear();
      if (args.size() != m.params.size()) {
        Error("macro '" + t.text + "' takes " + std::to_string(m.params.size()) + " arguments");
        return;
      }
      std::vector<MacroToken> body = Substitute(m, args, hidden, depth);
      std::string name = t.text;  // `t` may not outlive the recursion's edits
      hidden.insert(name);
      Expand(body, hidden, out, depth + 1);
      hidden.erase(name);
      i = j;
    }
  }

  void NeedMore(size_t at, size_t outSize) {
    m_needMore = true;
    m_needMoreAt = at;
    m_needMoreOut = outSize;
  }

  std::vector<MacroToken> Substitute(const Macro& m, const std::vector<std::vector<MacroToken>>& args, std::set<std::string>& hidden,
                              int depth) {
    auto paramIndex = [&](const MacroToken& t) -> int {
      if (t.kind != TokenKind::Identifier) return -1;
      for (size_t k = 0; k < m.params.size(); ++k)
        if (m.params[k] == t.text) return static_cast<int>(k);
      return -1;
    };
    std::vector<MacroToken> result;
    const std::vector<MacroToken>& b = m.body;
    for (size_t k = 0; k < b.size(); ++k) {
      if (b[k].text == "#" && b[k].kind == TokenKind::Punct) {
        size_t n = k + 1;
        while (n < b.size() && b[n].kind == TokenKind::Space) ++n;
        int p = n < b.size() ? paramIndex(b[n]) : -1;
        if (p >= 0) {
          std::string s = Join(Trim(args[p])), q = "\"";
          for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
          }
          Put(result, {TokenKind::String, q + "\""});
          k = n;
          continue;
        }
      }
      if (ExpansionTooLarge()) return {};
      int p = paramIndex(b[k]);
      auto nextIsPaste = [&] {
        size_t n = k + 1;
        while (n < b.size() && b[n].kind == TokenKind::Space) ++n;
        return n < b.size() && b[n].text == "##";
      };
      auto prevIsPaste = [&] {
        size_t n = result.size();
        return n > 0 && result[n - 1].text == "##";
      };
      if (p >= 0) {
        if (nextIsPaste() || prevIsPaste()) {
          for (const MacroToken& a : Trim(args[p])) Put(result, a);
        } else {
          std::vector<MacroToken> expanded;
          Expand(args[p], hidden, expanded, depth + 1);
          for (const MacroToken& e : expanded) Put(result, e);
        }
      } else {
        Put(result, b[k]);
      }
    }
    // Token pasting: glue the neighbours of every ## together.
    std::vector<MacroToken> pasted;
    for (size_t k = 0; k < result.size(); ++k) {
      if (result[k].text == "##" && result[k].kind == TokenKind::Punct) {
        while (!pasted.empty() && pasted.back().kind == TokenKind::Space) pasted.pop_back();
        size_t n = k + 1;
        while (n < result.size() && result[n].kind == TokenKind::Space) ++n;
        const std::string right = n < result.size() ? result[n].text : "";
        k = n;
        if (!pasted.empty() && GluesWhole(pasted.back(), right)) {
          // A name or number grows by name characters: no need to scan it again.
          pasted.back().text += right;
          m_lineBytes += right.size();
          continue;
        }
        std::string glued = (pasted.empty() ? "" : pasted.back().text) + right;
        if (!pasted.empty()) pasted.pop_back();
        for (const MacroToken& t : Tokenize(glued)) Put(pasted, t);
        continue;
      }
      pasted.push_back(result[k]);
    }
    return pasted;
  }

  // Whether `right` pasted onto `left` extends it into one token of its kind.
  static bool GluesWhole(const MacroToken& left, const std::string& right) {
    if (left.kind != TokenKind::Identifier && left.kind != TokenKind::Number) return false;
    for (char c : right)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  }

  // #if expressions.
  bool Evaluate(const std::vector<MacroToken>& expr) {
    std::vector<MacroToken> resolved;
    for (size_t i = 0; i < expr.size(); ++i) {
      if (expr[i].kind == TokenKind::Identifier && expr[i].text == "defined") {
        size_t j = i + 1;
        while (j < expr.size() && expr[j].kind == TokenKind::Space) ++j;
        bool paren = j < expr.size() && expr[j].text == "(";
        if (paren) {
          ++j;
          while (j < expr.size() && expr[j].kind == TokenKind::Space) ++j;
        }
        if (j >= expr.size() || expr[j].kind != TokenKind::Identifier) {
          Error("'defined' needs a macro name");
          return false;
        }
        bool d = m_macros.count(expr[j].text) != 0;
        if (paren) {
          ++j;
          while (j < expr.size() && expr[j].kind == TokenKind::Space) ++j;
          if (j >= expr.size() || expr[j].text != ")") {
            Error("missing ')' after 'defined'");
            return false;
          }
        }
        resolved.push_back({TokenKind::Number, d ? "1" : "0"});
        i = j;
      } else {
        resolved.push_back(expr[i]);
      }
    }
    std::vector<MacroToken> expanded;
    std::set<std::string> hidden;
    m_lineBytes = 0;
    Expand(resolved, hidden, expanded, 1);
    m_toks.clear();
    for (const MacroToken& t : expanded)
      if (t.kind != TokenKind::Space) m_toks.push_back(t);
    m_pos = 0;
    if (m_toks.empty()) {
      Error("#if needs an expression");
      return false;
    }
    long long v = Ternary();
    if (!m_failed && m_pos != m_toks.size()) Error("unexpected '" + m_toks[m_pos].text + "' in #if");
    return !m_failed && v != 0;
  }

  // Consumes the token only on a match, so callers can try one operator after another.
  bool Accept(const char* p) {
    if (m_pos < m_toks.size() && m_toks[m_pos].kind == TokenKind::Punct && m_toks[m_pos].text == p) {
      ++m_pos;
      return true;
    }
    return false;
  }

  // Each '(', prefix operator and '?' nests the reading one call deeper: a
  // long run of them is an error, not the end of the stack.
  struct Nesting {
    Preprocessor* p;
    bool tooDeep;
    // Counts up even when the limit is passed, because the destructor always counts down; an early
    // return therefore leaves the depth balanced.
    explicit Nesting(Preprocessor* pp) : p(pp), tooDeep(++pp->m_exprDepth > kMaxExpressionDepth) {
      if (tooDeep && !p->m_failed) p->Error("#if expression nested too deeply");
    }
    ~Nesting() { --p->m_exprDepth; }
  };

  long long Ternary() {
    const Nesting nesting(this);
    if (nesting.tooDeep) return 0;
    long long c = Binary(0);
    if (Accept("?")) {
      // Both arms are read whichever is chosen, since their tokens have to be consumed. The last
      // arm is again a Ternary, which makes chains group to the right.
      long long a = Ternary();
      if (!Accept(":")) {
        Error("missing ':' in #if");
        return 0;
      }
      long long b = Ternary();
      return c ? a : b;
    }
    return c;
  }

  // Climbs the table from the loosest operators to the tightest. In "1 + 2 * 3" the + level asks
  // the next level for its right side and gets 6, so the result is 7. The loop groups to the left:
  // 8 - 3 - 2 is 3.
  long long Binary(int level) {
    static const std::vector<std::vector<std::string>> kLevels = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level >= static_cast<int>(kLevels.size())) return Unary();
    long long a = Binary(level + 1);
    while (!m_failed && m_pos < m_toks.size() && m_toks[m_pos].kind == TokenKind::Punct) {
      const std::string op = m_toks[m_pos].text;
      bool found = false;
      for (const std::string& o : kLevels[level]) found = found || o == op;
      if (!found) break;
      ++m_pos;
      long long b = Binary(level + 1);
      if ((op == "/" || op == "%") && b == 0) {
        Error("division by zero in #if");
        return 0;
      }
      // Add, subtract, multiply and left shift go through unsigned values so that overflow wraps
      // instead of being undefined. Shift counts outside 0 to 62 give 0, and division by -1 is
      // handled apart because LLONG_MIN / -1 does not fit.
      if (op == "||")
        a = a || b;
      else if (op == "&&")
        a = a && b;
      else if (op == "|")
        a |= b;
      else if (op == "^")
        a ^= b;
      else if (op == "&")
        a &= b;
      else if (op == "==")
        a = a == b;
      else if (op == "!=")
        a = a != b;
      else if (op == "<")
        a = a < b;
      else if (op == ">")
        a = a > b;
      else if (op == "<=")
        a = a <= b;
      else if (op == ">=")
        a = a >= b;
      else if (op == "<<")
        a = (b >= 0 && b < 63) ? static_cast<long long>(static_cast<unsigned long long>(a) << b) : 0;
      else if (op == ">>")
        a = (b >= 0 && b < 63) ? a >> b : 0;
      else if (op == "+")
        a = static_cast<long long>(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b));
      else if (op == "-")
        a = static_cast<long long>(static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b));
      else if (op == "*")
        a = static_cast<long long>(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b));
      else if (op == "/")
        a = (a == LLONG_MIN && b == -1) ? a : a / b;
      else if (op == "%")
        a = (b == -1) ? 0 : a % b;
    }
    return a;
  }

  long long Unary() {
    if (m_failed) return 0;
    const Nesting nesting(this);
    if (nesting.tooDeep) return 0;
    if (Accept("!")) return !Unary();
    if (Accept("~")) return ~Unary();
    // Negated as unsigned because the smallest value has no positive counterpart.
    if (Accept("-")) return static_cast<long long>(0ull - static_cast<unsigned long long>(Unary()));
    if (Accept("+")) return Unary();
    if (Accept("(")) {
      long long v = Ternary();
      if (!Accept(")")) Error("missing ')' in #if");
      return v;
    }
    if (m_pos >= m_toks.size()) {
      Error("#if expression ends too early");
      return 0;
    }
    const MacroToken& t = m_toks[m_pos++];
    // Expansion has already run, so with FOO undefined "#if FOO > 2" compares 0 with 2 and is
    // false.
    if (t.kind == TokenKind::Identifier) return 0;  // an undefined name counts as 0
    if (t.kind == TokenKind::Number) {
      std::string s = t.text;
      while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
      char* end = nullptr;
      long long v = static_cast<long long>(std::strtoull(s.c_str(), &end, 0));
      if (s.empty() || *end != '\0') {
        Error("'" + t.text + "' is not an integer in #if");
        return 0;
      }
      return v;
    }
    Error("unexpected '" + t.text + "' in #if");
    return 0;
  }

  const IncludeOpener& m_open;
  PreprocessedSource& m_out;
  std::vector<Diagnostic>& m_errors;
  std::map<std::string, Macro> m_macros;
  bool m_failed = false;
  static constexpr int kMaxExpressionDepth = 256;
  int m_exprDepth = 0;  // nesting of the #if expression being read
  bool m_needMore = false;
  size_t m_needMoreAt = 0;   // the unfinished call's name in the line's tokens
  size_t m_needMoreOut = 0;  // and where its raw tokens start in the output
  size_t m_lineBytes = 0;    // made by the expansion of the current line
  // This and the two counters below are never reset, so their limits hold for the whole run.
  size_t m_replacements = 0;
  int m_inclusions = 0;
  size_t m_includedBytes = 0;
  // Index into the output's file list, used with m_line as the position for Error.
  int m_file = 0;
  int m_line = 0;
  std::vector<MacroToken> m_toks;
  size_t m_pos = 0;
};

}  // namespace

bool Preprocess(const std::string& source, const std::string& fileName,
                const std::vector<std::pair<std::string, std::string>>& macros, const IncludeOpener& open,
                PreprocessedSource& out, std::vector<Diagnostic>& errors) {
  // Clears what out held before, while errors is only added to. After a failure out keeps the
  // lines produced so far, so that positions in them can still be located.
  out = PreprocessedSource();
  Preprocessor pp(open, out, errors);
  // Defined before the run so the first line already sees them; the source may still redefine or
  // #undef them.
  for (const auto& [name, value] : macros) pp.Define(name, value);
  return pp.Run(source, fileName, 0);
}

}  // namespace prism::d3dx9
