// Placeholder until the desktop backend lands.
#include <cstdio>

#include "win32/backend.h"

namespace prism::win32 {
Backend* CreateDesktopBackend() {
  std::fprintf(stderr, "prism: the desktop backend is not available yet; set PRISM_PLATFORM=headless\n");
  return nullptr;
}
}  // namespace prism::win32
