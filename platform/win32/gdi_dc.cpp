// Memory device contexts and their drawing attributes (colours, modes, alignment).
#include "gdi_objects.h"

using namespace prism::gdi;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !FindDc(hdc)) return nullptr;
  return NewDc(DcKind::Memory, nullptr);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind == DcKind::Window) return FALSE;  // window DCs go back through ReleaseDC
  DestroyDc(hdc);
  return TRUE;
}

int WINAPI SetMapMode(HDC hdc, int iMode) {
  Dc* dc = FindDc(hdc);
  if (!dc || iMode < MM_TEXT || iMode > MM_ANISOTROPIC) return 0;
  const int previous = dc->mapMode;
  dc->mapMode = iMode;
  return previous;
}

int WINAPI GetMapMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->mapMode : 0;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->bkColor;
  dc->bkColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

int WINAPI GetBkMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  Dc* dc = FindDc(hdc);
  if (!dc) return GDI_ERROR;
  const UINT previous = dc->textAlign;
  dc->textAlign = align;
  return previous;
}

UINT WINAPI GetTextAlign(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->textAlign : GDI_ERROR;
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  Dc* dc = FindDc(hDC);
  COLORREF color = 0;
  if (!dc || !lprc) return 0;
  // A system colour index plus one names the brush of that colour; only stock
  // and solid brushes are drawn here.
  if (!SolidBrushColor(hbr, &color)) return Find(hbr, Kind::Brush) ? 1 : 0;
  PixelTarget target;
  if (TargetOf(*dc, &target)) FillTarget(target, *lprc, color);
  return 1;
}
