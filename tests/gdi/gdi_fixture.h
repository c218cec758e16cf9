// Shared helpers of the GDI tests: a memory DC with a 32-bit DIB and a font.
#pragma once

#include <windows.h>

#include <cstdint>

struct DibCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;

  DibCanvas(int w, int h, bool topDown = true) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = topDown ? -h : h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint32_t*>(pixels);
    oldBitmap = SelectObject(dc, bitmap);
  }
  ~DibCanvas() {
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(uint32_t value) {
    for (int i = 0; i < width * height; ++i) bits[i] = value;
  }
  // Pixel at DC coordinates (top row 0) whatever the row order in memory.
  uint32_t& At(int x, int y, bool topDown = true) { return bits[(topDown ? y : height - 1 - y) * width + x]; }
};

inline HFONT MakeArial(int height, int weight, DWORD quality = ANTIALIASED_QUALITY, DWORD italic = FALSE) {
  return CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, "Arial");
}
