// MSZIP-compressed X files: 32 KiB blocks, each a raw deflate stream that
// may use the previous block as its dictionary.
#include "xfile_mszip.h"

#include <zlib.h>

#include <cstring>

#include "xfile_lexer.h"

namespace prism::d3dx9 {
namespace {
// Rebuilds a compressed X file under a plain header by inflating its blocks in order, each with
// the output of the one before as history, and hands over the result only when every block has
// passed.
constexpr size_t kMszipBlock = 32768;
using xfile::ReadU16;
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
    // Two 16-bit sizes and the CK mark must fit, so one to five leftover bytes fail the file.
    if (size - pos < 6) return false;
    const size_t plain = ReadU16(data + pos);
    const size_t packed = ReadU16(data + pos + 2);
    pos += 4;
    // The packed size includes the CK mark: for 100, inflate gets 98 bytes and pos moves on by
    // 100.
    if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') return false;
    if (plain == 0 || plain > kMszipBlock) return false;
    z_stream z{};
    // Negative window bits select raw deflate, without zlib header or checksum.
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
    // A stream that stops before its end marker still passes if it gave exactly the declared size.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced != plain) return false;
    result.insert(result.end(), block.begin(), block.begin() + (long)produced);
    previous.assign(block.begin(), block.begin() + (long)produced);
    pos += packed;
  }
  out->swap(result);
  return true;
}

}  // namespace prism::d3dx9
