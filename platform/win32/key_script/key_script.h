// PRISM_KEYS: a script of key events by presented-frame number,
// "FRAME:down:KEY,FRAME:up:KEY,...", KEY a virtual-key name without "VK_".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace prism::win32 {

struct ScriptedKey {
  long frame;
  bool down;
  UINT vk;
};

// Parses the script into its events in frame order; entries that do not
// parse are reported on standard error (one line each) and skipped.
std::vector<ScriptedKey> ParseKeyScript(const std::string& script);
// The virtual-key code of a name without "VK_" ("LEFT", "F2", "A"); 0 if unknown.
UINT VirtualKeyFromName(const std::string& name);

}  // namespace prism::win32
