// Test-side MSZIP writer for X files: turns a plain text or binary X file
// into its compressed form ("tzip"/"bzip"), block by block as the format
// has it, each block deflated with the block before it as its dictionary.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace prism_test {

inline void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One MSZIP block: its plain size, its packed size with the "CK" mark, the mark, the deflate stream.
inline std::string MszipBlock(const std::string& plain, const std::string& dictionary) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  if (!dictionary.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  std::string packed(deflateBound(&z, plain.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&z, Z_FINISH);
  packed.resize(packed.size() - z.avail_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  std::string block;
  AppendLittleEndian(block, static_cast<uint32_t>(plain.size()), 2);
  AppendLittleEndian(block, static_cast<uint32_t>(packed.size() + 2), 2);
  return block + "CK" + packed;
}

// `file` is a whole plain X file ("xof 0303txt 0032" or "... bin ..." header).
// `declaredSize` replaces the inflated size the header states (the true
// one, header included, when 0).
inline std::string CompressXFile(const std::string& file, uint32_t declaredSize = 0) {
  if (file.size() < 16) throw std::invalid_argument("not an X file");
  std::string out = file.substr(0, 16);
  const bool binary = file.compare(8, 4, "bin ") == 0;
  out.replace(8, 4, binary ? "bzip" : "tzip");
  AppendLittleEndian(out, declaredSize ? declaredSize : static_cast<uint32_t>(file.size()), 4);
  std::string previous;
  for (size_t at = 16; at < file.size(); at += 32768) {
    const std::string plain = file.substr(at, 32768);
    out += MszipBlock(plain, previous);
    previous = plain;
  }
  return out;
}

}  // namespace prism_test
