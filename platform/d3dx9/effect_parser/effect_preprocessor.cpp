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

// Turns effect source into plain text plus a table that gives the file and line behind every
// output line. Preprocess defines the caller's macros and then runs the source: SplitLines yields
// logical lines, Run obeys the directives and Expand rewrites the text in active blocks. An
// #include calls Run again on the same object, so macros, limits and the failure flag are shared
// across files while open conditionals are not. The first error sets the flag, which stops each
// loop on the way out. Locate and FormatDiagnostic later turn an output position into a message
// about the user's own file.
std::string FormatDiagnostic(const Diagnostic& d) {
  return d.file + "(" + std::to_string(d.line) + "," + std::to_string(d.column) + "): error: " + d.message;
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

// The main source runs at depth 0 and an #include met at depth 32 is refused, which also ends a
// file that includes itself.
constexpr int kMaxIncludeDepth = 32;
// Every #include opened counts, so a file included twice by each of thirty
// nested files ends here instead of after a billion openings.
constexpr int kMaxInclusions = 1024;
// Limits recursion of Expand. Macro bodies and macro arguments both go one level deeper, so this
// protects the stack rather than the output size.
constexpr int kMaxExpansionDepth = 64;
// Bounds the preprocessed text, the bytes read from included files and the
// tokens one line's macro expansion may produce.
constexpr size_t kMaxOutputBytes = 16u << 20;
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

// Splices are joined before comments are removed, so a // comment ending in a backslash also
// swallows the next line. The physicalLines of the results add up to the number of source lines,
// which Run relies on to keep the numbering.
std::vector<LogicalLine> SplitLines(const std::string& src) {
  // Physical lines as views of the source (no copies: memory stays in
  // proportion to the file), without their line ends.
  std::vector<std::string_view> phys;
  {
    const std::string_view all(src);
    size_t b = 0;
    for (size_t i = 0; i <= src.size(); ++i) {
      if (i == src.size() || src[i] == '\n') {
        std::string_view l = all.substr(b, i - b);
        // The carriage return has to go first, or a backslash before a CRLF line end would not be
        // seen as a splice.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        phys.push_back(l);
        b = i + 1;
      }
    }
    // "a\nb\n" is two lines, not three, so the empty piece after the final line end is dropped. An
    // empty source keeps its single empty line and produces one blank output line.
    if (!phys.empty() && phys.back().empty() && !src.empty() && src.back() == '\n') phys.pop_back();
  }
  std::vector<LogicalLine> out;
  // Lives outside the loop so that a block comment left open carries on into the next logical
  // line.
  bool inComment = false;
  for (size_t i = 0; i < phys.size();) {
    LogicalLine ll;
    ll.line = static_cast<int>(i) + 1;
    // Spliced lines are joined into a copy; any other line is read in place.
    std::string_view joined = phys[i++];
    std::string spliced;
    if (!joined.empty() && joined.back() == '\\' && i < phys.size()) {
      spliced.assign(joined);
      // Repeats for runs of spliced lines. A backslash on the very last line has nothing to join
      // and stays in the text.
      while (!spliced.empty() && spliced.back() == '\\' && i < phys.size()) {
        spliced.pop_back();
        spliced += phys[i];
        ++i;
        ++ll.physicalLines;
      }
      joined = spliced;
    }
    // Comments become blanks of their own width (columns stay right) and
    // block comments may run across lines.
    std::string text;
    text.reserve(joined.size());
    for (size_t k = 0; k < joined.size(); ++k) {
      if (inComment) {
        if (joined[k] == '*' && k + 1 < joined.size() && joined[k + 1] == '/') {
          inComment = false;
          ++k;
          // With the blank added just below, this makes two blanks for the two characters of the
          // closing mark.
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
        inComment = true;
        ++k;
        text += "  ";
        continue;
      }
      text += c;
    }
    ll.text = std::move(text);
    out.push_back(std::move(ll));
  }
  return out;
}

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

  // Processes one file and calls itself through Include. It returns false once anything in the
  // whole run has failed, including an error in a file nested below or above this one.
  bool Run(const std::string& src, const std::string& name, int depth) {
    // The index is taken before the push, so it names the new entry. A file included twice gets
    // two entries.
    int fileIndex = static_cast<int>(m_out.files.size());
    m_out.files.push_back(name);
    std::vector<LogicalLine> lines = SplitLines(src);
    // One entry per open #if. taken records that some branch has already been chosen: for #if 0,
    // #elif 1, #else it goes false, true, true, so only the middle branch is active. parentActive
    // keeps every branch off inside a skipped block.
    struct Cond {
      bool parentActive, taken, active, sawElse;
      int line;
    };
    // Local to this call, so a conditional must be closed in the file that opened it.
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    for (size_t li = 0; li < lines.size() && !m_failed; ++li) {
      const LogicalLine& ll = lines[li];
      // Error reads the position from these members, so they are set before anything on the line
      // can fail.
      m_file = fileIndex;
      m_line = ll.line;
      if (m_out.text.size() + ll.text.size() > kMaxOutputBytes) {
        Error("preprocessed source is too large");
        break;
      }
      size_t p = 0;
      while (p < ll.text.size() && std::isspace(static_cast<unsigned char>(ll.text[p]))) ++p;
      // Tells whether the line already has its output line. Directives that write nothing get a
      // blank one after the chain, which keeps the following lines in step.
      int emitted = 0;
      if (p < ll.text.size() && ll.text[p] == '#') {
        std::vector<MacroToken> toks = Trim(Tokenize(ll.text.substr(p + 1)));
        std::string dir = toks.empty() ? "" : toks[0].text;
        std::vector<MacroToken> rest(toks.begin() + (toks.empty() ? 0 : 1), toks.end());
        rest = Trim(rest);
        if (dir == "if" || dir == "ifdef" || dir == "ifndef") {
          // Inside a skipped block the condition is not read at all, so a malformed one there
          // raises no error, but the entry is still pushed to pair with its #endif.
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
          conds.push_back({active(), value, active() && value, false, ll.line});
        } else if (dir == "elif") {
          if (conds.empty() || conds.back().sawElse) {
            Error("#elif without #if");
            break;
          }
          Cond& c = conds.back();
          // The condition is evaluated only when no earlier branch was chosen; otherwise its
          // contents are ignored, even if malformed.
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
          // Marks the chain as finished; a later #elif or a second #else is rejected through
          // sawElse.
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
          Emit(fileIndex, ll.line, "");
          emitted = 1;
          Include(rest, name, depth);
        } else if (dir == "error") {
          Error("#error " + Join(rest));
        } else if (dir == "pragma" && !rest.empty() && rest[0].text == "pack_matrix") {
          // The HLSL compiler honours the matrix packing itself.
          Emit(fileIndex, ll.line, "#pragma " + Join(rest));
          emitted = 1;
        } else if (dir == "pragma" || dir == "line" || dir.empty()) {
          // Other pragmas (warning, message) change nothing here.
        } else {
          Error("unknown preprocessor directive '#" + dir + "'");
        }
      } else if (active()) {
        std::string text = ll.text;
        int extra = 0;
        std::vector<MacroToken> expanded;
        // A function-like macro call may run over several lines.
        while (true) {
          m_needMore = false;
          // Each attempt expands the joined text again from the start, so the results of the
          // previous attempt are discarded. Replacements made in abandoned attempts still count
          // towards the limit.
          expanded.clear();
          std::set<std::string> hidden;
          Expand(Tokenize(text), hidden, expanded, 0);
          // With "F(1," on one line and "2)" on the next, the first pass asks for more, the second
          // sees "F(1, 2)" and succeeds. If no further line can be joined, expanded already holds
          // the unfinished call as written and that is what goes out.
          if (!m_needMore || m_failed) break;
          size_t next = li + 1;
          if (next >= lines.size() || extra >= kMaxJoinedLines) break;
          std::string nt = lines[next].text;
          size_t q = 0;
          while (q < nt.size() && std::isspace(static_cast<unsigned char>(nt[q]))) ++q;
          // A directive is never pulled into a call; the search stops and the directive is handled
          // on its own turn.
          if (q < nt.size() && nt[q] == '#') break;
          text += " " + nt;
          extra += lines[next].physicalLines;
          // Skips the joined line in the outer loop, since its text now belongs to this output
          // line. Messages about that text therefore name the line where the join began.
          ++li;
        }
        Emit(fileIndex, ll.line, Join(expanded));
        emitted = 1;
        for (int k = 0; k < extra; ++k) Emit(fileIndex, ll.line + ll.physicalLines + k, "");
        emitted = 1;
        // Lines joined by splices keep their own (empty) output lines below.
      }
      if (!emitted) Emit(fileIndex, ll.line, "");
      for (int k = 1; k < ll.physicalLines; ++k) Emit(fileIndex, ll.line + k, "");
      // Tested again after the work because expansion can make a short line very long.
      if (m_out.text.size() > kMaxOutputBytes) Error("preprocessed source is too large");
    }
    if (!m_failed && !conds.empty()) {
      // Points at the innermost #if still open rather than at the end of the file.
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

  // Only the first error is kept, because later ones would mostly follow from it. The position is
  // the current file and line, with column 1.
  void Error(const std::string& message) {
    if (m_failed) return;
    m_failed = true;
    m_errors.push_back({m_out.files[m_file], m_line, 1, message});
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

  // Appends to out and leaves in unchanged. hidden holds the macros now being replaced, and depth
  // 0 means text straight from a source line, the one case where more lines may be asked for.
  void Expand(const std::vector<MacroToken>& in, std::set<std::string>& hidden, std::vector<MacroToken>& out, int depth) {
    if (depth > kMaxExpansionDepth) {
      Error("macro expansion nested too deeply");
      return;
    }
    for (size_t i = 0; i < in.size() && !m_failed; ++i) {
      if (out.size() > kMaxOutputBytes) {
        Error("macro expansion is too large");
        return;
      }
      const MacroToken& t = in[i];
      // Only identifiers are looked up, so a macro name inside a string stays as it is.
      auto it = t.kind == TokenKind::Identifier ? m_macros.find(t.text) : m_macros.end();
      if (it == m_macros.end() || hidden.count(t.text)) {
        out.push_back(t);
        continue;
      }
      if (++m_replacements > kMaxMacroReplacements) {
        Error("more than " + std::to_string(kMaxMacroReplacements) + " macro replacements");
        return;
      }
      const Macro& m = it->second;
      if (!m.function) {
        // Hidden while its own body is expanded: with A defined as "A + 1", A becomes "A + 1" and
        // stops there. The name is released afterwards, so the next A on the line is replaced
        // again.
        hidden.insert(t.text);
        Expand(m.body, hidden, out, depth + 1);
        hidden.erase(t.text);
        continue;
      }
      size_t j = i + 1;
      while (j < in.size() && in[j].kind == TokenKind::Space) ++j;
      if (j >= in.size()) {
        // The call's "(" may be on the next line.
        if (depth == 0) m_needMore = true;
        out.push_back(t);
        continue;
      }
      // A function-like macro named without a call is ordinary text.
      if (in[j].text != "(") {
        out.push_back(t);
        continue;
      }
      std::vector<std::vector<MacroToken>> args;
      if (!CollectArgs(in, j, args)) {
        if (depth == 0)
          m_needMore = true;
        else
          Error("unterminated call of macro '" + t.text + "'");
        // Copies the call from its name onwards, so that the line survives unchanged if Run finds
        // no line to join.
        for (size_t k = i; k < in.size(); ++k) out.push_back(in[k]);
        return;
      }
      // "F()" matches both a macro without parameters and one with a single parameter given empty;
      // the parameter list decides.
      if (args.size() == 1 && Trim(args[0]).empty() && m.params.empty()) args.clear();
      if (args.size() != m.params.size()) {
        Error("macro '" + t.text + "' takes " + std::to_string(m.params.size()) + " arguments");
        return;
      }
      // The arguments are put in first, and the result is then scanned again with the macro's own
      // name hidden, so macros that appear through substitution or pasting are expanded too.
      std::vector<MacroToken> body = Substitute(m, args, hidden, depth);
      std::string name = t.text;  // `t` may not outlive the recursion's edits
      hidden.insert(name);
      Expand(body, hidden, out, depth + 1);
      hidden.erase(name);
      i = j;
    }
  }

  // Works in two passes: the first replaces parameters and stringizes, the second joins tokens
  // around ##.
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
          // Uses the argument before expansion. Quotes and backslashes are escaped, so the
          // argument a "b" becomes "a \"b\"".
          std::string s = Join(Trim(args[p])), q = "\"";
          for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
          }
          result.push_back({TokenKind::String, q + "\""});
          k = n;
          continue;
        }
      }
      if (result.size() > kMaxOutputBytes) {
        Error("macro expansion is too large");
        return {};
      }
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
          std::vector<MacroToken> a = Trim(args[p]);
          result.insert(result.end(), a.begin(), a.end());
        } else {
          // Expanded here while hidden still lacks this macro's name, so in F(F(1)) the inner call
          // is replaced as well.
          std::vector<MacroToken> expanded;
          Expand(args[p], hidden, expanded, depth + 1);
          result.insert(result.end(), expanded.begin(), expanded.end());
        }
      } else {
        result.push_back(b[k]);
      }
    }
    // Token pasting: glue the neighbours of every ## together.
    std::vector<MacroToken> pasted;
    for (size_t k = 0; k < result.size(); ++k) {
      if (result[k].text == "##" && result[k].kind == TokenKind::Punct) {
        while (!pasted.empty() && pasted.back().kind == TokenKind::Space) pasted.pop_back();
        size_t n = k + 1;
        while (n < result.size() && result[n].kind == TokenKind::Space) ++n;
        // The glued text is split into tokens again, since vs_ ## 1 has to become the text vs_1
        // before it can be looked up as a name. In a ## b ## c the second ## takes the ab already
        // in pasted as its left side. A missing neighbour counts as empty text.
        std::string glued = (pasted.empty() ? "" : pasted.back().text) + (n < result.size() ? result[n].text : "");
        if (!pasted.empty()) pasted.pop_back();
        std::vector<MacroToken> re = Tokenize(glued);
        pasted.insert(pasted.end(), re.begin(), re.end());
        k = n;
        continue;
      }
      pasted.push_back(result[k]);
    }
    return pasted;
  }

  // #if expressions.
  bool Evaluate(const std::vector<MacroToken>& expr) {
    // defined is settled before expansion; otherwise "defined X" with X as 1 would turn into
    // "defined 1" and the name would be lost.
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
    // Starts at depth 1 because a directive cannot borrow following lines: an unterminated call is
    // an error here instead of a request for more.
    Expand(resolved, hidden, expanded, 1);
    // Loads the token list and position that Accept, Ternary, Binary and Unary read from. Spaces
    // are dropped so that those need not skip them.
    m_toks.clear();
    for (const MacroToken& t : expanded)
      if (t.kind != TokenKind::Space) m_toks.push_back(t);
    m_pos = 0;
    if (m_toks.empty()) {
      Error("#if needs an expression");
      return false;
    }
    long long v = Ternary();
    // Tokens left over mean the expression ended early, as in "1 2", and are rejected rather than
    // ignored.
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
  // Shared by all files of the run, which is how definitions in an included file reach the file
  // that included it.
  std::map<std::string, Macro> m_macros;
  bool m_failed = false;
  static constexpr int kMaxExpressionDepth = 256;
  int m_exprDepth = 0;  // nesting of the #if expression being read
  // Set by Expand at depth 0 and cleared by Run before each attempt.
  bool m_needMore = false;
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
