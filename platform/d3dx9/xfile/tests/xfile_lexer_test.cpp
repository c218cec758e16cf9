// Text numbers of X files: every spelling exporters write reads as the full
// decimal conversion (strtod) reads it, to the last bit, whichever path the
// lexer takes; words that only start like numbers are names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "xfile_lexer.h"

namespace {

using prism::d3dx9::xfile::Lexer;
using prism::d3dx9::xfile::XFileToken;
using prism::d3dx9::xfile::TokenKind;

// Only the first token is read, and the result of Next is dropped, so the tests tell success from
// failure by the token's kind alone.
XFileToken First(const std::string& text) {
  Lexer lexer(reinterpret_cast<const BYTE*>(text.data()), text.size(), false, false);
  XFileToken t;
  lexer.Next(&t);
  return t;
}

TEST(XFileLexer, NumbersReadAsStrtodReadsThem) {
  std::vector<std::string> spellings = {
      "0",        "-0",          "0.000000",      "1.000000",       "-0.5",           "123456.789012",
      "2.00E-01", "1.5e3",       "-7.25e+2",      "1e22",           "1e23",           "4.9e-324",
      "+1",       "1.",          ".5",            "-.25",           "0.1234567890123456789", "123456789012345678",
      "0.0000000000000000001234", "3.4028235e38", "9007199254740993", "1E-22", "1e-23",
  };
  // The fixed seed lets a spelling that fails come back on the next run.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    // A power of two from 2^-40 to 2^39. The cast to int comes before the subtraction, since the
    // unsigned remainder would wrap instead of going below zero.
    const double magnitude = std::ldexp(1.0, (int)(random() % 80) - 40);
    // Steps of a millionth from 0 to 2, scaled and signed. The largest size is 2^40, about 1.1e12,
    // so even %f stays far below the 64 characters of the buffer.
    const double value = (double)(random() % 2000001) / 1000000.0 * magnitude * ((random() & 1) ? -1 : 1);
    const char* formats[] = {"%f", "%.3f", "%.15g", "%.17g", "%e", "%.2E", "%.9f"};
    std::snprintf(text, sizeof text, formats[random() % 7], value);
    spellings.push_back(text);
  }
  for (const std::string& s : spellings) {
    const XFileToken t = First(s + ";");
    ASSERT_EQ(t.kind, TokenKind::Number) << s;
    // Exact comparison, without a tolerance: a result one unit off in the last place fails.
    EXPECT_EQ(t.number, std::strtod(s.c_str(), nullptr)) << s;
  }
}

TEST(XFileLexer, WordsThatStartLikeNumbersAreNamesOrErrors) {
  // 1e400 is spelled like a number but lies past the largest double, about 1.8e308, so it is an
  // error and not a name.
  const struct {
    const char* text;
    TokenKind kind;
  } cases[] = {
      {"01_Box", TokenKind::Name}, {"3DSMesh", TokenKind::Name}, {"1.5.3", TokenKind::Name},
      {"-", TokenKind::Error},     {"1e400", TokenKind::Error},  {"+-1", TokenKind::Error},
      {"...", TokenKind::Punctuation},
  };
  for (const auto& c : cases) EXPECT_EQ(First(std::string(c.text) + " ").kind, c.kind) << c.text;
}

}  // namespace
