// Opening a named file for reading as the layer's loaders and CreateFileA
// need it: only a regular file opens. The open never blocks (a FIFO opened
// for reading would wait for a writer, a device may wait forever) and the
// kind is checked on the open descriptor, so nothing can be swapped in
// between the check and the read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prism::win32 {

class RegularFile {
 public:
  // kMissing: no such file; kNoPath: a folder on the way is missing or is not one.
  enum Result { kOpened, kMissing, kNoPath, kNotRegular, kNoAccess };

  RegularFile() = default;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // `name` uses '\' or '/' separators.
  Result Open(const char* name);
  uint64_t Size() const { return m_size; }
  // Reads exactly `size` bytes from the start; false on a short read or an error.
  bool ReadAll(void* data, size_t size);
  // Hands the descriptor over; the caller closes it.
  int Release();

 private:
  int m_fd = -1;
  uint64_t m_size = 0;
};

}  // namespace prism::win32
