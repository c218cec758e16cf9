// DrawTextA: formatted text in a rectangle (alignment, single or several lines,
// word breaks, mnemonic prefixes, clipping), drawn through the DC's font.
#include "gdi_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using prism::gdi::Font;

// "&x" shows as "x" and "&&" as "&"; no underline is drawn.
std::string StripPrefixes(const std::string& text) {
  std::string out;
  // The marker is skipped and the character after it copied unseen, so the second "&" of a pair
  // survives; one at the very end is dropped. "A&&B&" gives "A&B".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Starts with one empty line, so empty text still counts as a line and "a\n" gives two. CR LF is
  // one break, a lone CR or LF also one.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Breaks a line between words so that each piece fits the width where it can.
void BreakWords(const Font& font, const std::string& line, int width, std::vector<std::string>* out) {
  std::string current;
  size_t i = 0;
  while (i < line.size()) {
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(i, end - i);
    const std::string candidate = current.empty() ? word : current + " " + word;
    // Breaks only when something is already collected, so a single word wider than the rectangle
    // stays whole on its own line.
    if (!current.empty() && font.Measure(candidate.data(), static_cast<int>(candidate.size())) > width) {
      out->push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    i = end + 1;
  }
  // Pushed even when empty, so a blank line keeps its height in the text.
  out->push_back(current);
}

}  // namespace

using namespace prism::gdi;

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  Dc* dc = FindDc(hdc);
  if (!dc || !lprc || !lpchText || cchText < -1) return 0;
  Font* font = FontOf(*dc);
  if (!font) return 0;
  const size_t length = cchText == -1 ? std::strlen(lpchText) : static_cast<size_t>(cchText);
  std::string text(lpchText, length);
  // Done before measuring, so the markers add nothing to the widths.
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);

  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    // Line breaks stay in the text here; Font::Measure counts them as blanks.
    lines.push_back(text);
  } else {
    for (const std::string& line : SplitLines(text)) {
      if (format & DT_WORDBREAK) BreakWords(*font, line, lprc->right - lprc->left, &lines);
      else lines.push_back(line);
    }
  }

  const int lineHeight = font->CellHeight();
  const int height = lineHeight * static_cast<int>(lines.size());
  std::vector<int> widths;
  int widest = 0;
  for (const std::string& line : lines) {
    widths.push_back(font->Measure(line.data(), static_cast<int>(line.size())));
    widest = std::max(widest, widths.back());
  }
  // Measures only: right and bottom are moved to fit the text, left and top stay, nothing is
  // drawn.
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
    return height;
  }

  int top = lprc->top;
  if (format & DT_SINGLELINE) {
    // A 16-pixel line in a rectangle 20 high starts 2 below its top; a line taller than the
    // rectangle starts above it.
    if (format & DT_VCENTER) top = lprc->top + (lprc->bottom - lprc->top - height) / 2;
    else if (format & DT_BOTTOM) top = lprc->bottom - height;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : lprc;
  for (size_t i = 0; i < lines.size(); ++i) {
    int left = lprc->left;
    // Each line is centred by its own width: 40 pixels of text in 100 start 30 from the left.
    if (format & DT_CENTER) left = lprc->left + (lprc->right - lprc->left - widths[i]) / 2;
    else if (format & DT_RIGHT) left = lprc->right - widths[i];
    DrawRun(*dc, *font, lines[i].data(), static_cast<int>(lines[i].size()), left,
            top + lineHeight * static_cast<int>(i), clip, dc->bkMode == OPAQUE, nullptr);
  }
  // With vertical placement the result runs from the rectangle's top to the bottom of the text: 2
  // + 16 = 18 in the example above.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - lprc->top + height;
  return height;
}
