// Preprocessor of effect files: directives, macro expansion and the map from
// output lines back to the user's files and lines.
#include "effect_preprocessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace prism::d3dx9;

namespace {

// Drops blanks and newlines but not tabs, so a case compares tokens without caring where output
// lines break. Directive lines leave empty lines behind: "#define N 4\nfloat a[N];" comes out as
// an empty line followed by "float a[4];".
std::string Squash(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\n') r += c;
  return r;
}

struct Files {
  std::map<std::string, std::string> contents;
  IncludeOpener Opener() {
    // The lambda keeps a pointer to this object, so the Files must outlive the opener. It ignores
    // the includer's name, which makes one flat set of names, and hands the name back as the shown
    // one, which diagnostics then print.
    return [this](const std::string& name, const std::string&, std::string& text, std::string& shown) {
      auto it = contents.find(name);
      if (it == contents.end()) return false;
      text = it->second;
      shown = name;
      return true;
    };
  }
};

TEST(EffectPreprocessor, ExpandsDirectivesAndMacros) {
  struct Case {
    const char* name;
    const char* source;
    const char* expected;  // output without blanks and newlines
  } cases[] = {
      {"object macro", "#define N 4\nfloat a[N];", "floata[4];"},
      {"function macro", "#define SQ(x) ((x)*(x))\nfloat b = SQ(a+1);", "floatb=((a+1)*(a+1));"},
      {"nested calls", "#define A(x) B(x)+1\n#define B(y) y*2\nA(3)", "3*2+1"},
      {"self reference stops", "#define X X+1\nX", "X+1"},
      {"stringize and paste", "#define S(x) #x\n#define P(a,b) a##b\nS(hi) P(fl,oat)", "\"hi\"float"},
      {"call over two lines", "#define F(a,b) a-b\nF(1,\n2);", "1-2;"},
      {"calls over several lines after expanded text",
       "#define F(a,b) a-b\n#define K 7\nK F(1,\n(2,\n3)) K F\n(4, 5) F(\n6,7);", "71-(2,3)74-56-7;"},
      {"a name not called after all", "#define F(a) a\nF\n+ 1", "F+1"},
      {"an unfinished call at the end", "#define F(a) a\nx F(1,\n", "xF(1,"},
      {"pastes in a chain", "#define P(a) a##a##1##a##_##a\nP(xy) P(0x)", "xyxy1xy_xy0x0x10x_0x"},
      {"a paste that splits", "#define P(a,b) a##b\nP(x,+y)", "x+y"},
      {"ifdef else", "#define A\n#ifdef A\nyes\n#else\nno\n#endif", "yes"},
      {"ifndef", "#ifndef A\nyes\n#endif", "yes"},
      {"if arithmetic", "#define V 3\n#if V * 2 == 6 && defined(V)\nyes\n#elif 1\nno\n#endif", "yes"},
      {"elif taken", "#if 0\na\n#elif 2 > 1\nb\n#else\nc\n#endif", "b"},
      {"nested skipped", "#if 0\n#if 1\na\n#endif\n#else\nb\n#endif", "b"},
      {"undef", "#define A 1\n#undef A\n#ifdef A\nx\n#endif\nA", "A"},
      {"comments", "a /* b \n c */ d // e\nf", "adf"},
      {"splice", "#define L 1 \\\n + 2\nL", "1+2"},
      {"splices in a row and a comment after them", "float \\\nk\\\n = 1; // \\\n;\nk", "floatk=1;k"},
      {"backslash on the last line", "a \\", "a\\"},
      {"undefined name in if is 0", "#if FOO\na\n#else\nb\n#endif", "b"},
  };
  for (const Case& c : cases) {
    PreprocessedSource out;
    std::vector<Diagnostic> errors;
    EXPECT_TRUE(Preprocess(c.source, "t.fx", {}, nullptr, out, errors)) << c.name;
    EXPECT_EQ(Squash(out.text), c.expected) << c.name;
  }
}

TEST(EffectPreprocessor, KeepsColumnsOfUnexpandedText) {
  PreprocessedSource out;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(Preprocess("#define A 1\n\t  x /* c */ =  y; // z\n", "t.fx", {}, nullptr, out, errors));
  // The #define on the first source line leaves an empty output line, so the line under test
  // starts after the first newline.
  const std::string line = out.text.substr(out.text.find('\n') + 1);
  // Columns count from 0 here. The tab and two blanks put x at 3. The comment's seven characters,
  // 5 to 11, stay seven blanks wide, so after the blank at 12 the = is at 13 and y, past two more
  // blanks, at 16.
  EXPECT_EQ(line.find('x'), 3u);
  EXPECT_EQ(line.find('='), 13u);
  EXPECT_EQ(line.find('y'), 16u);
}

TEST(EffectPreprocessor, CallerMacrosComeFirst) {
  PreprocessedSource out;
  std::vector<Diagnostic> errors;
  // An empty value still defines FAST, since #ifdef asks whether the name is known and not what it
  // holds.
  ASSERT_TRUE(Preprocess("#ifdef FAST\nfast\n#endif\nN", "t.fx", {{"FAST", ""}, {"N", "7"}}, nullptr, out, errors));
  EXPECT_EQ(Squash(out.text), "fast7");
}

TEST(EffectPreprocessor, KeepsOneOutputLinePerSourceLine) {
  Files files;
  // The second line has no newline at its end, so this also covers a last line that just stops.
  files.contents["inc.fxh"] = "float included;\nfloat broken";
  PreprocessedSource out;
  std::vector<Diagnostic> errors;
  // The seven output lines are: 1 empty for the comment, 2 empty for the #include, 3 and 4 the
  // included file, 5 empty for the #define, 6 the expanded M(1) and 7 "last". So brokenLine
  // becomes 4 and lastLine 7.
  ASSERT_TRUE(Preprocess("// head\n#include \"inc.fxh\"\n#define M(a) a\nM(1)\nlast", "main.fx", {}, files.Opener(),
                         out, errors));
  // Output line of "float broken" and of "last" map back to their own files.
  int brokenLine = 0, lastLine = 0, line = 1;
  // Runs one step past the end so that a last line without a newline would be looked at too.
  for (size_t i = 0, b = 0; i <= out.text.size(); ++i) {
    if (i == out.text.size() || out.text[i] == '\n') {
      std::string l = out.text.substr(b, i - b);
      if (l.find("broken") != std::string::npos) brokenLine = line;
      if (l.find("last") != std::string::npos) lastLine = line;
      b = i + 1;
      ++line;
    }
  }
  Diagnostic d = out.Locate(brokenLine, 7, "x");
  EXPECT_EQ(d.file, "inc.fxh");
  EXPECT_EQ(d.line, 2);
  d = out.Locate(lastLine, 1, "x");
  EXPECT_EQ(d.file, "main.fx");
  EXPECT_EQ(d.line, 5);
  EXPECT_EQ(FormatDiagnostic(d), "main.fx(5,1): error: x");
}

TEST(EffectPreprocessor, ReportsErrorsAtTheirLine) {
  struct Case {
    const char* source;
    int line;
    const char* fragment;
  } cases[] = {
      {"a\n#if 1\nb", 2, "#endif"},
      {"a\n\n#endif", 3, "#endif without #if"},
      {"#include \"missing.fxh\"", 1, "missing.fxh"},
      {"x\n#error stop here", 2, "stop here"},
      {"#if 1 / 0\n#endif", 1, "division by zero"},
      {"#define F(a) a\nF(1, 2)", 2, "arguments"},
      {"#define R R2\n#define R2 R\n#bogus", 3, "unknown preprocessor directive"},
      {"#if (1\n#endif", 1, "')'"},
      {"float a;\n  /* open\nfloat b;\ntechnique T { pass P { } }\n", 2, "unterminated comment"},
      {"a\n#line 40\nb\n#error here", 41, "here"},
      {"#line 0\n", 1, "#line needs"},
      {"#line 7abc\n", 1, "#line needs"},
  };
  for (const Case& c : cases) {
    PreprocessedSource out;
    std::vector<Diagnostic> errors;
    EXPECT_FALSE(Preprocess(c.source, "e.fx", {}, nullptr, out, errors)) << c.source;
    ASSERT_FALSE(errors.empty()) << c.source;
    EXPECT_EQ(errors[0].file, "e.fx");
    EXPECT_EQ(errors[0].line, c.line) << c.source;
    EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos) << c.source << " → " << errors[0].message;
  }
}

