// Frame-numbered automation of the layer: PRISM_FRAMES=N posts WM_CLOSE to the
// application window after N presented frames; PRISM_KEYS plays key events.
#include "win32/frame_script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diagnostics/layer_messages.h"
#include "key_script.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

struct ScriptState {
  bool loaded = false;
  long frames = 0;      // presented so far
  long closeAfter = 0;  // 0: never
  bool closePosted = false;
  std::vector<ScriptedKey> keys;
  size_t nextKey = 0;
};
ScriptState g_script;
// Frame numbers are counted in a long; an int's range is what a run can reach.
constexpr long kMaxFrameCount = 2147483647;

void Load() {
  if (g_script.loaded) return;
  g_script.loaded = true;
  if (const char* frames = std::getenv("PRISM_FRAMES"); frames && *frames) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(frames, &end, 10);
    if (*end || n <= 0 || n > kMaxFrameCount || errno == ERANGE)
      diag::Report(diag::Message::BadFrameCount, {frames, std::to_string(kMaxFrameCount)});
    else
      g_script.closeAfter = n;
  }
  if (const char* keys = std::getenv("PRISM_KEYS"); keys && *keys) g_script.keys = ParseKeyScript(keys);
}

}  // namespace

void OnFramePresented(HWND hwnd) {
  Load();
  ++g_script.frames;
  while (g_script.nextKey < g_script.keys.size() && g_script.keys[g_script.nextKey].frame <= g_script.frames) {
    const ScriptedKey& k = g_script.keys[g_script.nextKey++];
    KeyEvent(k.vk, k.down);
  }
  if (g_script.closeAfter && !g_script.closePosted && g_script.frames >= g_script.closeAfter) {
    HWND app = TopLevelOf(hwnd);
    if (app) {
      g_script.closePosted = true;
      PostMessageA(app, WM_CLOSE, 0, 0);
    }
  }
}

long PresentedFrames() { return g_script.frames; }

void ResetFrameScript() { g_script = ScriptState{}; }

}  // namespace prism::win32
