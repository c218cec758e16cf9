// Font objects: CreateFontA, CreateFontIndirectA and what a DC tells of its font.
#include "gdi_font.h"
#include "gdi_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace prism::gdi;

// Turns logical font descriptions into registered font objects and answers metric and face-name
// queries for a DC. CreateFontA packs its arguments into a LOGFONTA and hands over to
// CreateFontIndirectA, which resolves the face through MakeFont before it registers anything, so a
// failed lookup leaves no handle behind. The queries go from the HDC through FindDc and FontOf, so
// a DC whose own font cannot be found is answered from the stock system font.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) return nullptr;
  std::shared_ptr<Font> font = MakeFont(*lplf);
  if (!font) return nullptr;
  auto object = std::make_unique<Object>();
  object->kind = Kind::Font;
  object->font = std::move(font);
  return static_cast<HFONT>(Register(std::move(object)));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic != 0);
  lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  // The zeroed struct and the limit of LF_FACESIZE - 1 keep the last byte as terminator for an
  // overlong name.
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  Dc* dc = FindDc(hdc);
  Font* font = dc ? FontOf(*dc) : nullptr;
  if (!font || !lptm) return FALSE;
  *lptm = TEXTMETRICA{};
  lptm->tmHeight = font->CellHeight();
  lptm->tmAscent = font->ascent;
  lptm->tmDescent = font->descent;
  // A cell of 18 pixels with an em of 15.6 gives lround(2.4) = 2; an em taller than the cell gives
  // 0.
  lptm->tmInternalLeading = std::max(0L, static_cast<long>(std::lround(font->CellHeight() - font->emPixels)));
  int widest = 0;
  for (char c = 32; c < 127; ++c) widest = std::max(widest, font->Measure(&c, 1));
  const char x = 'x';
  lptm->tmAveCharWidth = font->Measure(&x, 1);
  lptm->tmMaxCharWidth = widest;
  lptm->tmWeight = font->logFont.lfWeight <= 0 ? FW_NORMAL : font->logFont.lfWeight;
  lptm->tmDigitizedAspectX = 96;
  lptm->tmDigitizedAspectY = 96;
  lptm->tmFirstChar = 32;
  lptm->tmLastChar = 255;
  lptm->tmDefaultChar = 31;
  lptm->tmBreakChar = 32;
  lptm->tmItalic = font->logFont.lfItalic;
  lptm->tmUnderlined = font->logFont.lfUnderline;
  lptm->tmStruckOut = font->logFont.lfStrikeOut;
  // Low bit set means variable pitch (the published bit's inverted sense); TrueType outlines.
  const bool fixed = font->family == "Liberation Mono";
  // The requested pitch bits are dropped and the resolved family decides: a swiss request (0x20)
  // drawn in a proportional face gives 0x25.
  lptm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 0x01) | 0x04 | (font->logFont.lfPitchAndFamily & 0xF0));
  lptm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
  Dc* dc = FindDc(hdc);
  Font* font = dc ? FontOf(*dc) : nullptr;
  if (!font) return 0;
  const int length = static_cast<int>(font->family.size());
  // The size query counts the terminator, the copy below does not: "Liberation Sans" gives 16 here
  // and 15 there.
  if (!lpName) return length + 1;
  if (c <= 0) return 0;
  const int copied = std::min(length, c - 1);
  std::memcpy(lpName, font->family.data(), static_cast<size_t>(copied));
  lpName[copied] = '\0';
  return copied;
}
