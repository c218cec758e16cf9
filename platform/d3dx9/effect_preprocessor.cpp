// The effect preprocessor: line splicing, comments, directives and macro
// expansion, one output line per input line so messages map back exactly.
#include "effect_preprocessor.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

namespace prism::d3dx9 {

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
// Counts nested macro bodies and arguments. Self reference is already stopped by the hidden names,
// so this bound is for long chains of different macros.
constexpr int kMaxExpansionDepth = 64;
// 16 MiB, compared after a logical line is emitted, so the text can pass it by that line before
// the error comes.
constexpr size_t kMaxOutputBytes = 16u << 20;
// Bounds the lines one macro call may pull in. The text is expanded again from its start after
// each line added, so a call that is never closed would otherwise cost work growing with the
// square of the file's length.
constexpr int kMaxJoinedLines = 64;
constexpr size_t kMaxExpansionSteps = 1u << 20;

// A piece of a line with its text kept exactly, blanks included, so joining the tokens of an
// unexpanded line gives that line back.
struct Tok {
  enum Kind { Ident, Number, String, Punct, Space } kind;
  std::string text;
};

// The cast matters for bytes above 127: char may be signed, and the ctype functions are undefined
// for negative values other than EOF.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::vector<Tok> Tokenize(const std::string& s) {
  std::vector<Tok> out;
  size_t i = 0, n = s.size();
  while (i < n) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      // Kept as written, so columns in messages match the user's lines.
      size_t b = i;
      while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v')) ++i;
      out.push_back({Tok::Space, s.substr(b, i - b)});
    } else if (IsIdentStart(c)) {
      size_t b = i;
      while (i < n && IsIdentChar(s[i])) ++i;
      out.push_back({Tok::Ident, s.substr(b, i - b)});
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // A number takes in the letters that follow it, so the f in 1.0f is never looked up as a
      // macro name. A sign belongs to it just after e or E: 1e+5 is one token, while 1+5 is three.
      size_t b = i;
      while (i < n && (IsIdentChar(s[i]) || s[i] == '.' ||
                       ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
        ++i;
      out.push_back({Tok::Number, s.substr(b, i - b)});
    } else if (c == '"' || c == '\'') {
      size_t b = i++;
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      // A string that is not closed runs to the end of the text.
      while (i < n && s[i] != c) {
        if (s[i] == '\\' && i + 1 < n) ++i;
        ++i;
      }
      if (i < n) ++i;
      out.push_back({Tok::String, s.substr(b, i - b)});
    } else {
      // Two-character operators win over their first character, so <= is not read as < and =.
      // Longer ones such as <<= come out in pieces, which Join puts back together unchanged.
      static const char* const kTwo[] = {"##", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>",
                                         "++", "--", "+=", "-=", "*=", "/=", "::", "->"};
      std::string p(1, c);
      if (i + 1 < n) {
        std::string two = s.substr(i, 2);
        for (const char* t : kTwo)
          if (two == t) p = two;
      }
      i += p.size();
      out.push_back({Tok::Punct, p});
    }
  }
  return out;
}

std::string Join(const std::vector<Tok>& toks) {
  std::string s;
  for (const Tok& t : toks) s += t.text;
  return s;
}

std::vector<Tok> Trim(std::vector<Tok> v) {
  while (!v.empty() && v.back().kind == Tok::Space) v.pop_back();
  size_t b = 0;
  while (b < v.size() && v[b].kind == Tok::Space) ++b;
  v.erase(v.begin(), v.begin() + b);
  return v;
}

struct Macro {
  // Kept apart from params because a macro with an empty list, F(), still needs its parentheses to
  // be called.
  bool function = false;
  std::vector<std::string> params;
  std::vector<Tok> body;
};

// A logical line: text without comments and splices, and its first physical line.
struct LogicalLine {
  std::string text;
  int line = 0;
  int physicalLines = 1;
};

