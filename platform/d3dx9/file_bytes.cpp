// Whole-file reads for the D3DX loaders. The file is opened without
// blocking and checked on the open descriptor, so a FIFO, a device or a
// folder put where a media file belongs is refused at once.
#include "file_bytes.h"

#include <d3dx9/core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "win32/path_names.h"
#include "win32/regular_file.h"

namespace prism::d3dx9 {

namespace {

template <class Bytes>
HRESULT ReadInto(const char* name, Bytes* bytes, HeadCheck startsWell, size_t maxBytes) {
  if (!name || !*name) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  win32::RegularFile file;
  switch (file.Open(name)) {
    case win32::RegularFile::kOpened: break;
    case win32::RegularFile::kMissing:
    case win32::RegularFile::kNoPath: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    default: return D3DXERR_INVALIDDATA;
  }
  if (file.Size() > kMaxReadBytes) return D3DXERR_INVALIDDATA;
  if (startsWell) {
    BYTE head[kHeadBytes];
    const size_t headSize = file.Size() < kHeadBytes ? (size_t)file.Size() : kHeadBytes;
    if (!file.ReadAll(head, headSize) || !startsWell(head, headSize)) return D3DXERR_INVALIDDATA;
  }
  Bytes data;
  try {
    data.resize(file.Size() < maxBytes ? (size_t)file.Size() : maxBytes);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!file.ReadAll(data.data(), data.size())) return D3DXERR_INVALIDDATA;
  bytes->swap(data);
  return S_OK;
}

}  // namespace

HRESULT ReadFileBytes(const char* name, std::vector<BYTE>* bytes, HeadCheck startsWell) {
  return ReadInto(name, bytes, startsWell, kMaxReadBytes);
}
HRESULT ReadFileBytes(const char* name, std::string* text, size_t maxBytes) {
  return ReadInto(name, text, nullptr, maxBytes);
}

HRESULT WriteFileBytes(const char* name, const void* bytes, size_t size) {
  if (!name || !*name) return D3DERR_INVALIDCALL;
  const std::string path = win32::HostPath(name);
  // Without blocking: a FIFO nobody reads fails at once instead of waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return D3DERR_INVALIDCALL;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0;
  const char* p = static_cast<const char*>(bytes);
  for (size_t left = size; ok && left > 0;) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) ok = false;
    else {
      p += n;
      left -= (size_t)n;
    }
  }
  ok = (::close(fd) == 0) && ok;
  return ok ? S_OK : D3DERR_INVALIDCALL;
}

}  // namespace prism::d3dx9