// Files as editors write them: a UTF-8 byte-order mark, and lines ended by
// CR LF or by a lone CR, read as the same lines; UTF-16 is named when refused.
TEST(EffectPreprocessor, ReadsTheLineEndsAndEncodingsEditorsWrite) {
  const std::string lines[] = {"float a; // one", "/* two */ float b;", "float c;"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
      const std::string source = mark + lines[0] + end + lines[1] + end + lines[2] + end + "#error at four" + end;
      PreprocessedSource out;
      std::vector<Diagnostic> errors;
      EXPECT_FALSE(Preprocess(source, "e.fx", {}, nullptr, out, errors));
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].line, 4) << "line end " << (end[0] == '\r' ? (end[1] ? "CRLF" : "CR") : "LF");
      EXPECT_EQ(out.text.find('\r'), std::string::npos);
      EXPECT_EQ(Squash(out.text), "floata;floatb;floatc;");
      EXPECT_EQ(out.lines.size(), 4u);
    }
  }
  const struct {
    std::string source;
    const char* encoding;
  } foreign[] = {
      {std::string("\xFF\xFE" "f\0l\0", 6), "UTF-16 (little-endian)"},
      {std::string("\xFE\xFF" "\0f\0l", 6), "UTF-16 (big-endian)"},
      {std::string("f\0l\0o\0", 6), "UTF-16 (little-endian)"},
  };
  for (const auto& c : foreign) {
    PreprocessedSource out;
    std::vector<Diagnostic> errors;
    EXPECT_FALSE(Preprocess(c.source, "e.fx", {}, nullptr, out, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 1);
    EXPECT_EQ(errors[0].message, std::string("the file is ") + c.encoding + "; save it as ASCII or UTF-8");
  }
}

