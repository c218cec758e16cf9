// Tokens of a text or binary X file body (after the 16-byte header). Tokens
// point into the file: names and strings are views, a text number is its
// value, a binary number list stays in the file's bytes.
#pragma once

#include <windows.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace prism::d3dx9::xfile {

inline DWORD ReadU32(const BYTE* p) {
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}
inline WORD ReadU16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

// Separators (',' and ';') are kept apart from the punctuation of template
// declarations ('[', ']', '...', type keywords), which only templates hold.
enum class TokenKind {
  End,
  Error,
  Name,
  String,
  Number,
  Guid,
  OpenBrace,
  CloseBrace,
  Template,
  Separator,
  Punctuation
};

struct XFileToken {
  TokenKind kind = TokenKind::End;
  std::string_view text;       // names and strings
  double number = 0.0;         // a text number or a binary integer
  const BYTE* list = nullptr;  // a binary list: `count` items of `width` bytes
  DWORD count = 0;
  BYTE width = 0;
  bool integers = false;

  // Item i of a binary list.
  double Item(DWORD i) const {
    const BYTE* p = list + (size_t)i * width;
    if (integers) return ReadU32(p);
    if (width == 8) {
      double d;
      std::memcpy(&d, p, 8);
      return d;
    }
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
};

// Character classes of the "C" locale, looked up once per character.
enum : BYTE { kSpace = 1, kDigit = 2, kAlpha = 4, kSeparator = 8, kNumberChar = 16, kNameChar = 32 };

constexpr std::array<BYTE, 256> MakeClasses() {
  std::array<BYTE, 256> c{};
  for (int i : {' ', '\t', '\n', '\v', '\f', '\r'}) c[i] = kSpace | kSeparator;
  c[','] = c[';'] = kSeparator;
  for (int i = '0'; i <= '9'; ++i) c[i] = kDigit | kNumberChar | kNameChar;
  for (int i = 'a'; i <= 'z'; ++i) c[i] = kAlpha | kNumberChar | kNameChar;
  for (int i = 'A'; i <= 'Z'; ++i) c[i] = kAlpha | kNumberChar | kNameChar;
  for (int i : {'_', '.', '-'}) c[i] = kNumberChar | kNameChar;
  c['+'] = kNumberChar;
  return c;
}
inline constexpr std::array<BYTE, 256> kClasses = MakeClasses();

inline bool IsDigit(BYTE c) { return (kClasses[c] & kDigit) != 0; }
inline bool IsAlpha(BYTE c) { return (kClasses[c] & kAlpha) != 0; }
inline bool Is(BYTE c, BYTE classes) { return (kClasses[c] & classes) != 0; }

class Lexer {
 public:
  Lexer(const BYTE* data, size_t size, bool binary, bool doubles)
      : m_p(data), m_end(data + size), m_binary(binary), m_doubles(doubles) {}

  // Reads the next token into `t` (written in place: the parser keeps one).
  void Next(XFileToken* t) {
    *t = XFileToken{};
    if (m_binary)
      NextBinary(*t);
    else
      NextText(*t);
  }
  // Bytes not read yet: a bound for what the rest of the file can hold.
  size_t Remaining() const { return (size_t)(m_end - m_p); }

 private:
  bool Has(size_t n) const { return (size_t)(m_end - m_p) >= n; }

  void NextBinary(XFileToken& t) {
    if (m_p == m_end) return;
    if (!Has(2)) return Fail(t);
    const WORD id = ReadU16(m_p);
    m_p += 2;
    switch (id) {
      case 1:    // name
      case 2: {  // string (its terminator follows as a separator token)
        if (!Has(4)) return Fail(t);
        const DWORD len = ReadU32(m_p);
        m_p += 4;
        if (!Has(len)) return Fail(t);
        t.kind = id == 1 ? TokenKind::Name : TokenKind::String;
        t.text = std::string_view(reinterpret_cast<const char*>(m_p), len);
        m_p += len;
        return;
      }
      case 3:  // integer
        if (!Has(4)) return Fail(t);
        t.kind = TokenKind::Number;
        t.number = ReadU32(m_p);
        m_p += 4;
        return;
      case 5:  // GUID
        if (!Has(16)) return Fail(t);
        m_p += 16;
        t.kind = TokenKind::Guid;
        return;
      case 6:
      case 7: {  // integer or float list
        if (!Has(4)) return Fail(t);
        const DWORD count = ReadU32(m_p);
        m_p += 4;
        const size_t width = id == 6 ? 4 : (m_doubles ? 8 : 4);
        if ((size_t)(m_end - m_p) / width < count) return Fail(t);
        t.kind = TokenKind::Number;
        t.list = m_p;
        t.count = count;
        t.width = (BYTE)width;
        t.integers = id == 6;
        m_p += (size_t)count * width;
        return;
      }
      case 10:
        t.kind = TokenKind::OpenBrace;
        return;
      case 11:
        t.kind = TokenKind::CloseBrace;
        return;
      case 19:  // comma
      case 20:  // semicolon
        t.kind = TokenKind::Separator;
        return;
      case 31:
        t.kind = TokenKind::Template;
        return;
      default:
        // Parentheses, brackets, angles, the dot and the type keywords.
        if ((id >= 12 && id <= 18) || (id >= 40 && id <= 53)) {
          t.kind = TokenKind::Punctuation;
          return;
        }
        return Fail(t);
    }
  }