// Splices are joined before comments are removed, so a backslash at the end of a // comment draws
// the next line into the comment. The line and physicalLines of the results cover each source line
// once, which Run needs to emit as many lines as it read.
std::vector<LogicalLine> SplitLines(const std::string& src) {
  std::vector<std::string> phys;
  {
    size_t b = 0;
    // Goes one past the end so the last line is taken even without a newline. An empty source
    // gives one empty line.
    for (size_t i = 0; i <= src.size(); ++i) {
      if (i == src.size() || src[i] == '\n') {
        std::string l = src.substr(b, i - b);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        phys.push_back(l);
        b = i + 1;
      }
    }
    // A newline at the end closes the last line and does not start another, so "a\n" is one line.
    if (!phys.empty() && phys.back().empty() && !src.empty() && src.back() == '\n') phys.pop_back();
  }
  std::vector<LogicalLine> out;
  // Lives outside the loop, so a block comment opened on one line carries on in the next.
  bool inComment = false;
  for (size_t i = 0; i < phys.size();) {
    LogicalLine ll;
    ll.line = static_cast<int>(i) + 1;
    std::string joined = phys[i];
    ++i;
    // Loops because the line just joined may itself end in a backslash. On the last line there is
    // nothing to join, and the backslash stays in the text.
    while (!joined.empty() && joined.back() == '\\' && i < phys.size()) {
      joined.pop_back();
      joined += phys[i];
      ++i;
      ++ll.physicalLines;
    }
    // Comments become blanks of their own width (columns stay right) and
    // block comments may run across lines.
    std::string text;
    for (size_t k = 0; k < joined.size(); ++k) {
      if (inComment) {
        if (joined[k] == '*' && k + 1 < joined.size() && joined[k + 1] == '/') {
          inComment = false;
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
        inComment = true;
        ++k;
        text += "  ";
        continue;
      }
      text += c;
    }
    ll.text = text;
    out.push_back(ll);
  }
  return out;
}

// Run goes through one file and calls itself through Include, so the macros, the output and
// failed_ are shared by the whole include tree, while the stack of conditions belongs to one file:
// an #endif cannot close an #if of the includer. The first error sets failed_, and the loops stop
// on it. Nothing resets this state, so an object serves one source.
class Preprocessor {
 public:
  Preprocessor(const IncludeOpener& open, PreprocessedSource& out, std::vector<Diagnostic>& errors)
      : open_(open), out_(out), errors_(errors) {}

  // The name is taken as it is, so a macro from the caller is never function-like. A later one of
  // the same name replaces the earlier.
  void Define(const std::string& name, const std::string& value) {
    Macro m;
    m.body = Trim(Tokenize(value));
    macros_[name] = m;
  }

  bool Run(const std::string& src, const std::string& name, int depth) {
    int fileIndex = static_cast<int>(out_.files.size());
    out_.files.push_back(name);
    std::vector<LogicalLine> lines = SplitLines(src);
    // State of one open #if. Once taken is set, no later #elif or #else becomes active.
    // parentActive keeps a block inside a skipped one skipped, whatever its own condition says.
    struct Cond {
      bool parentActive, taken, active, sawElse;
      int line;
    };
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    for (size_t li = 0; li < lines.size() && !failed_; ++li) {
      const LogicalLine& ll = lines[li];
      // Error reads both, and an #include on an earlier line has moved them in between.
      file_ = fileIndex;
      line_ = ll.line;
      size_t p = 0;
      while (p < ll.text.size() && std::isspace(static_cast<unsigned char>(ll.text[p]))) ++p;
      int emitted = 0;
      if (p < ll.text.size() && ll.text[p] == '#') {
        std::vector<Tok> toks = Trim(Tokenize(ll.text.substr(p + 1)));
        std::string dir = toks.empty() ? "" : toks[0].text;
        std::vector<Tok> rest(toks.begin() + (toks.empty() ? 0 : 1), toks.end());
        rest = Trim(rest);
        if (dir == "if" || dir == "ifdef" || dir == "ifndef") {
          bool value = false;
          // In a skipped block the condition is not evaluated, so a bad expression there is no
          // error. The #if is still pushed, so that its #endif finds a partner.
          if (active()) {
            if (dir == "if") {
              value = Evaluate(rest);
            } else {
              if (rest.empty() || rest[0].kind != Tok::Ident) {
                Error("#" + dir + " needs a macro name");
                break;
              }
              value = macros_.count(rest[0].text) != 0;
              if (dir == "ifndef") value = !value;
            }
          }
          // The arguments are worked out before the push, so active() still gives the state of the
          // enclosing block.
          conds.push_back({active(), value, active() && value, false, ll.line});
        } else if (dir == "elif") {
          if (conds.empty() || conds.back().sawElse) {
            Error("#elif without #if");
            break;
          }
          Cond& c = conds.back();
          // Evaluated just when it can matter: after #if 1, an #elif is switched off without its
          // expression being read.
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
          if (!rest.empty()) macros_.erase(rest[0].text);
        } else if (dir == "include") {
          // The line of the #include itself comes out empty, ahead of the lines of the included
          // file.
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
        std::vector<Tok> expanded;
        // A function-like macro call may run over several lines.
        while (true) {
          needMore_ = false;
          // The last attempt is thrown away, and the longer text is expanded from its start.
          expanded.clear();
          std::set<std::string> hidden;
          Expand(Tokenize(text), hidden, expanded, 0);
          if (!needMore_ || failed_) break;
          size_t next = li + 1;
          if (next >= lines.size() || extra >= kMaxJoinedLines) break;
          std::string nt = lines[next].text;
          size_t q = 0;
          while (q < nt.size() && std::isspace(static_cast<unsigned char>(nt[q]))) ++q;
          // A directive ends the attempt, as joining it would turn it into plain text. The call
          // then stays as written.
          if (q < nt.size() && nt[q] == '#') break;
          text += " " + nt;
          extra += lines[next].physicalLines;
          ++li;
        }
        Emit(fileIndex, ll.line, Join(expanded));
        emitted = 1;
        for (int k = 0; k < extra; ++k) Emit(fileIndex, ll.line + ll.physicalLines + k, "");
        emitted = 1;
        // Lines joined by splices keep their own (empty) output lines below.
      }
      if (!emitted) Emit(fileIndex, ll.line, "");
      // Runs after directives too, so a #define spread over three lines leaves three empty lines.
      for (int k = 1; k < ll.physicalLines; ++k) Emit(fileIndex, ll.line + k, "");
      if (out_.text.size() > kMaxOutputBytes) Error("preprocessed source is too large");
    }
    if (!failed_ && !conds.empty()) {
      // Points at the innermost #if still open, since the end of the file would not tell which one
      // it was.
      line_ = conds.back().line;
      Error("#if without #endif");
    }
    return !failed_;
  }

  bool failed() const { return failed_; }

 private:
  // Keeps text and lines in step: one newline, one entry. The text must not contain a newline of
  // its own, or Locate would be off from there on.
  void Emit(int file, int line, const std::string& text) {
    out_.text += text;
    out_.text += '\n';
    out_.lines.push_back({file, line});
  }

  void Error(const std::string& message) {
    // Keeps the first error and drops later ones, which may just follow from it. Callers still
    // have to return, as this does not stop them.
    if (failed_) return;
    failed_ = true;
    errors_.push_back({out_.files[file_], line_, 1, message});
  }

  void DefineDirective(const std::vector<Tok>& rest) {
    if (rest.empty() || rest[0].kind != Tok::Ident) {
      Error("#define needs a macro name");
      return;
    }
    Macro m;
    size_t i = 1;
    // The parenthesis must touch the name to start a parameter list. In #define N (4) the token
    // after N is a blank, so N is an object-like macro with the body (4).
    if (i < rest.size() && rest[i].text == "(") {
      m.function = true;
      ++i;
      while (i < rest.size() && rest[i].text != ")") {
        if (rest[i].kind == Tok::Ident)
          m.params.push_back(rest[i].text);
        else if (rest[i].text != "," && rest[i].kind != Tok::Space) {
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
    m.body = Trim(std::vector<Tok>(rest.begin() + i, rest.end()));
    macros_[rest[0].text] = m;
  }

  void Include(const std::vector<Tok>& rest, const std::string& includer, int depth) {
    // Joined back into text because a name such as <dir/a.fxh> is split into several tokens.
    // Macros in it are not expanded.
    std::string written = Join(rest);
    std::string name;
    const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
    const bool angled = written.size() >= 2 && written.front() == '<' && written.back() == '>';
    if (quoted || angled) name = written.substr(1, written.size() - 2);
    if (name.empty()) {
      Error("#include needs a \"file\" or <file> name");
      return;
    }
    // The main file has depth 0, and a file at depth 32 can open no further one. This ends a file
    // that includes itself.
    if (depth >= kMaxIncludeDepth) {
      Error("#include nested too deeply");
      return;
    }
    std::string contents, shown;
    if (!open_ || !open_(name, includer, contents, shown)) {
      Error("cannot open include file '" + name + "'");
      return;
    }
    // Run moves both to the included file. They go back so that a later error, such as an #if
    // found unclosed after the last line, names the includer.
    int savedFile = file_, savedLine = line_;
    Run(contents, shown, depth + 1);
    file_ = savedFile;
    line_ = savedLine;
  }

  // Collects the arguments of a call starting at in[i] == "(". Returns false if
  // the input ends first.
  static bool CollectArgs(const std::vector<Tok>& in, size_t& i, std::vector<std::vector<Tok>>& args) {
    // Commas separate arguments at level 0 alone, so F((1,2),3) has two. On success i is left on
    // the closing parenthesis, from where Expand carries on.
    int level = 0;
    args.assign(1, {});
    for (++i; i < in.size(); ++i) {
      const std::string& t = in[i].text;
      if (in[i].kind == Tok::Punct && t == "(") ++level;
      if (in[i].kind == Tok::Punct && t == ")") {
        if (level == 0) return true;
        --level;
      }
      if (in[i].kind == Tok::Punct && t == "," && level == 0) {
        args.emplace_back();
        continue;
      }
      args.back().push_back(in[i]);
    }
    return false;
  }

  // Appends the expansion of in to out. hidden holds the macros being expanded at the moment, and
  // a name in it is copied as it is: with #define X X+1 the inner X stays, giving X+1. Depth 0 is
  // source text, where a call may go on in the next line; deeper levels are bodies, arguments or
  // #if expressions, which have no next line.
  void Expand(const std::vector<Tok>& in, std::set<std::string>& hidden, std::vector<Tok>& out, int depth) {
    if (depth > kMaxExpansionDepth) {
      Error("macro expansion nested too deeply");
      return;
    }
    for (size_t i = 0; i < in.size() && !failed_; ++i) {
      if (++steps_ > kMaxExpansionSteps) {
        Error("macro expansion is too large");
        return;
      }
      const Tok& t = in[i];
      auto it = t.kind == Tok::Ident ? macros_.find(t.text) : macros_.end();
      if (it == macros_.end() || hidden.count(t.text)) {
        out.push_back(t);
        continue;
      }
      const Macro& m = it->second;
      if (!m.function) {
        hidden.insert(t.text);
        Expand(m.body, hidden, out, depth + 1);
        hidden.erase(t.text);
        continue;
      }
      size_t j = i + 1;
      while (j < in.size() && in[j].kind == Tok::Space) ++j;
      if (j >= in.size()) {
        // The call's "(" may be on the next line.
        if (depth == 0) needMore_ = true;
        out.push_back(t);
        continue;
      }
      if (in[j].text != "(") {
        out.push_back(t);
        continue;
      }
      std::vector<std::vector<Tok>> args;
      if (!CollectArgs(in, j, args)) {
        if (depth == 0)
          needMore_ = true;
        else
          Error("unterminated call of macro '" + t.text + "'");
        // Copied as written, so the call is still in the output if no further line can be joined.
        for (size_t k = i; k < in.size(); ++k) out.push_back(in[k]);
        return;
      }
      // CollectArgs reports at least one argument, so F() for a macro without parameters has to
      // become an empty list. With one parameter the empty argument is kept.
      if (args.size() == 1 && Trim(args[0]).empty() && m.params.empty()) args.clear();
      if (args.size() != m.params.size()) {
        Error("macro '" + t.text + "' takes " + std::to_string(m.params.size()) + " arguments");
        return;
      }
      std::vector<Tok> body = Substitute(m, args, hidden, depth);
      std::string name = t.text;  // `t` may not outlive the recursion's edits
      hidden.insert(name);
      // The substituted body is scanned again to find the macros it names. With A(x) as B(x)+1 and
      // B(y) as y*2, A(3) becomes B(3)+1 and then 3*2+1.
      Expand(body, hidden, out, depth + 1);
      hidden.erase(name);
      i = j;
    }
  }

  std::vector<Tok> Substitute(const Macro& m, const std::vector<std::vector<Tok>>& args, std::set<std::string>& hidden,
                              int depth) {
    auto paramIndex = [&](const Tok& t) -> int {
      if (t.kind != Tok::Ident) return -1;
      for (size_t k = 0; k < m.params.size(); ++k)
        if (m.params[k] == t.text) return static_cast<int>(k);
      return -1;
    };
    std::vector<Tok> result;
    const std::vector<Tok>& b = m.body;
    for (size_t k = 0; k < b.size(); ++k) {
      if (b[k].text == "#" && b[k].kind == Tok::Punct) {
        size_t n = k + 1;
        while (n < b.size() && b[n].kind == Tok::Space) ++n;
        int p = n < b.size() ? paramIndex(b[n]) : -1;
        // The string is made from the argument as written, without expansion. Quotes and
        // backslashes get a backslash so that it remains one string. A # before anything but a
        // parameter is copied as a plain token.
        if (p >= 0) {
          std::string s = Join(Trim(args[p])), q = "\"";
          for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
          }
          result.push_back({Tok::String, q + "\""});
          k = n;
          continue;
        }
      }
      int p = paramIndex(b[k]);
      auto nextIsPaste = [&] {
        size_t n = k + 1;
        while (n < b.size() && b[n].kind == Tok::Space) ++n;
        return n < b.size() && b[n].text == "##";
      };
      auto prevIsPaste = [&] {
        size_t n = result.size();
        return n > 0 && result[n - 1].text == "##";
      };
      if (p >= 0) {
        if (nextIsPaste() || prevIsPaste()) {
          std::vector<Tok> a = Trim(args[p]);
          result.insert(result.end(), a.begin(), a.end());
        } else {
          std::vector<Tok> expanded;
          // The call's own name is not hidden yet, so in SQ(SQ(2)) the inner call is expanded
          // here, before the outer body is scanned with SQ hidden.
          Expand(args[p], hidden, expanded, depth + 1);
          result.insert(result.end(), expanded.begin(), expanded.end());
        }
      } else {
        result.push_back(b[k]);
      }
    }
    // Token pasting: glue the neighbours of every ## together.
    std::vector<Tok> pasted;
    for (size_t k = 0; k < result.size(); ++k) {
      if (result[k].text == "##" && result[k].kind == Tok::Punct) {
        while (!pasted.empty() && pasted.back().kind == Tok::Space) pasted.pop_back();
        size_t n = k + 1;
        while (n < result.size() && result[n].kind == Tok::Space) ++n;
        // A side may be missing, and the other then stands alone. The glued text is split again
        // because it may be one token or several: fl and oat give the single name float.
        std::string glued = (pasted.empty() ? "" : pasted.back().text) + (n < result.size() ? result[n].text : "");
        if (!pasted.empty()) pasted.pop_back();
        std::vector<Tok> re = Tokenize(glued);
        pasted.insert(pasted.end(), re.begin(), re.end());
        k = n;
        continue;
      }
      pasted.push_back(result[k]);
    }
    return pasted;
  }

  // #if expressions.
  bool Evaluate(const std::vector<Tok>& expr) {
    // defined is settled before expansion, while names are still names. Afterwards defined(V) with
    // V as 3 would read defined(3).
    std::vector<Tok> resolved;
    for (size_t i = 0; i < expr.size(); ++i) {
      if (expr[i].kind == Tok::Ident && expr[i].text == "defined") {
        size_t j = i + 1;
        while (j < expr.size() && expr[j].kind == Tok::Space) ++j;
        bool paren = j < expr.size() && expr[j].text == "(";
        if (paren) {
          ++j;
          while (j < expr.size() && expr[j].kind == Tok::Space) ++j;
        }
        if (j >= expr.size() || expr[j].kind != Tok::Ident) {
          Error("'defined' needs a macro name");
          return false;
        }
        bool d = macros_.count(expr[j].text) != 0;
        if (paren) {
          ++j;
          while (j < expr.size() && expr[j].kind == Tok::Space) ++j;
          if (j >= expr.size() || expr[j].text != ")") {
            Error("missing ')' after 'defined'");
            return false;
          }
        }
        resolved.push_back({Tok::Number, d ? "1" : "0"});
        i = j;
      } else {
        resolved.push_back(expr[i]);
      }
    }
    std::vector<Tok> expanded;
    std::set<std::string> hidden;
    // Depth 1 and not 0: a directive cannot draw in the next line, so an unclosed macro call is an
    // error here.
    Expand(resolved, hidden, expanded, 1);
    toks_.clear();
    for (const Tok& t : expanded)
      if (t.kind != Tok::Space) toks_.push_back(t);
    pos_ = 0;
    if (toks_.empty()) {
      Error("#if needs an expression");
      return false;
    }
    long long v = Ternary();
    // Ternary stops at the first token it cannot use, so anything left over, as in "1 2", is an
    // error.
    if (!failed_ && pos_ != toks_.size()) Error("unexpected '" + toks_[pos_].text + "' in #if");
    return !failed_ && v != 0;
  }

  bool Accept(const char* p) {
    if (pos_ < toks_.size() && toks_[pos_].kind == Tok::Punct && toks_[pos_].text == p) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Each '(', prefix operator and '?' nests the reading one call deeper: a
  // long run of them is an error, not the end of the stack.
  struct Nesting {
    Preprocessor* p;
    bool tooDeep;
    // The count goes up even when it is too deep, because the destructor takes it down in either
    // case. Callers must test tooDeep and return, since a constructor cannot end their reading.
    explicit Nesting(Preprocessor* pp) : p(pp), tooDeep(++pp->exprDepth_ > kMaxExpressionDepth) {
      if (tooDeep && !p->failed_) p->Error("#if expression nested too deeply");
    }
    ~Nesting() { --p->exprDepth_; }
  };

  long long Ternary() {
    const Nesting nesting(this);
    if (nesting.tooDeep) return 0;
    long long c = Binary(0);
    if (Accept("?")) {
      long long a = Ternary();
      if (!Accept(":")) {
        Error("missing ':' in #if");
        return 0;
      }
      // Reading this operand with Ternary makes ?: group to the right. Both operands are read
      // whichever is chosen, since reading is what moves pos_ past them.
      long long b = Ternary();
      return c ? a : b;
    }
    return c;
  }

  // Level 0 binds weakest, and each level reads its operands from the next. For V * 2 == 6 &&
  // defined(V) with V as 3, * gives 6, == gives 1 and && gives 1. The right operand comes from one
  // level up, so equal operators group to the left: 8 - 2 - 1 is 5.
  long long Binary(int level) {
    static const std::vector<std::vector<std::string>> kLevels = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level >= static_cast<int>(kLevels.size())) return Unary();
    long long a = Binary(level + 1);
    while (!failed_ && pos_ < toks_.size() && toks_[pos_].kind == Tok::Punct) {
      const std::string op = toks_[pos_].text;
      bool found = false;
      for (const std::string& o : kLevels[level]) found = found || o == op;
      if (!found) break;
      ++pos_;
      long long b = Binary(level + 1);
      // Must come before the operators are applied, because integer division by zero is undefined.
      if ((op == "/" || op == "%") && b == 0) {
        Error("division by zero in #if");
        return 0;
      }
      // Add, subtract, multiply and left shift go through unsigned, where overflow wraps instead
      // of being undefined. Shift counts outside 0 to 62 give 0. The smallest long long divided by
      // -1 does not fit, so it is returned unchanged.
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
    if (failed_) return 0;
    const Nesting nesting(this);
    if (nesting.tooDeep) return 0;
    if (Accept("!")) return !Unary();
    if (Accept("~")) return ~Unary();
    if (Accept("-")) return static_cast<long long>(0ull - static_cast<unsigned long long>(Unary()));
    if (Accept("+")) return Unary();
    if (Accept("(")) {
      long long v = Ternary();
      if (!Accept(")")) Error("missing ')' in #if");
      return v;
    }
    if (pos_ >= toks_.size()) {
      Error("#if expression ends too early");
      return 0;
    }
    const Tok& t = toks_[pos_++];
    if (t.kind == Tok::Ident) return 0;  // an undefined name counts as 0
    if (t.kind == Tok::Number) {
      std::string s = t.text;
      while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
      char* end = nullptr;
      // Base 0 lets the prefix decide: 0x10 is 16 and 010 is 8. The test of end refuses what
      // strtoull left unread, such as the .5 of 1.5.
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

  // Held by reference, like the two below, so all three must outlive the object.
  const IncludeOpener& open_;
  PreprocessedSource& out_;
  std::vector<Diagnostic>& errors_;
  std::map<std::string, Macro> macros_;
  bool failed_ = false;
  static constexpr int kMaxExpressionDepth = 256;
  int exprDepth_ = 0;  // nesting of the #if expression being read
  bool needMore_ = false;
  size_t steps_ = 0;
  int file_ = 0;
  int line_ = 0;
  std::vector<Tok> toks_;
  size_t pos_ = 0;
};

}  // namespace

bool Preprocess(const std::string& source, const std::string& fileName,
                const std::vector<std::pair<std::string, std::string>>& macros, const IncludeOpener& open,
                PreprocessedSource& out, std::vector<Diagnostic>& errors) {
  // out starts afresh, while errors is added to. The caller's macros go in before the first line
  // is read, so the source may test, redefine or undefine them.
  out = PreprocessedSource();
  Preprocessor pp(open, out, errors);
  for (const auto& [name, value] : macros) pp.Define(name, value);
  return pp.Run(source, fileName, 0);
}

}  // namespace prism::d3dx9
