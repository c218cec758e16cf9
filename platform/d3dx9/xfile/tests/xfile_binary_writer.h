// Writes a binary X file ("xof 0303bin 0032"): names, strings, braces and
// numbers gathered into integer and float lists.
#pragma once

#include <windows.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace prism::test::xfile {

class BinaryWriter {
 public:
  explicit BinaryWriter(std::vector<BYTE>* out) : m_out(*out) {
    static const char kHeader[] = "xof 0303bin 0032";
    m_out.assign(kHeader, kHeader + 16);
  }

  void Name(std::string_view name) { Text(kName, name); }
  // A string and the semicolon that ends it, as the format writes it.
  void String(std::string_view text) {
    Text(kString, text);
    Word(kSemicolon);
  }
  void OpenBrace() { Close(), Word(kOpenBrace); }
  void CloseBrace() { Close(), Word(kCloseBrace); }

  void Int(DWORD v) { Append(kIntegerList, &v); }
  void Float(float v) { Append(kFloatList, &v); }

  // Ends the open number list (before the file is read).
  void Finish() { Close(); }

 private:
  enum : WORD { kName = 1, kString = 2, kIntegerList = 6, kFloatList = 7, kOpenBrace = 10, kCloseBrace = 11,
                kSemicolon = 20 };

  void Append(WORD list, const void* value) {
    if (m_list != list) {
      Close();
      Word(list);
      m_countAt = m_out.size();
      Dword(0);
      m_list = list;
    }
    ++m_count;
    const size_t at = m_out.size();
    m_out.resize(at + 4);
    std::memcpy(m_out.data() + at, value, 4);
  }

  void Close() {
    if (!m_list) return;
    std::memcpy(m_out.data() + m_countAt, &m_count, 4);
    m_list = 0;
    m_count = 0;
  }

  void Text(WORD token, std::string_view s) {
    Close();
    Word(token);
    Dword((DWORD)s.size());
    m_out.insert(m_out.end(), s.begin(), s.end());
  }
  void Word(WORD w) {
    m_out.push_back((BYTE)w);
    m_out.push_back((BYTE)(w >> 8));
  }
  void Dword(DWORD d) {
    const size_t at = m_out.size();
    m_out.resize(at + 4);
    std::memcpy(m_out.data() + at, &d, 4);
  }

  std::vector<BYTE>& m_out;
  WORD m_list = 0;
  DWORD m_count = 0;
  size_t m_countAt = 0;
};

}  // namespace prism::test::xfile
