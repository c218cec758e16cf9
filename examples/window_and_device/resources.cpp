// The program's resources, as its .rc file had them: the window's icon, a
// 16 x 16 orange triangle on a transparent ground, drawn into its table
// when the program starts.
#include <prism/resources.h>

#include "resource.h"

namespace {

uint32_t g_iconPixels[16 * 16];

const prism::res::IconTemplate* DrawIcon() {
  static const prism::res::IconTemplate icon = {16, 16, g_iconPixels};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int half = (y - 1) / 2;  // the triangle widens by a pixel every other row
      bool inside = y >= 1 && y <= 14 && x >= 7 - half && x <= 8 + half;
      g_iconPixels[y * 16 + x] = inside ? 0xffff8000u : 0x00000000u;
    }
  return &icon;
}

const prism::res::Registration kIcon(prism::res::Kind::Icon, IDI_MAIN_ICON, DrawIcon());

}  // namespace
