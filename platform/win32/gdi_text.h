// Drawing a run of text into a device context's pixels: the shared step of
// ExtTextOutA and DrawTextA.
#pragma once

#include "gdi_font.h"
#include "gdi_objects.h"

namespace prism::gdi {

// Draws the run with its cell's top-left corner at (left, top) in the DC's text
// colour, anti-aliased over what is there; fills the cell with the background
// colour first when fillCell is set. Nothing is drawn outside clip (when given)
// or the target. advances (optional) places each character instead of the font.
void DrawRun(const Dc& dc, const Font& font, const char* text, int count, int left, int top, const RECT* clip,
             bool fillCell, const INT* advances);

}  // namespace prism::gdi
