// Memory device contexts and their drawing attributes (colours, modes, alignment).
#include "gdi_objects.h"

#include <type_traits>
#include <utility>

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

namespace {

// Replaces one drawing attribute of the DC and returns the one it had; failed
// when there is no such DC or the new value is not valid.
template <class T>
T ExchangeAttribute(HDC hdc, T Dc::*field, std::type_identity_t<T> value, std::type_identity_t<T> failed,
                    bool valid = true) {
  Dc* dc = FindDc(hdc);
  if (!dc || !valid) return failed;
  return std::exchange(dc->*field, value);
}

template <class T>
T Attribute(HDC hdc, T Dc::*field, std::type_identity_t<T> failed) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->*field : failed;
}

}  // namespace

int WINAPI SetMapMode(HDC hdc, int iMode) {
  return ExchangeAttribute(hdc, &Dc::mapMode, iMode, 0, iMode >= MM_TEXT && iMode <= MM_ANISOTROPIC);
}
int WINAPI GetMapMode(HDC hdc) { return Attribute(hdc, &Dc::mapMode, 0); }

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return ExchangeAttribute(hdc, &Dc::textColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetTextColor(HDC hdc) { return Attribute(hdc, &Dc::textColor, CLR_INVALID); }

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return ExchangeAttribute(hdc, &Dc::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetBkColor(HDC hdc) { return Attribute(hdc, &Dc::bkColor, CLR_INVALID); }

int WINAPI SetBkMode(HDC hdc, int mode) {
  return ExchangeAttribute(hdc, &Dc::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int WINAPI GetBkMode(HDC hdc) { return Attribute(hdc, &Dc::bkMode, 0); }

UINT WINAPI SetTextAlign(HDC hdc, UINT align) { return ExchangeAttribute(hdc, &Dc::textAlign, align, GDI_ERROR); }
UINT WINAPI GetTextAlign(HDC hdc) { return Attribute(hdc, &Dc::textAlign, GDI_ERROR); }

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
