// Text measuring and drawing: GetTextExtentPoint32A, ExtTextOutA, TextOutA.
#include "gdi_text.h"

#include <algorithm>

namespace prism::gdi {
namespace {

// Blends coverage into the target: dst + (colour - dst) * a, GDI's top byte 0.
void Blend(const PixelTarget& target, const Coverage& coverage, int left, int top, const RECT& clip,
           COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // Only the overlap of the coverage box and clip is visited. Rows are written without further
  // checks, so clip must lie within the target, which DrawRun ensures through its bounds.
  const int x0 = std::max<int>(left, clip.left), x1 = std::min<int>(left + coverage.width, clip.right);
  const int y0 = std::max<int>(top, clip.top), y1 = std::min<int>(top + coverage.height, clip.bottom);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* alpha = coverage.alpha.data() + static_cast<size_t>(y - top) * coverage.width;
    uint32_t* row = target.Row(y);
    for (int x = x0; x < x1; ++x) {
      const int a = alpha[x - left];
      if (a == 0) continue;
      const uint32_t d = row[x];
      // Division truncates toward zero, so 127 is added with the sign of the change to round both
      // ways to the nearest value. From 255 to 0 at a = 128: (-32640 - 127) / 255 = -128, giving
      // 127. At a = 255 the result is exactly src.
      auto mix = [a](int dst, int src) { return dst + ((src - dst) * a + (src > dst ? 127 : -127)) / 255; };
      row[x] = (static_cast<uint32_t>(mix((d >> 16) & 0xFF, r)) << 16) |
               (static_cast<uint32_t>(mix((d >> 8) & 0xFF, g)) << 8) | static_cast<uint32_t>(mix(d & 0xFF, b));
    }
  }
}

}  // namespace

void DrawRun(const Dc& dc, const Font& font, const char* text, int count, int left, int top, const RECT* clip,
             bool fillCell, const INT* advances) {
  PixelTarget target;
  if (count <= 0 || !TargetOf(dc, &target)) return;
  RECT bounds = {0, 0, target.width, target.height};
  if (clip) {
    bounds.left = std::max(bounds.left, clip->left);
    bounds.top = std::max(bounds.top, clip->top);
    bounds.right = std::min(bounds.right, clip->right);
    bounds.bottom = std::min(bounds.bottom, clip->bottom);
  }
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return;

  int width = 0;
  if (advances) {
    for (int i = 0; i < count; ++i) width += advances[i];
  } else {
    width = font.Measure(text, count);
  }
  // The fill comes before the glyphs because Blend mixes with the pixels already there. The cell
  // is cut to bounds first, since FillTarget knows the target's edges but not the clip.
  if (fillCell) {
    RECT cell = {left, top, left + width, top + font.CellHeight()};
    cell.left = std::max(cell.left, bounds.left);
    cell.top = std::max(cell.top, bounds.top);
    cell.right = std::min(cell.right, bounds.right);
    cell.bottom = std::min(cell.bottom, bounds.bottom);
    FillTarget(target, cell, dc.bkColor);
  }
  Coverage coverage;
  if (!advances) {
    font.Rasterize(text, count, &coverage);
    Blend(target, coverage, left + coverage.originX, top + coverage.originY, bounds, dc.textColor);
    return;
  }
  // Each character is rasterized alone and placed by the running sum: from left = 5, advances 10,
  // 0, 8 put the characters at 5, 15 and 15.
  int x = left;
  for (int i = 0; i < count; ++i) {
    font.Rasterize(text + i, 1, &coverage);
    Blend(target, coverage, x + coverage.originX, top + coverage.originY, bounds, dc.textColor);
    x += advances[i];
  }
}

}  // namespace prism::gdi

using namespace prism::gdi;

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  Dc* dc = FindDc(hdc);
  if (!dc || !psizl || c < 0 || (c > 0 && !lpString)) return FALSE;
  Font* font = FontOf(*dc);
  if (!font) return FALSE;
  psizl->cx = font->Measure(lpString, c);
  psizl->cy = font->CellHeight();
  return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                        const INT* lpDx) {
  Dc* dc = FindDc(hdc);
  // The upper limit keeps the later cast of c to int in range; a null string is accepted only with
  // a count of 0.
  if (!dc || (c > 0 && !lpString) || c > 0x7FFFFFFF) return FALSE;
  Font* font = FontOf(*dc);
  if (!font) return FALSE;
  PixelTarget target;
  const bool drawable = TargetOf(*dc, &target);
  // This runs before the return for c == 0, so an empty string with ETO_OPAQUE still paints the
  // rectangle.
  if (drawable && lprect && (options & ETO_OPAQUE)) FillTarget(target, *lprect, dc->bkColor);
  if (c == 0) return TRUE;

  const int count = static_cast<int>(c);
  int width = 0;
  if (lpDx) {
    for (int i = 0; i < count; ++i) width += lpDx[i];
  } else {
    width = font->Measure(lpString, count);
  }
  // The reference point by the DC's alignment; the run is placed by its cell's corner.
  int left = x, top = y;
  // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared whole. With x = 100 and
  // width = 41, centring gives left = 80 and right alignment 59.
  switch (dc->textAlign & TA_CENTER) {
    case TA_CENTER: left = x - width / 2; break;
    case TA_RIGHT: left = x - width; break;
    default: break;
  }
  // With y = 50, ascent 12 and descent 3, the top is 38 for the baseline and 35 for the bottom.
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE: top = y - font->ascent; break;
    case TA_BOTTOM: top = y - font->CellHeight(); break;
    default: break;
  }
  // The cell is filled in opaque background mode, and by ETO_OPAQUE without a rectangle.
  const bool fillCell = dc->bkMode == OPAQUE || ((options & ETO_OPAQUE) && !lprect);
  const RECT* clip = (options & ETO_CLIPPED) ? lprect : nullptr;
  if (drawable) DrawRun(*dc, *font, lpString, count, left, top, clip, fillCell, lpDx);
  return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  // Checked before the cast, which would turn a negative count into a huge unsigned one.
  if (c < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}
