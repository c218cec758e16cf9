// Chooses the window backend once, at first use, from PRISM_PLATFORM: a name
// of the table below (desktop, the default, or headless).
#include <cstdlib>
#include <cstring>

#include "diagnostics/layer_messages.h"
#include "win32/backend.h"
#include "win32/close_signals.h"

namespace prism::win32 {
namespace {

struct BackendChoice {
  const char* name;
  Backend* (*create)();  // null after saying why in one line
};

constexpr BackendChoice kBackends[] = {
    {"desktop", CreateDesktopBackend},
    {"headless", CreateHeadlessBackend},
};

}  // namespace

Backend& ActiveBackend() {
  static Backend* backend = [] {
    const char* choice = std::getenv("PRISM_PLATFORM");
    if (!choice || !*choice) choice = kBackends[0].name;
    for (const BackendChoice& entry : kBackends) {
      if (std::strcmp(choice, entry.name) != 0) continue;
      Backend* created = entry.create();
      if (!created) std::exit(1);  // the backend has said why, in one line
      InstallCloseSignals();
      return created;
    }
    diag::Report(diag::Message::UnknownPlatform, {choice});
    std::exit(2);
  }();
  return *backend;
}

}  // namespace prism::win32