  void NextText(XFileToken& t) {
    for (;;) {
      while (m_p < m_end && Is(*m_p, kSeparator)) ++m_p;
      if (m_p < m_end && (*m_p == '#' || (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '/'))) {
        while (m_p < m_end && *m_p != '\n') ++m_p;
        continue;
      }
      break;
    }
    if (m_p == m_end) return;
    const BYTE c = *m_p;
    if (c == '{') {
      ++m_p;
      t.kind = TokenKind::OpenBrace;
      return;
    }
    if (c == '}') {
      ++m_p;
      t.kind = TokenKind::CloseBrace;
      return;
    }
    if (c == '<') {
      while (m_p < m_end && *m_p != '>') ++m_p;
      if (m_p == m_end) return Fail(t);
      ++m_p;
      t.kind = TokenKind::Guid;
      return;
    }
    if (c == '"') {
      ++m_p;
      const BYTE* start = m_p;
      while (m_p < m_end && *m_p != '"') ++m_p;
      if (m_p == m_end) return Fail(t);
      t.kind = TokenKind::String;
      t.text = std::string_view(reinterpret_cast<const char*>(start), m_p - start);
      ++m_p;
      return;
    }
    if (c == '.' && Has(3) && m_p[1] == '.' && m_p[2] == '.') {  // an open template's "[...]"
      m_p += 3;
      t.kind = TokenKind::Punctuation;
      return;
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
      if (PlainNumber(&t)) return;
      const BYTE* start = m_p;
      while (m_p < m_end && Is(*m_p, kNumberChar)) ++m_p;
      return NumberOrName(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_p), t);
    }
    if (IsAlpha(c) || c == '_') {
      const BYTE* start = m_p;
      while (m_p < m_end && Is(*m_p, kNameChar)) ++m_p;
      t.text = std::string_view(reinterpret_cast<const char*>(start), m_p - start);
      t.kind = t.text == "template" ? TokenKind::Template : TokenKind::Name;
      return;
    }
    if (c == '[' || c == ']' || c == '(' || c == ')') {
      ++m_p;
      t.kind = TokenKind::Punctuation;
      return;
    }
    return Fail(t);
  }

  // The common case read in one scan: "[-]digits[.digits][e[+-]digits]"
  // with at most 15 significant digits and a power of ten within 10^22 once
  // the point is moved, ended by a separator, a brace or the end. The digits
  // as an integer and the power are both exact in a double, so the one
  // multiplication or division rounds exactly as a full decimal conversion.
  // Anything else leaves the position alone for the full reading.
  bool PlainNumber(XFileToken* t) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const BYTE* p = m_p;
    const bool negative = *p == '-';
    if (negative) ++p;
    const BYTE* first = p;
    uint64_t digits = 0;
    for (; p < m_end && IsDigit(*p); ++p) digits = digits * 10 + (*p - '0');
    const BYTE* point = p;
    int fraction = 0;
    if (p < m_end && *p == '.') {
      ++p;
      for (; p < m_end && IsDigit(*p); ++p) digits = digits * 10 + (*p - '0');
      fraction = (int)(p - point - 1);
    }
    const size_t count = (size_t)(point - first) + (size_t)fraction;
    if (count == 0) return false;
    if (count > 15) {
      // Leading zeros are not significant ("0.0000001234").
      size_t zeros = 0;
      for (const BYTE* q = first; q < p && (*q == '0' || *q == '.'); ++q) zeros += *q == '0';
      if (count - zeros > 15) return false;
    }
    int exponent = 0;
    if (p < m_end && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool down = p < m_end && *p == '-';
      if (p < m_end && (*p == '-' || *p == '+')) ++p;
      const BYTE* exponentStart = p;
      for (; p < m_end && IsDigit(*p) && exponent < 1000; ++p) exponent = exponent * 10 + (*p - '0');
      if (p == exponentStart) return false;
      if (down) exponent = -exponent;
    }
    if (p < m_end && Is(*p, kNumberChar | kNameChar)) return false;
    const int power = exponent - fraction;
    if (power < -22 || power > 22) return false;
    const double value = power < 0 ? (double)digits / kPowers[-power] : (double)digits * kPowers[power];
    t->kind = TokenKind::Number;
    t->number = negative ? -value : value;
    m_p = p;
    return true;
  }

  // A word that starts like a number: a decimal number ("-0.5", "1e-3",
  // "+2"), or a name that starts with a digit ("01_Box").
  void NumberOrName(const char* first, const char* last, XFileToken& t) {
    double value = 0.0;
    const char* from = *first == '+' ? first + 1 : first;
    auto [stop, ec] = std::from_chars(from, last, value, std::chars_format::general);
    const bool signTwice = from != first && from < last && *from == '-';
    if (ec == std::errc() && stop == last && !signTwice) {
      if (!std::isfinite(value)) return Fail(t);
      t.kind = TokenKind::Number;
      t.number = value;
      return;
    }
    if (ec == std::errc::result_out_of_range) return Fail(t);
    if (IsDigit((BYTE)*first) || IsAlpha((BYTE)*first)) {
      t.kind = TokenKind::Name;
      t.text = std::string_view(first, last - first);
      return;
    }
    return Fail(t);
  }

  void Fail(XFileToken& t) {
    t.kind = TokenKind::Error;
    m_p = m_end;
  }

  const BYTE* m_p;
  const BYTE* m_end;
  bool m_binary;
  bool m_doubles;
};

}  // namespace prism::d3dx9::xfile
