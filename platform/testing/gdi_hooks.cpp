// The GDI layer's test interface: what a font resolved to, what a window DC
// last showed, how many objects are alive.
#include "prism_testing/gdi_hooks.h"

#include "win32/gdi_font.h"
#include "win32/gdi_objects.h"

namespace prism::test {

std::string ResolvedFaceName(HFONT font) {
  gdi::Font* resolved = gdi::FindFont(font);
  return resolved ? resolved->fullName : std::string();
}

bool LastWindowImage(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  return gdi::LastWindowImage(hwnd, pixels, width, height);
}

int LiveObjectCount() { return gdi::LiveObjectCount(); }

}  // namespace prism::test
