// Test hooks of the GDI layer: what a font resolved to and what a window DC last showed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace prism::test {

// Full name of the installed face a font is drawn with ("Liberation Sans Bold");
// empty for a handle that is not a font.
std::string ResolvedFaceName(HFONT font);

// The image the last ReleaseDC of a window DC of hwnd showed (BGRA, top row
// first, width * height pixels); false when none was shown.
bool LastWindowImage(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);

// GDI objects (DCs, bitmaps, fonts, brushes) alive now, stock objects not counted.
int LiveObjectCount();

}  // namespace prism::test
