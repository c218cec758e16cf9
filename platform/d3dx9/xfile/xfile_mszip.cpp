// MSZIP-compressed X files: the 16-byte header, the inflated size, then
// blocks of at most 32 KiB, each a raw deflate stream after "CK" that may
// use the block before it as its dictionary.
#include "xfile_mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "xfile_lexer.h"

namespace prism::d3dx9 {
namespace {
constexpr size_t kMszipBlock = 32768;
// Deflate cannot expand data more than about 1032 to 1: what a file of
// this size can really hold, whatever its header says.
constexpr size_t kDeflateRatio = 1032;
using xfile::ReadU16;
using xfile::ReadU32;
}  // namespace

bool DecompressXFile(const BYTE* data, size_t size, size_t maxBytes, std::vector<BYTE>* out) {
  if (size < 20) return false;
  const bool tzip = std::memcmp(data + 8, "tzip", 4) == 0;
  if (!tzip && std::memcmp(data + 8, "bzip", 4) != 0) return false;
  // The declared size, header included; the body may not pass it.
  const size_t declared = ReadU32(data + 16);
  if (declared > maxBytes) return false;
  const size_t limit = 16 + declared;
  std::vector<BYTE> result(data, data + 16);
  std::memcpy(result.data() + 8, tzip ? "txt " : "bin ", 4);
  result.reserve(std::min(limit, 16 + (size - 20) * kDeflateRatio));
  size_t pos = 20;
  size_t previous = 0;  // where the block before starts in `result`
  while (pos < size) {
    if (size - pos < 6) return false;
    const size_t plain = ReadU16(data + pos);
    const size_t packed = ReadU16(data + pos + 2);
    pos += 4;
    if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') return false;
    if (plain == 0 || plain > kMszipBlock || result.size() + plain > limit) return false;
    const size_t at = result.size();
    result.resize(at + plain);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    bool ok = true;
    if (at > 16) ok = inflateSetDictionary(&z, result.data() + previous, (uInt)(at - previous)) == Z_OK;
    z.next_in = const_cast<Bytef*>(data + pos + 2);
    z.avail_in = (uInt)(packed - 2);
    z.next_out = result.data() + at;
    z.avail_out = (uInt)plain;
    const int status = ok ? inflate(&z, Z_FINISH) : Z_DATA_ERROR;
    const size_t produced = plain - z.avail_out;
    inflateEnd(&z);
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced != plain) return false;
    previous = at;
    pos += packed;
  }
  out->swap(result);
  return true;
}

}  // namespace prism::d3dx9
