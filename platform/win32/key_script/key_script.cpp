// PRISM_KEYS: the script of key events by presented-frame number, read into
// the events it names, in the order they are played.
#include "key_script.h"

#include <cstdlib>
#include <utility>

#include "layer_messages.h"

namespace prism::win32 {

// Turns script text into a list of key events. ParseKeyScript cuts the text at commas and each
// entry at its first two colons, then asks VirtualKeyFromName for the key's code, where 0 means
// unknown and rejects the entry. A rejected entry is reported and dropped while the rest still
// parse. Sorting by frame waits until every entry has been read.
UINT VirtualKeyFromName(const std::string& name) {
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return static_cast<UINT>(name[0]);
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    // Printing the number back refuses what atoi lets through: "F05" reads as 5 but prints "5",
    // not "05". F12 gives VK_F1 + 11.
    if (n >= 1 && n <= 24 && std::to_string(n) == name.substr(1)) return VK_F1 + n - 1;
  }
  static const struct {
    const char* name;
    UINT vk;
  } kNames[] = {
      {"LEFT", VK_LEFT},       {"RIGHT", VK_RIGHT},       {"UP", VK_UP},           {"DOWN", VK_DOWN},
      {"SHIFT", VK_SHIFT},     {"CONTROL", VK_CONTROL},   {"MENU", VK_MENU},       {"RETURN", VK_RETURN},
      {"ESCAPE", VK_ESCAPE},   {"SPACE", VK_SPACE},       {"TAB", VK_TAB},         {"BACK", VK_BACK},
      {"PRIOR", VK_PRIOR},     {"NEXT", VK_NEXT},         {"HOME", VK_HOME},       {"END", VK_END},
      {"INSERT", VK_INSERT},   {"DELETE", VK_DELETE},     {"LSHIFT", VK_LSHIFT},   {"RSHIFT", VK_RSHIFT},
      {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU},   {"RMENU", VK_RMENU},
      {"PAUSE", VK_PAUSE},     {"CAPITAL", VK_CAPITAL},
  };
  for (const auto& entry : kNames)
    if (name == entry.name) return entry.vk;
  return 0;
}

std::vector<ScriptedKey> ParseKeyScript(const std::string& script) {
  std::vector<ScriptedKey> out;
  size_t pos = 0;
  // The last entry sets pos to size + 1, which ends the loop; an empty script yields one empty
  // entry, skipped below.
  while (pos <= script.size()) {
    size_t comma = script.find(',', pos);
    if (comma == std::string::npos) comma = script.size();
    std::string entry = script.substr(pos, comma - pos);
    pos = comma + 1;
    if (entry.empty()) continue;
    size_t c1 = entry.find(':'), c2 = c1 == std::string::npos ? c1 : entry.find(':', c1 + 1);
    bool ok = c2 != std::string::npos;
    long frame = 0;
    bool down = false;
    UINT vk = 0;
    if (ok) {
      std::string f = entry.substr(0, c1), action = entry.substr(c1 + 1, c2 - c1 - 1), key = entry.substr(c2 + 1);
      char* end = nullptr;
      frame = std::strtol(f.c_str(), &end, 10);
      // Text after the digits, as in "3x", leaves end short of the terminator. An empty field
      // would pass that test with frame 0, so it is checked separately.
      ok = !f.empty() && !*end && frame >= 0 && (action == "down" || action == "up");
      down = action == "down";
      vk = VirtualKeyFromName(key);
      ok = ok && vk != 0;
    }
    if (!ok) {
      diag::Report(diag::Message::BadKeyEntry, {entry});
      continue;
    }
    out.push_back(ScriptedKey{frame, down, vk});
  }
  // Played in frame order; entries of the same frame keep their written order.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j - 1].frame > out[j].frame; --j) std::swap(out[j - 1], out[j]);
  return out;
}

}  // namespace prism::win32
