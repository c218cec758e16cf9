// The glyphs of one D3DX font: each character rasterised once by the layer's
// GDI font (white on black into a DIB section, its coverage becoming alpha)
// and packed into managed A8R8G8B8 texture pages in rows.
#pragma once

#include <d3dx9.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "d3d9/com_object.h"

namespace prism::d3dx9 {

struct Glyph {
  UINT page = 0;
  RECT blackBox{};  // texels of the ink in its page; empty for a glyph without ink
  POINT offset{};   // of the black box from the cell's top-left corner
  int advance = 0;  // to the next cell
};

class GlyphCache {
 public:
  // The DC has the font selected; both stay the caller's.
  GlyphCache(IDirect3DDevice9* device, HDC dc, HFONT font);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of a character, rasterised and packed on first use; one that no
  // texture could be made for has an empty black box.
  const Glyph& Get(BYTE character);
  IDirect3DTexture9* Page(UINT page) const { return m_pages[page].Get(); }

 private:
  // False when the glyph could not be stored (too large, out of memory).
  bool Rasterize(BYTE character, Glyph* glyph);
  bool Place(int width, int height, UINT* page, POINT* at);

  IDirect3DDevice9* m_device;
  HDC m_dc;
  HFONT m_font;
  int m_cellHeight = 0;
  int m_pad = 0;
  UINT m_pageSize = 256;
  std::vector<d3d9::ComPtr<IDirect3DTexture9>> m_pages;
  int m_rowX = 0, m_rowY = 0, m_rowHeight = 0;  // the shelf being filled on the last page
  std::array<std::optional<Glyph>, 256> m_glyphs;
  // Scratch DIB section the glyphs are drawn into, one at a time.
  HDC m_scratchDc = nullptr;
  HBITMAP m_scratch = nullptr;
  HGDIOBJ m_scratchOld = nullptr;
  DWORD* m_scratchBits = nullptr;
  int m_scratchWidth = 0, m_scratchHeight = 0;
};

}  // namespace prism::d3dx9
