// Whole-file reads for the D3DX loaders. The file is opened without
// blocking and checked on the open descriptor, so a FIFO, a device or a
// folder put where a media file belongs is refused at once.
#include "file_bytes.h"

#include <d3dx9/core.h>

#include <new>

#include "win32/regular_file.h"

namespace prism::d3dx9 {

namespace {

template <class Bytes>
HRESULT ReadInto(const char* name, Bytes* bytes) {
  if (!name || !*name) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  win32::RegularFile file;
  switch (file.Open(name)) {
    case win32::RegularFile::kOpened: break;
    case win32::RegularFile::kMissing:
    case win32::RegularFile::kNoPath: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    default: return D3DXERR_INVALIDDATA;
  }
  if (file.Size() > kMaxReadBytes) return D3DXERR_INVALIDDATA;
  Bytes data;
  try {
    data.resize((size_t)file.Size());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!file.ReadAll(data.data(), data.size())) return D3DXERR_INVALIDDATA;
  bytes->swap(data);
  return S_OK;
}

}  // namespace

HRESULT ReadFileBytes(const char* name, std::vector<BYTE>* bytes) { return ReadInto(name, bytes); }
HRESULT ReadFileBytes(const char* name, std::string* text) { return ReadInto(name, text); }

}  // namespace prism::d3dx9
