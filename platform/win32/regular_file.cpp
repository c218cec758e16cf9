// RegularFile: non-blocking open, the kind checked on the descriptor, then
// ordinary blocking reads.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "path_names.h"

namespace prism::win32 {

RegularFile::~RegularFile() {
  if (m_fd >= 0) close(m_fd);
}

RegularFile::Result RegularFile::Open(const char* name) {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  const std::string path = HostPath(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return kMissing;
    if (errno == ENOTDIR || errno == ENAMETOOLONG) return kNoPath;
    return kNoAccess;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kNotRegular;
  }
  // Reads of a regular file never wait; the flag only mattered for the open.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  m_fd = fd;
  m_size = (uint64_t)info.st_size;
  return kOpened;
}

bool RegularFile::ReadAll(void* data, size_t size) {
  if (m_fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(m_fd, static_cast<char*>(data) + done, size - done, (off_t)done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

int RegularFile::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

}  // namespace prism::win32
