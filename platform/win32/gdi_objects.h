// GDI object table of the layer: device contexts, DIB sections, fonts and brushes
// behind the opaque handles GDI hands out. Internal to platform/win32.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace prism::gdi {

struct Font;  // gdi_font.h

enum class Kind { Dc, Bitmap, Font, Brush, Pen };

// A 32-bit bitmap: a DIB section (top-down or bottom-up) or a stock 1 x 1 bitmap.
struct Bitmap {
  int width = 0;
  int height = 0;
  bool topDown = true;
  std::unique_ptr<uint32_t[]> bits;  // width * height pixels, rows of exactly width pixels
};

// Where a device context's pixels are: top row first, pitch may be negative.
struct PixelTarget {
  uint8_t* top = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top + pitch * y); }
};

enum class DcKind { Memory, Window, Screen };

struct Dc {
  DcKind kind = DcKind::Memory;
  HWND hwnd = nullptr;
  HBITMAP bitmap = nullptr;  // selected bitmap (memory DCs)
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  // Window DCs draw into their own client-sized buffer, shown on release.
  std::vector<uint32_t> windowPixels;
  int windowWidth = 0;
  int windowHeight = 0;
};

struct Object {
  Kind kind = Kind::Dc;
  bool stock = false;
  int selectedCount = 0;  // how many DCs hold it selected
  std::unique_ptr<Dc> dc;
  std::unique_ptr<Bitmap> bitmap;
  std::shared_ptr<Font> font;
  COLORREF color = 0;     // brushes and pens
  bool hollow = false;    // NULL_BRUSH / NULL_PEN
};

// Adds an object and gives back its new handle.
HGDIOBJ Register(std::unique_ptr<Object> object);
// The live object of a handle when it is of the kind asked for, else null.
Object* Find(HGDIOBJ handle, Kind kind);
Object* FindAny(HGDIOBJ handle);
Dc* FindDc(HDC hdc);
Font* FindFont(HFONT hfont);
// Removes an object from the table (it must not be selected anywhere).
void Unregister(HGDIOBJ handle);
// Objects alive now, stock objects not counted.
int LiveObjectCount();
// The image the last ReleaseDC of a window DC of hwnd showed (BGRA, top row
// first); false when none was shown.
bool LastWindowImage(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);

// A fresh DC of the given kind with the stock font, brush, pen and bitmap selected.
HDC NewDc(DcKind kind, HWND hwnd);
// Deselects everything a DC holds and removes it.
void DestroyDc(HDC hdc);

// The pixels a DC draws into; false when it has none (screen DC, stock bitmap).
bool TargetOf(const Dc& dc, PixelTarget* out);
// The font a DC draws with (its selected font, or the stock system font).
Font* FontOf(const Dc& dc);

// Fills a rectangle of the target with a colour (GDI leaves the top byte 0).
void FillTarget(const PixelTarget& target, const RECT& rect, COLORREF color);

// Colour of a solid brush; false for a hollow brush or a bad handle.
bool SolidBrushColor(HBRUSH brush, COLORREF* out);

}  // namespace prism::gdi
