// GDI object table: handles, stock objects, SelectObject and DeleteObject.
#include "gdi_objects.h"

#include "gdi_font.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace prism::gdi {
namespace {

// Owns every GDI object behind an opaque handle and tracks which of them DCs have selected.
// Register stores an object under a new key, and the Find functions turn a handle back into a
// pointer, or null when the handle is unknown or of another kind. NewDc, SelectObject and
// DestroyDc keep selectedCount in step with the DC slots, and DeleteObject relies on that count to
// refuse objects still in use. Stock objects live in the same table but are created on first
// request and stay there. TargetOf and FillTarget give drawing code one top-down view of window
// buffers and bitmaps.
struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  uintptr_t next = 0x10000;
};

Table& TheTable() {
  static Table table;
  return table;
}

// DEFAULT_GUI_FONT is the highest index MakeStockObject handles; a higher one needs this bound
// raised, or StockObject turns it away.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

HGDIOBJ MakeStockFont(LONG height, LONG weight, BYTE pitchAndFamily, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  auto object = std::make_unique<Object>();
  object->kind = Kind::Font;
  object->stock = true;
  object->font = MakeFont(lf);  // may stay null on a machine without fonts
  // Registered even without a font, so the handle can still be selected while FindFont gives null
  // for it.
  return Register(std::move(object));
}

HGDIOBJ MakeStockColor(Kind kind, COLORREF color, bool hollow) {
  auto object = std::make_unique<Object>();
  object->kind = kind;
  object->stock = true;
  object->color = color;
  object->hollow = hollow;
  return Register(std::move(object));
}

HGDIOBJ MakeStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeStockColor(Kind::Brush, RGB(255, 255, 255), false);
    case LTGRAY_BRUSH: return MakeStockColor(Kind::Brush, RGB(192, 192, 192), false);
    case GRAY_BRUSH: return MakeStockColor(Kind::Brush, RGB(128, 128, 128), false);
    case DKGRAY_BRUSH: return MakeStockColor(Kind::Brush, RGB(64, 64, 64), false);
    case BLACK_BRUSH: return MakeStockColor(Kind::Brush, RGB(0, 0, 0), false);
    // The colour 0 is only a filler here: SolidBrushColor checks the hollow flag before it reads
    // the colour.
    case NULL_BRUSH: return MakeStockColor(Kind::Brush, 0, true);
    case WHITE_PEN: return MakeStockColor(Kind::Pen, RGB(255, 255, 255), false);
    case BLACK_PEN: return MakeStockColor(Kind::Pen, RGB(0, 0, 0), false);
    case NULL_PEN: return MakeStockColor(Kind::Pen, 0, true);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // In GDI's convention a positive height is that of the cell and a negative one that of the
    // characters, so 16 and -13 are not measured alike.
    case SYSTEM_FIXED_FONT: return MakeStockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
    case ANSI_VAR_FONT: return MakeStockFont(-13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return MakeStockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    case DEFAULT_GUI_FONT: return MakeStockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    default: return nullptr;
  }
}

HGDIOBJ StockObject(int index) {
  static HGDIOBJ stock[kStockCount] = {};
  if (index < 0 || index >= kStockCount) return nullptr;
  // Created once and cached, so an index keeps the same handle. An index in range without a case
  // stays null and is simply tried again next time.
  if (!stock[index]) stock[index] = MakeStockObject(index);
  return stock[index];
}

// The 1 x 1 bitmap every new memory DC holds until a real one is selected.
HBITMAP StockBitmap() {
  // The bitmap gets no bits, which makes TargetOf report a fresh memory DC as having nothing to
  // draw into.
  static HGDIOBJ bitmap = [] {
    auto object = std::make_unique<Object>();
    object->kind = Kind::Bitmap;
    object->stock = true;
    object->bitmap = std::make_unique<Bitmap>();
    return Register(std::move(object));
  }();
  return static_cast<HBITMAP>(bitmap);
}

void Select(HGDIOBJ handle, int delta) {
  // Unknown and null handles are ignored, so callers may pass an empty slot, such as the bitmap of
  // a window DC.
  if (Object* object = FindAny(handle)) object->selectedCount += delta;
}

}  // namespace

HGDIOBJ Register(std::unique_ptr<Object> object) {
  Table& table = TheTable();
  // Keys only grow (0x10000, 0x10010, ...) and are not reused after Unregister, so a stale handle
  // finds nothing instead of a newer object.
  const uintptr_t key = table.next;
  table.next += 16;
  table.objects.emplace(key, std::move(object));
  return reinterpret_cast<HGDIOBJ>(key);
}

Object* FindAny(HGDIOBJ handle) {
  Table& table = TheTable();
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  // The pointer stays good while the table grows, because the map holds the object by unique_ptr;
  // it ends with Unregister.
  return it == table.objects.end() ? nullptr : it->second.get();
}

Object* Find(HGDIOBJ handle, Kind kind) {
  Object* object = FindAny(handle);
  return object && object->kind == kind ? object : nullptr;
}

Dc* FindDc(HDC hdc) {
  Object* object = Find(hdc, Kind::Dc);
  return object ? object->dc.get() : nullptr;
}

Font* FindFont(HFONT hfont) {
  Object* object = Find(hfont, Kind::Font);
  return object ? object->font.get() : nullptr;
}

void Unregister(HGDIOBJ handle) { TheTable().objects.erase(reinterpret_cast<uintptr_t>(handle)); }

