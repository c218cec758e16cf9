// Tokenises a text or binary X file, builds its data-object tree (numbers and
// children only) and checks the mesh templates' counts and indices.
#include "xfile_check.h"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace prism::d3dx9 {
namespace {

constexpr size_t kMszipBlock = 32768;
constexpr int kMaxDepth = 64;

DWORD ReadU32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }
WORD ReadU16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

enum class Tok { End, Error, Name, String, Number, Guid, OBrace, CBrace, Template, Other };

// A token points into the file: no copy of names, and numbers are either one
// text value or a binary list still in the file's bytes.
struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // names and strings
  double number = 0.0;    // a text number
  const BYTE* list = nullptr;  // a binary list: `count` items of `width` bytes
  DWORD count = 0;
  BYTE width = 0;
  bool integers = false;

  void AppendNumbers(std::vector<double>* out) const {
    if (!list) {
      out->push_back(number);
      return;
    }
    const size_t base = out->size();
    out->resize(base + count);
    double* dst = out->data() + base;
    const BYTE* p = list;
    for (DWORD i = 0; i < count; ++i, p += width) {
      if (integers) {
        dst[i] = ReadU32(p);
      } else if (width == 8) {
        std::memcpy(&dst[i], p, 8);
      } else {
        float f;
        std::memcpy(&f, p, 4);
        dst[i] = f;
      }
    }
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
constexpr std::array<BYTE, 256> kClasses = MakeClasses();

bool IsDigit(BYTE c) { return (kClasses[c] & kDigit) != 0; }
bool IsAlpha(BYTE c) { return (kClasses[c] & kAlpha) != 0; }
bool Is(BYTE c, BYTE classes) { return (kClasses[c] & classes) != 0; }

class Lexer {
 public:
  Lexer(const BYTE* data, size_t size, bool binary, bool doubles)
      : m_p(data), m_end(data + size), m_binary(binary), m_doubles(doubles) {}

  Token Next() { return m_binary ? NextBinary() : NextText(); }

 private:
  bool Has(size_t n) const { return (size_t)(m_end - m_p) >= n; }

  Token NextBinary() {
    Token t;
    if (m_p == m_end) return t;
    if (!Has(2)) return Fail();
    const WORD id = ReadU16(m_p);
    m_p += 2;
    switch (id) {
      case 1:  // name
      case 2: {  // string
        if (!Has(4)) return Fail();
        const DWORD len = ReadU32(m_p);
        m_p += 4;
        if (!Has(len)) return Fail();
        t.kind = id == 1 ? Tok::Name : Tok::String;
        t.text = std::string_view(reinterpret_cast<const char*>(m_p), len);
        m_p += len;
        return t;
      }
      case 3:  // integer
        if (!Has(4)) return Fail();
        t.kind = Tok::Number;
        t.number = ReadU32(m_p);
        m_p += 4;
        return t;
      case 5:  // GUID
        if (!Has(16)) return Fail();
        m_p += 16;
        t.kind = Tok::Guid;
        return t;
      case 6:
      case 7: {  // integer or float list
        if (!Has(4)) return Fail();
        const DWORD count = ReadU32(m_p);
        m_p += 4;
        const size_t width = id == 6 ? 4 : (m_doubles ? 8 : 4);
        if ((size_t)(m_end - m_p) / width < count) return Fail();
        t.kind = Tok::Number;
        t.list = m_p;
        t.count = count;
        t.width = (BYTE)width;
        t.integers = id == 6;
        m_p += (size_t)count * width;
        return t;
      }
      case 10: t.kind = Tok::OBrace; return t;
      case 11: t.kind = Tok::CBrace; return t;
      case 31: t.kind = Tok::Template; return t;
      default:
        if ((id >= 12 && id <= 20) || (id >= 40 && id <= 53)) {
          t.kind = Tok::Other;
          return t;
        }
        return Fail();
    }
  }

  Token NextText() {
    Token t;
    for (;;) {
      while (m_p < m_end && Is(*m_p, kSeparator)) ++m_p;
      if (m_p < m_end && (*m_p == '#' || (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '/'))) {
        while (m_p < m_end && *m_p != '\n') ++m_p;
        continue;
      }
      break;
    }
    if (m_p == m_end) return t;
    const BYTE c = *m_p;
    if (c == '{') { ++m_p; t.kind = Tok::OBrace; return t; }
    if (c == '}') { ++m_p; t.kind = Tok::CBrace; return t; }
    if (c == '<') {
      while (m_p < m_end && *m_p != '>') ++m_p;
      if (m_p == m_end) return Fail();
      ++m_p;
      t.kind = Tok::Guid;
      return t;
    }
    if (c == '"') {
      ++m_p;
      const BYTE* start = m_p;
      while (m_p < m_end && *m_p != '"') ++m_p;
      if (m_p == m_end) return Fail();
      t.kind = Tok::String;
      t.text = std::string_view(reinterpret_cast<const char*>(start), m_p - start);
      ++m_p;
      return t;
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
      const BYTE* start = m_p;
      while (m_p < m_end && Is(*m_p, kNumberChar)) ++m_p;
      const char* first = reinterpret_cast<const char*>(start);
      const char* last = reinterpret_cast<const char*>(m_p);
      double value = 0.0;
      if (SimpleDecimal(first, last, &value)) {
        t.kind = Tok::Number;
        t.number = value;
        return t;
      }
      auto [stop, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && stop == last) {
        // The whole token is a plain decimal number (from_chars and strtod agree).
        if (!std::isfinite(value)) return Fail();
        t.kind = Tok::Number;
        t.number = value;
        return t;
      }
      return Unusual(first, last, c, t);
    }
    if (IsAlpha(c) || c == '_') {
      const BYTE* start = m_p;
      while (m_p < m_end && Is(*m_p, kNameChar)) ++m_p;
      t.text = std::string_view(reinterpret_cast<const char*>(start), m_p - start);
      t.kind = t.text == "template" ? Tok::Template : Tok::Name;
      return t;
    }
    if (c == '[' || c == ']' || c == '(' || c == ')') {
      ++m_p;
      t.kind = Tok::Other;
      return t;
    }
    return Fail();
  }

  // "[-]digits[.digits]" with at most 15 significant digits: the digits as an
  // integer divided by a power of ten, both exact in a double, so the one
  // division rounds exactly as strtod does.
  static bool SimpleDecimal(const char* p, const char* last, double* out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int significant = 0, fraction = 0;
    bool point = false, seen = false;
    for (; p < last; ++p) {
      const BYTE c = (BYTE)*p;
      if (IsDigit(c)) {
        seen = true;
        if (digits != 0 || c != '0') ++significant;
        if (significant > 15) return false;
        digits = digits * 10 + (c - '0');
        fraction += point;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        return false;
      }
    }
    if (!seen) return false;
    if (fraction > 15) return false;
    const double value = fraction ? (double)digits / kPowers[fraction] : (double)digits;
    *out = negative ? -value : value;
    return true;
  }

  // A token that from_chars does not take whole ("+1", "0x10", "1e400",
  // "01_Box"): strtod decides, as for every token before.
  Token Unusual(const char* first, const char* last, BYTE c, Token t) {
    const std::string text(first, last);
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() && (IsAlpha(c) || IsDigit(c))) {
      // A name that starts with a digit ("01_Box").
      t.kind = Tok::Name;
      t.text = std::string_view(first, last - first);
      return t;
    }
    if (stop == text.c_str() || !std::isfinite(value)) return Fail();
    t.kind = Tok::Number;
    t.number = value;
    return t;
  }

  Token Fail() {
    Token t;
    t.kind = Tok::Error;
    m_p = m_end;
    return t;
  }

  const BYTE* m_p;
  const BYTE* m_end;
  bool m_binary;
  bool m_doubles;
};

