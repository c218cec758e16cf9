// Debugger output, last-error value and module queries of the kernel subset.
#include <windows.h>

#include <cstdio>
#include <unistd.h>

namespace {
DWORD g_lastError = 0;
// The one module: the executable. Any non-null value serves as its instance handle.
const HMODULE kExecutableModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}  // namespace

// There is no debugger channel here; the text goes to standard error unchanged.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  std::fputs(lpOutputString, stderr);
  std::fflush(stderr);
}

DWORD WINAPI GetLastError(void) { return g_lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { g_lastError = dwErrCode; }

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (lpModuleName == nullptr) return kExecutableModule;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (!lpFilename || nSize == 0 || (hModule && hModule != kExecutableModule)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  path[n] = 0;
  DWORD len = static_cast<DWORD>(n);
  if (len >= nSize) {
    // Truncated and terminated, as published; the result is then the buffer size.
    std::memcpy(lpFilename, path, nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path, len + 1);
  return len;
}
