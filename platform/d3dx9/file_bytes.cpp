// Whole-file reads for the D3DX loaders.
#include "file_bytes.h"

#include <d3dx9/core.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "win32/path_names.h"

namespace prism::d3dx9 {
namespace {

constexpr long long kMaxFileBytes = 1ll << 30;

}  // namespace

HRESULT ReadFileBytes(const char* name, std::vector<BYTE>* bytes) {
  if (!name || !*name) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const std::string path = win32::HostPath(name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return D3DXERR_INVALIDDATA;
  }
  if (!S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) return D3DXERR_INVALIDDATA;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return errno == ENOENT ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : D3DXERR_INVALIDDATA;
  std::vector<BYTE> data;
  try {
    data.resize((size_t)info.st_size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!data.empty() && std::fread(data.data(), 1, data.size(), file.get()) != data.size()) return D3DXERR_INVALIDDATA;
  bytes->swap(data);
  return S_OK;
}

}  // namespace prism::d3dx9