struct Object {
  std::string type;
  std::vector<double> numbers;
  std::vector<std::unique_ptr<Object>> children;
  size_t references = 0;  // "{ Name }" children
};

class Parser {
 public:
  explicit Parser(Lexer& lexer) : m_lexer(lexer) { Advance(); }

  bool File(std::vector<std::unique_ptr<Object>>* roots) {
    for (;;) {
      if (m_token.kind == Tok::End) return true;
      if (m_token.kind == Tok::Template) {
        if (!SkipTemplate()) return false;
        continue;
      }
      if (m_token.kind != Tok::Name) return false;
      auto object = std::make_unique<Object>();
      if (!DataObject(object.get(), 0)) return false;
      roots->push_back(std::move(object));
    }
  }

 private:
  void Advance() { m_token = m_lexer.Next(); }

  bool SkipTemplate() {
    Advance();  // 'template'
    // Every template has a name; the importer leaks what it built of one without.
    if (m_token.kind != Tok::Name) return false;
    int depth = 0;
    do {
      if (m_token.kind == Tok::End || m_token.kind == Tok::Error) return false;
      if (m_token.kind == Tok::OBrace) ++depth;
      if (m_token.kind == Tok::CBrace) --depth;
      Advance();
    } while (depth > 0);
    return true;
  }