HDC NewDc(DcKind kind, HWND hwnd) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Dc;
  object->dc = std::make_unique<Dc>();
  // This refers to the Dc on the heap, so it outlasts both the stock objects registered below and
  // the move of its owner into the table.
  Dc& dc = *object->dc;
  dc.kind = kind;
  dc.hwnd = hwnd;
  dc.font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
  dc.brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
  dc.pen = static_cast<HPEN>(StockObject(BLACK_PEN));
  if (kind == DcKind::Memory) dc.bitmap = StockBitmap();
  Select(dc.font, +1);
  Select(dc.brush, +1);
  Select(dc.pen, +1);
  Select(dc.bitmap, +1);
  return static_cast<HDC>(Register(std::move(object)));
}

void DestroyDc(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return;
  // The counts go down before Unregister, which frees the Dc that holds these handles. Without
  // this step DeleteObject would go on refusing the objects.
  Select(dc->font, -1);
  Select(dc->brush, -1);
  Select(dc->pen, -1);
  Select(dc->bitmap, -1);
  Unregister(hdc);
}

bool TargetOf(const Dc& dc, PixelTarget* out) {
  *out = PixelTarget{};
  if (dc.kind == DcKind::Window) {
    if (dc.windowPixels.empty()) return false;
    out->top = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(dc.windowPixels.data()));
    out->pitch = static_cast<std::ptrdiff_t>(dc.windowWidth) * 4;
    out->width = dc.windowWidth;
    out->height = dc.windowHeight;
    return true;
  }
  Object* object = Find(dc.bitmap, Kind::Bitmap);
  if (!object || !object->bitmap || !object->bitmap->bits) return false;
  const Bitmap& bitmap = *object->bitmap;
  const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(bitmap.width) * 4;
  uint8_t* first = reinterpret_cast<uint8_t*>(bitmap.bits.get());
  // Bottom-up bits start with the lowest row, so the view starts at the last stored row and walks
  // back. For 4 x 3 pixels the pitch is 16: top is first + 32, and row 2 lands on first.
  out->top = bitmap.topDown ? first : first + pitch * (bitmap.height - 1);
  out->pitch = bitmap.topDown ? pitch : -pitch;
  out->width = bitmap.width;
  out->height = bitmap.height;
  return true;
}

Font* FontOf(const Dc& dc) {
  if (Font* font = FindFont(dc.font)) return font;
  // This can still be null, when the system font itself could not be resolved, so callers check
  // the result.
  return FindFont(static_cast<HFONT>(StockObject(SYSTEM_FONT)));
}

void FillTarget(const PixelTarget& target, const RECT& rect, COLORREF color) {
  // Clamping to the target keeps the writes inside the pixels; a rectangle wholly outside leaves
  // an empty range and the loops do nothing.
  const LONG left = std::max<LONG>(rect.left, 0);
  const LONG top = std::max<LONG>(rect.top, 0);
  const LONG right = std::min<LONG>(rect.right, target.width);
  const LONG bottom = std::min<LONG>(rect.bottom, target.height);
  // COLORREF has red in its low byte while the pixels have blue there: RGB(255, 128, 0) becomes
  // 0x00FF8000.
  const uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (LONG y = top; y < bottom; ++y) {
    uint32_t* row = target.Row(y);
    for (LONG x = left; x < right; ++x) row[x] = pixel;
  }
}

bool SolidBrushColor(HBRUSH brush, COLORREF* out) {
  Object* object = Find(brush, Kind::Brush);
  if (!object || object->hollow) return false;
  *out = object->color;
  return true;
}

}  // namespace prism::gdi

using namespace prism::gdi;

HGDIOBJ WINAPI GetStockObject(int i) { return StockObject(i); }

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Brush;
  object->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(Register(std::move(object)));
}

namespace {

// Puts h into a DC's slot and gives back what the slot held.
template <class Handle>
HGDIOBJ Exchange(Handle& slot, HGDIOBJ h) {
  HGDIOBJ previous = slot;
  // Selecting what is already held leaves the counts alone.
  if (previous == h) return previous;
  Select(previous, -1);
  Select(h, +1);
  slot = static_cast<Handle>(h);
  return previous;
}

}  // namespace

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  Dc* dc = FindDc(hdc);
  Object* object = FindAny(h);
  if (!dc || !object) return nullptr;
  switch (object->kind) {
    case Kind::Font: return Exchange(dc->font, h);
    case Kind::Brush: return Exchange(dc->brush, h);
    case Kind::Pen: return Exchange(dc->pen, h);
    case Kind::Bitmap:
      // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
      if (dc->kind != DcKind::Memory) return nullptr;
      // The DC's own bitmap may be selected again, and the stock bitmap is exempt because many
      // memory DCs hold it at once.
      if (h != dc->bitmap && object->selectedCount > 0 && !object->stock) return nullptr;
      return Exchange(dc->bitmap, h);
    case Kind::Dc: break;
  }
  return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  Object* object = FindAny(ho);
  // A DC must go through DestroyDc instead, or the objects it holds would keep their counts.
  if (!object || object->kind == Kind::Dc) return FALSE;
  if (object->stock) return TRUE;  // stock objects are never deleted
  if (object->selectedCount > 0) return FALSE;  // still selected into a DC
  Unregister(ho);
  return TRUE;
}

int prism::gdi::LiveObjectCount() {
  int count = 0;
  for (const auto& entry : TheTable().objects) count += entry.second->stock ? 0 : 1;
  return count;
}
