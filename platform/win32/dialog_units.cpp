// Dialog units: the base units of a dialog font measured as the system does
// (average width of the 52 letters, rounded; the font's height), at 96 DPI.
#include <windows.h>

#include "win32/dialog_system.h"

namespace prism::win32 {

SIZE DialogBaseUnits(const char* fontName, int pointSize) {
  SIZE units{6, 13};  // the classic values of an 8-point dialog font
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HFONT font = CreateFontA(-MulDiv(pointSize, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           fontName ? fontName : "MS Shell Dlg");
  if (font) {
    HGDIOBJ previous = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICA metrics{};
    if (GetTextExtentPoint32A(dc, kLetters, 52, &extent) && GetTextMetricsA(dc, &metrics) && extent.cx > 0 &&
        metrics.tmHeight > 0) {
      units.cx = (extent.cx / 26 + 1) / 2;
      units.cy = metrics.tmHeight;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return units;
}

RECT DialogUnitsToPixels(SIZE base, int x, int y, int cx, int cy) {
  int left = MulDiv(x, base.cx, 4), top = MulDiv(y, base.cy, 8);
  return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

}  // namespace prism::win32