// An unterminated block comment is reported where it opens; #line changes
// the lines (and the file) messages name.
TEST(EffectPreprocessor, CommentsAndLineDirectivesPlaceMessages) {
  {
    PreprocessedSource out;
    std::vector<Diagnostic> errors;
    EXPECT_FALSE(Preprocess("float a;\nfloat b; /* to the end\ntechnique T {}\n", "e.fx", {}, nullptr, out, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].column, 10);
  }
  PreprocessedSource out;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(Preprocess("a\n#line 100 \"shown.fx\"\nb\nc\n", "e.fx", {}, nullptr, out, errors));
  ASSERT_EQ(out.lines.size(), 4u);
  const Diagnostic atC = out.Locate(4, 1, "x");
  EXPECT_EQ(atC.file, "shown.fx");
  EXPECT_EQ(atC.line, 101);
  EXPECT_EQ(out.Locate(1, 1, "x").file, "e.fx");
  // The directive's own line keeps its place (found by fuzzing: it was shown as line 0).
  EXPECT_EQ(out.Locate(2, 1, "x").line, 2);
  EXPECT_EQ(out.Locate(2, 1, "x").file, "e.fx");
  ASSERT_TRUE(Preprocess("a\n#line 1 ", "e.fx", {}, nullptr, out, errors));
  EXPECT_EQ(out.Locate(2, 1, "x").line, 2);
}

