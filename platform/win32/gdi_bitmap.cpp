// DIB sections: 32-bit device-independent bitmaps whose pixels the caller reads directly.
#include "gdi_objects.h"

#include <new>

using namespace prism::gdi;

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                                DWORD offset) {
  (void)offset;
  if (ppvBits) *ppvBits = nullptr;
  if ((hdc && !FindDc(hdc)) || !pbmi || usage > DIB_PAL_COLORS) return nullptr;
  const BITMAPINFOHEADER& header = pbmi->bmiHeader;
  // Only what the layer draws into: 32 bits per pixel, uncompressed, in memory.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
      (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) || hSection)
    return nullptr;
  const int64_t width = header.biWidth;
  const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  constexpr int64_t kMaxPixels = int64_t(1) << 28;  // 1 GiB of pixels
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) return nullptr;

  auto bitmap = std::make_unique<Bitmap>();
  bitmap->width = static_cast<int>(width);
  bitmap->height = static_cast<int>(height);
  bitmap->topDown = header.biHeight < 0;
  // New DIB sections start black, as GDI's do.
  bitmap->bits.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width * height)]());
  if (!bitmap->bits) return nullptr;
  void* bits = bitmap->bits.get();

  auto object = std::make_unique<Object>();
  object->kind = Kind::Bitmap;
  object->bitmap = std::move(bitmap);
  HBITMAP handle = static_cast<HBITMAP>(Register(std::move(object)));
  if (ppvBits) *ppvBits = bits;
  return handle;
}
