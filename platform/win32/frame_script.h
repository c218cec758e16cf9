// PRISM_FRAMES and PRISM_KEYS: what the layer does by presented-frame number.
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

// Parses "FRAME:down:KEY,FRAME:up:KEY,..."; entries that do not parse are
// reported on standard error (one line each) and skipped.
std::vector<ScriptedKey> ParseKeyScript(const std::string& script);
// The virtual-key code of a name without "VK_" ("LEFT", "F2", "A"); 0 if unknown.
UINT VirtualKeyFromName(const std::string& name);

// Called for every presented frame of a window.
void OnFramePresented(HWND hwnd);
long PresentedFrames();  // since the start or the last reset
void ResetFrameScript();  // tests: count from 0 again and re-read the environment

}  // namespace prism::win32
