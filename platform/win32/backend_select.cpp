// Chooses the window backend once, at first use, from PRISM_PLATFORM
// (desktop, the default, or headless).
#include <cstdlib>
#include <cstring>

#include "diagnostics/layer_messages.h"
#include "win32/backend.h"

namespace prism::win32 {

Backend& ActiveBackend() {
  static Backend* backend = [] {
    const char* choice = std::getenv("PRISM_PLATFORM");
    if (choice && std::strcmp(choice, "headless") == 0) return CreateHeadlessBackend();
    if (choice && *choice && std::strcmp(choice, "desktop") != 0) {
      diag::Report(diag::Message::UnknownPlatform, {choice});
      std::exit(2);
    }
    Backend* desktop = CreateDesktopBackend();
    if (!desktop) std::exit(1);  // the backend has said why, in one line
    return desktop;
  }();
  return *backend;
}

}  // namespace prism::win32