  // At the template name: Name [Name] [GUID] '{' members '}'.
  bool DataObject(Object* object, int depth) {
    if (depth > kMaxDepth) return false;
    object->type = m_token.text;
    Advance();
    if (m_token.kind == Tok::Name) Advance();  // the object's own name
    if (m_token.kind != Tok::OBrace) return false;
    Advance();
    if (m_token.kind == Tok::Guid) Advance();
    for (;;) {
      switch (m_token.kind) {
        case Tok::CBrace: Advance(); return true;
        case Tok::Number:
          m_token.AppendNumbers(&object->numbers);
          Advance();
          break;
        case Tok::String:
        case Tok::Guid:
        case Tok::Other: Advance(); break;
        case Tok::OBrace:  // a reference: '{' [Name] [GUID] '}'
          Advance();
          if (m_token.kind == Tok::Name) Advance();
          if (m_token.kind == Tok::Guid) Advance();
          if (m_token.kind != Tok::CBrace) return false;
          Advance();
          ++object->references;
          break;
        case Tok::Name: {
          auto child = std::make_unique<Object>();
          if (!DataObject(child.get(), depth + 1)) return false;
          object->children.push_back(std::move(child));
          break;
        }
        default: return false;
      }
    }
  }

  Lexer& m_lexer;
  Token m_token;
};

// A count read from the numbers at position i: a non-negative integer.
bool CountAt(const std::vector<double>& n, size_t i, size_t* out) {
  if (i >= n.size()) return false;
  const double v = n[i];
  if (!(v >= 0.0) || v > 4294967295.0 || v != std::floor(v)) return false;
  *out = (size_t)v;
  return true;
}

// nItems; items of `width` numbers; nFaces; faces (count, count indices).
// Face corner counts go to `corners`.
bool CheckIndexedList(const std::vector<double>& n, size_t width, size_t* items, std::vector<size_t>* corners) {
  size_t count, faces;
  if (!CountAt(n, 0, &count)) return false;
  if ((n.size() - 1) / width < count) return false;
  size_t i = 1 + count * width;
  if (!CountAt(n, i++, &faces)) return false;
  corners->clear();
  for (size_t f = 0; f < faces; ++f) {
    size_t c;
    if (!CountAt(n, i++, &c) || c < 3 || c > n.size() - i) return false;
    for (size_t k = 0; k < c; ++k) {
      size_t index;
      if (!CountAt(n, i++, &index) || index >= count) return false;
    }
    corners->push_back(c);
  }
  // Nothing after the faces: the importer reads stray numbers there as the
  // start of some other object and can ask for gigabytes.
  if (i != n.size()) return false;
  *items = count;
  return true;
}