TEST(EffectPreprocessor, RunawayIncludesAndMacrosFailCleanly) {
  Files files;
  // The file includes itself, so the bound on include depth is what ends the recursion.
  files.contents["self.fxh"] = "#include \"self.fxh\"\n";
  PreprocessedSource out;
  std::vector<Diagnostic> errors;
  EXPECT_FALSE(Preprocess("#include \"self.fxh\"", "main.fx", {}, files.Opener(), out, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].message.find("nested too deeply"), std::string::npos);

  // Doubling macros grow the output exponentially; the size limit stops them.
  std::string src;
  // A0 holds two x and each further macro names the one before it twice, so A39 stands for 2^40 of
  // them. The bound has to act while the line is being expanded, because the output size is looked
  // at after the line is done.
  src += "#define A0 x x\n";
  for (int i = 1; i < 40; ++i)
    src += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
  src += "A39\n";
  // Preprocess appends to the list and does not empty it, so the errors of the previous run must
  // go before errors[0] can be read for this one.
  errors.clear();
  EXPECT_FALSE(Preprocess(src, "big.fx", {}, nullptr, out, errors));
  EXPECT_FALSE(errors.empty());

  // Found by fuzzing: thousands of '!' in an #if overflowed the stack. Long
  // runs of prefix operators, parentheses and '?' are errors; a modest depth is fine.
  const std::string deep[] = {"#if " + std::string(100000, '!') + "1\n#endif\n",
                              "#if " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\n#endif\n",
                              "#if " + [] { std::string t; for (int i = 0; i < 5000; ++i) t += "1?"; return t; }() + "1" +
                                  [] { std::string t; for (int i = 0; i < 5000; ++i) t += ":0"; return t; }() + "\n#endif\n"};
  // These are three separate ways into the recursion of the #if reader: prefix operators,
  // parentheses and the middle operand of '?'.
  for (const std::string& d : deep) {
    errors.clear();
    EXPECT_FALSE(Preprocess(d, "deep.fx", {}, nullptr, out, errors)) << d.substr(0, 12);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].message.find("nested too deeply"), std::string::npos) << errors[0].message;
  }
  errors.clear();
  // The depth here is 104 of the 256 allowed: one for the whole expression, two for each of the 50
  // parentheses, and three for the two '!' and the 1.
  EXPECT_TRUE(Preprocess("#if " + std::string(50, '(') + "!!1" + std::string(50, ')') + "\nyes\n#endif\n", "ok.fx", {},
                         nullptr, out, errors));
}

// Each limit names what it limits and trips only on what it counts: an
// include tree that doubles at every level, a line longer than the output
// may be, and a large file without macros (which passes).
TEST(EffectPreprocessor, LimitsCountWhatTheyName) {
  Files files;
  for (int i = 1; i < 30; ++i) {
    const std::string next = "\"i" + std::to_string(i + 1) + ".fx\"";
    files.contents["i" + std::to_string(i) + ".fx"] = "#include " + next + "\n#include " + next + "\n";
  }
  files.contents["i30.fx"] = "float leaf;\n";
  const struct {
    std::string source;
    const char* message;  // null: accepted
  } cases[] = {
      {"#include \"i1.fx\"\n#include \"i1.fx\"\n", "#include files opened"},
      {"float a;\n" + std::string(17u << 20, 'a') + "\n", "preprocessed source is too large"},
      // A few long tokens repeated by macros: bounded in bytes, not in tokens.
      {"#define A " + std::string(1u << 20, 'a') + "\n#define B A A A A A A A A A A A A A A A A\n" +
           "#define C B B B B B B B B B B B B B B B B\nfloat C;\n",
       "macro expansion is too large"},
      {[] {
         std::string s;
         for (int i = 0; i < 90000; ++i) s += "static const float c" + std::to_string(i) + " = 1.0;\n";
         return s;
       }(),
       nullptr},
  };
  for (const auto& c : cases) {
    PreprocessedSource out;
    std::vector<Diagnostic> errors;
    const bool ok = Preprocess(c.source, "limits.fx", {}, files.Opener(), out, errors);
    EXPECT_EQ(ok, c.message == nullptr) << c.source.substr(0, 40);
    if (ok) continue;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

// Messages are shown as printable text of bounded length, whatever bytes or
// megabyte tokens the file put in them.
TEST(EffectPreprocessor, MessagesArePrintableAndBounded) {
  Diagnostic d{"e.fx", 3, 7, "unexpected '\xEF\xBB\xBF\x01'"};
  EXPECT_EQ(FormatDiagnostic(d), "e.fx(3,7): error: unexpected '\\xEF\\xBB\\xBF\\x01'");
  d.message = "expected a name after '" + std::string(4u << 20, 'a') + "'";
  const std::string shown = FormatDiagnostic(d);
  EXPECT_LT(shown.size(), 1100u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

}  // namespace
