// DrawTextA: formatted text in a rectangle (alignment, single or several lines,
// word breaks, mnemonic prefixes, clipping), drawn through the DC's font.
#include "gdi_text.h"
#include "text_layout.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace prism::gdi;

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  Dc* dc = FindDc(hdc);
  if (!dc || !lprc || !lpchText || cchText < -1) return 0;
  Font* font = FontOf(*dc);
  if (!font) return 0;
  const size_t length = cchText == -1 ? std::strlen(lpchText) : static_cast<size_t>(cchText);
  std::string text(lpchText, length);
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);

  const std::vector<std::string> lines =
      BreakTextLines(text, format, lprc->right - lprc->left,
                     [font](const std::string& piece) { return font->Measure(piece.data(), (int)piece.size()); });

  const int lineHeight = font->CellHeight();
  const int height = lineHeight * static_cast<int>(lines.size());
  std::vector<int> widths;
  int widest = 0;
  for (const std::string& line : lines) {
    widths.push_back(font->Measure(line.data(), static_cast<int>(line.size())));
    widest = std::max(widest, widths.back());
  }
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
    return height;
  }

  int top = lprc->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = lprc->top + (lprc->bottom - lprc->top - height) / 2;
    else if (format & DT_BOTTOM) top = lprc->bottom - height;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : lprc;
  for (size_t i = 0; i < lines.size(); ++i) {
    int left = lprc->left;
    if (format & DT_CENTER) left = lprc->left + (lprc->right - lprc->left - widths[i]) / 2;
    else if (format & DT_RIGHT) left = lprc->right - widths[i];
    DrawRun(*dc, *font, lines[i].data(), static_cast<int>(lines[i].size()), left,
            top + lineHeight * static_cast<int>(i), clip, dc->bkMode == OPAQUE, nullptr);
  }
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - lprc->top + height;
  return height;
}