bool CheckMesh(const Object& mesh) {
  size_t vertices;
  std::vector<size_t> corners;
  if (!CheckIndexedList(mesh.numbers, 3, &vertices, &corners)) return false;
  for (const auto& child : mesh.children) {
    const Object& c = *child;
    const std::vector<double>& n = c.numbers;
    if (c.type == "MeshNormals") {
      size_t normals;
      std::vector<size_t> normalCorners;
      if (!CheckIndexedList(n, 3, &normals, &normalCorners) || normalCorners != corners) return false;
    } else if (c.type == "MeshTextureCoords") {
      size_t count;
      if (!CountAt(n, 0, &count) || count < vertices || (n.size() - 1) / 2 < count) return false;
    } else if (c.type == "MeshVertexColors") {
      size_t count;
      if (!CountAt(n, 0, &count) || (n.size() - 1) / 5 < count) return false;
      for (size_t i = 0; i < count; ++i) {
        size_t index;
        if (!CountAt(n, 1 + i * 5, &index) || index >= vertices) return false;
      }
    } else if (c.type == "MeshMaterialList") {
      size_t materials, indices;
      // Exactly the counts and the indices: a stray number before a material
      // makes the importer lose it and then index past its materials.
      if (!CountAt(n, 0, &materials) || !CountAt(n, 1, &indices) || n.size() - 2 != indices) return false;
      if (indices != corners.size() && indices != 1) return false;
      size_t given = c.references;
      for (const auto& m : c.children) given += m->type == "Material";
      if (given < materials) return false;
      for (size_t i = 0; i < indices; ++i) {
        size_t m;
        if (!CountAt(n, 2 + i, &m) || m >= materials) return false;
      }
      for (const auto& m : c.children)
        if (m->type == "Material" && m->numbers.size() < 11) return false;
    } else if (c.type == "SkinWeights") {
      size_t count;
      if (!CountAt(n, 0, &count) || (n.size() - 1) / 2 < count) return false;
      for (size_t i = 0; i < count; ++i) {
        size_t index;
        if (!CountAt(n, 1 + i, &index) || index >= vertices) return false;
      }
    }
  }
  return true;
}

bool CheckObject(const Object& object) {
  if (object.type == "Mesh" && !CheckMesh(object)) return false;
  if (object.type == "FrameTransformMatrix" && object.numbers.size() < 16) return false;
  if (object.type == "Material" && object.numbers.size() < 11) return false;
  for (const auto& child : object.children)
    if (!CheckObject(*child)) return false;
  return true;
}

}  // namespace

bool DecompressXFile(const BYTE* data, size_t size, std::vector<BYTE>* out) {
  if (size < 16) return false;
  const bool tzip = std::memcmp(data + 8, "tzip", 4) == 0;
  const bool bzip = std::memcmp(data + 8, "bzip", 4) == 0;
  if (!tzip && !bzip) {
    out->assign(data, data + size);
    return true;
  }
  std::vector<BYTE> result(data, data + 16);
  std::memcpy(result.data() + 8, tzip ? "txt " : "bin ", 4);
  size_t pos = 16 + 4;  // header, then the decompressed size (not trusted)
  std::vector<BYTE> previous;
  std::vector<BYTE> block(kMszipBlock);
  while (pos < size) {
    if (size - pos < 6) return false;
    const size_t plain = ReadU16(data + pos);
    const size_t packed = ReadU16(data + pos + 2);
    pos += 4;
    if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') return false;
    if (plain == 0 || plain > kMszipBlock) return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    bool ok = true;
    if (!previous.empty())
      ok = inflateSetDictionary(&z, previous.data(), (uInt)previous.size()) == Z_OK;
    z.next_in = const_cast<Bytef*>(data + pos + 2);
    z.avail_in = (uInt)(packed - 2);
    z.next_out = block.data();
    z.avail_out = (uInt)block.size();
    const int status = ok ? inflate(&z, Z_FINISH) : Z_DATA_ERROR;
    const size_t produced = block.size() - z.avail_out;
    inflateEnd(&z);
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced != plain) return false;
    result.insert(result.end(), block.begin(), block.begin() + (long)produced);
    previous.assign(block.begin(), block.begin() + (long)produced);
    pos += packed;
  }
  out->swap(result);
  return true;
}

bool CheckXFile(const BYTE* data, size_t size) {
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) return false;
  const bool binary = std::memcmp(data + 8, "bin ", 4) == 0;
  const bool text = std::memcmp(data + 8, "txt ", 4) == 0;
  if (!binary && !text) return false;
  const bool doubles = std::memcmp(data + 12, "0064", 4) == 0;
  if (!doubles && std::memcmp(data + 12, "0032", 4) != 0) return false;
  Lexer lexer(data + 16, size - 16, binary, doubles);
  Parser parser(lexer);
  std::vector<std::unique_ptr<Object>> roots;
  if (!parser.File(&roots)) return false;
  for (const auto& root : roots)
    if (!CheckObject(*root)) return false;
  return true;
}

}  // namespace prism::d3dx9
