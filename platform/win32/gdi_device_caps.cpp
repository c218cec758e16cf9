// GetDeviceCaps: a 96-DPI, 32-bit raster display.
#include "gdi_objects.h"

using namespace prism::gdi;

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;  // more than 8 bits per pixel
    case HORZRES:
    case VERTRES: {
      // The size of what the DC draws into (the layer does not ask the monitor here).
      PixelTarget target;
      if (!TargetOf(*dc, &target)) return 0;
      return index == HORZRES ? target.width : target.height;
    }
    case HORZSIZE:
    case VERTSIZE: {
      PixelTarget target;
      if (!TargetOf(*dc, &target)) return 0;
      const int pixels = index == HORZSIZE ? target.width : target.height;
      return pixels * 254 / 960;  // millimetres at 96 DPI
    }
    default: return 0;
  }
}
