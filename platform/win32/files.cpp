// Paths and files: GetFullPathNameA with both separators, CreateFileA as an
// open-for-reading test (the system writes no files), ReadFile, CloseHandle.
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "win32/path_names.h"
#include "win32/regular_file.h"

namespace prism::win32 {

// A null name gives an empty path, the rest keeps its length: "maps\a.dat" becomes "maps/a.dat".
std::string HostPath(const char* name) {
  std::string path(name ? name : "");
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace prism::win32

namespace {

using prism::win32::IsPathSeparator;

// Open files by handle value. Handle values are never reused while open and
// never collide with INVALID_HANDLE_VALUE or null.
std::map<uintptr_t, int>& OpenFiles() {
  // Each entry owns its descriptor: CreateFileA adds it, CloseHandle closes it and takes it out.
  static std::map<uintptr_t, int> files;
  return files;
}
// Only ever moves up, by 4 for each opened file (0x5100, 0x5104, ...), so a stale handle does not
// come to name a newer file.
uintptr_t g_nextFileHandle = 0x5100;

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  // ERANGE means the path did not fit, so the buffer doubles (4096, 8192, ...) and the call is
  // repeated; after other errors the root stands in for the directory.
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

// Works on the text alone: the path need not exist and links are not resolved. Returns 0 on bad
// arguments, the length without terminator on success, or the size needed when the buffer is too
// small.
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  // Cleared first, so it stays null on failure, on a short buffer and for a path that ends in a
  // separator.
  if (lpFilePart) *lpFilePart = nullptr;
  if (!lpFileName || !*lpFileName || (nBufferLength > 0 && !lpBuffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = prism::win32::HostPath(lpFileName);
  std::string joined = name[0] == '/' ? name : CurrentDirectory() + "/" + name;

  // Collapse "." and ".." and repeated separators; a trailing separator stays.
  bool trailing = IsPathSeparator(name.back());
  // The components kept so far: "/home/a/../b//c" ends as home, b, c.
  std::vector<std::string> parts;
  size_t pos = 0;
  // The bound is inclusive so that an empty tail after a final slash is still visited and dropped;
  // pos then passes the size and the loop ends.
  while (pos <= joined.size()) {
    size_t next = joined.find('/', pos);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(pos, next - pos);
    if (part == "..") {
      // At the root there is nothing to go up from, so "/../x" gives "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string full;
  for (const std::string& p : parts) full += "/" + p;
  // One test for both cases, so the root comes out as "/" and not "//".
  if (full.empty() || trailing) full += "/";

  DWORD length = static_cast<DWORD>(full.size());
  // "/home/ab" has 8 characters: a buffer of 8 gets the answer 9 and is left untouched.
  if (length + 1 > nBufferLength) return length + 1;  // the size needed, terminator included
  std::memcpy(lpBuffer, full.c_str(), length + 1);
  if (lpFilePart && full.back() != '/') *lpFilePart = lpBuffer + full.rfind('/') + 1;
  return length;
}

// Same return convention as GetFullPathNameA; a null buffer asks for the size.
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string dir = CurrentDirectory();
  DWORD length = static_cast<DWORD>(dir.size());
  if (!lpBuffer || length + 1 > nBufferLength) return length + 1;
  std::memcpy(lpBuffer, dir.c_str(), length + 1);
  return length;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  struct stat st;
  // Whatever made stat fail, the caller sees "file not found".
  if (!lpFileName || stat(prism::win32::HostPath(lpFileName).c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  // Tested before write access, so a folder never reports as read-only.
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return access(prism::win32::HostPath(lpFileName).c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL
                                                                       : FILE_ATTRIBUTE_READONLY;
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Read-only layer: only opening an existing file for reading is offered.
  if ((dwDesiredAccess & GENERIC_WRITE) || dwCreationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Only a regular file opens: a folder, a FIFO or a device is no file to
  // read, and opening one must not wait.
  prism::win32::RegularFile file;
  // The last error tells a missing file from a bad path; every other refusal counts as access
  // denied.
  switch (file.Open(lpFileName)) {
    case prism::win32::RegularFile::kOpened: break;
    case prism::win32::RegularFile::kMissing: SetLastError(ERROR_FILE_NOT_FOUND); return INVALID_HANDLE_VALUE;
    case prism::win32::RegularFile::kNoPath: SetLastError(ERROR_PATH_NOT_FOUND); return INVALID_HANDLE_VALUE;
    default: SetLastError(ERROR_ACCESS_DENIED); return INVALID_HANDLE_VALUE;
  }
  // From here the descriptor belongs to the handle table and lives until CloseHandle.
  const int fd = file.Release();
  uintptr_t handle = g_nextFileHandle;
  g_nextFileHandle += 4;
  OpenFiles()[handle] = fd;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(handle);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPVOID /*lpOverlapped*/) {
  // Zeroed before any check, so a failed call reports no bytes even if some had already reached
  // the buffer.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto it = OpenFiles().find(reinterpret_cast<uintptr_t>(hFile));
  // A null buffer is accepted only for a read of zero bytes.
  if (it == OpenFiles().end() || (!lpBuffer && nNumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  // read may deliver less than asked, so it is repeated until the request is filled or the file
  // ends.
  while (total < nNumberOfBytesToRead) {
    ssize_t n = read(it->second, static_cast<char*>(lpBuffer) + total, nNumberOfBytesToRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // End of file is a success with a short count: asking for 100 bytes with 30 left returns TRUE
    // and 30.
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto it = OpenFiles().find(reinterpret_cast<uintptr_t>(hFile));
  struct stat st;
  if (it == OpenFiles().end() || fstat(it->second, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // Split in two halves: 0x100000005 bytes give 1 in the high part and 5 as the result.
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

// Knows only handles from CreateFileA; closing one a second time fails with ERROR_INVALID_HANDLE.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  auto it = OpenFiles().find(reinterpret_cast<uintptr_t>(hObject));
  if (it == OpenFiles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  close(it->second);
  OpenFiles().erase(it);
  return TRUE;
}
