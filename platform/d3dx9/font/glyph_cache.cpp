// GlyphCache: glyph rasterising through GDI and packing into texture pages.
#include "glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace prism::d3dx9 {

GlyphCache::GlyphCache(IDirect3DDevice9* device, HDC dc, HFONT font) : m_device(device), m_dc(dc), m_font(font) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  m_cellHeight = std::max<int>(1, metrics.tmHeight);
  // Room for ink beyond the cell (italic overhangs, accents, swashes).
  m_pad = (int)std::ceil(m_cellHeight * 0.3);
  const int largest = std::max<int>(metrics.tmMaxCharWidth, m_cellHeight) + 2 * m_pad;
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  const UINT limit = caps.MaxTextureWidth ? std::min(caps.MaxTextureWidth, caps.MaxTextureHeight) : 2048;
  // Pages stay small enough to be cheap; a glyph larger than the largest is left out.
  const UINT largestPage = std::min<UINT>(limit, 2048);
  while (m_pageSize < (UINT)largest * 4 && m_pageSize < largestPage) m_pageSize *= 2;
}

GlyphCache::~GlyphCache() {
  if (m_scratchDc) {
    SelectObject(m_scratchDc, m_scratchOld);
    DeleteObject(m_scratch);
    DeleteDC(m_scratchDc);
  }
}

const Glyph& GlyphCache::Get(BYTE character) {
  std::optional<Glyph>& slot = m_glyphs[character];
  if (!slot) {
    // A glyph no texture can hold keeps its advance and is drawn as nothing.
    Glyph glyph;
    if (!Rasterize(character, &glyph)) glyph.blackBox = RECT{};
    slot = glyph;
  }
  return *slot;
}

bool GlyphCache::Place(int width, int height, UINT* page, POINT* at) {
  if (width > (int)m_pageSize || height > (int)m_pageSize) return false;
  if (!m_pages.empty() && m_rowX + width > (int)m_pageSize) {
    m_rowX = 0;
    m_rowY += m_rowHeight + 1;
    m_rowHeight = 0;
  }
  if (m_pages.empty() || m_rowY + height > (int)m_pageSize) {
    d3d9::ComPtr<IDirect3DTexture9> texture;
    if (FAILED(m_device->CreateTexture(m_pageSize, m_pageSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       texture.ReleaseAndGetAddressOf(), nullptr)))
      return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
    // White everywhere, transparent: colour comes from the vertices.
    for (UINT y = 0; y < m_pageSize; ++y) {
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch);
      std::fill(row, row + m_pageSize, 0x00FFFFFFu);
    }
    texture->UnlockRect(0);
    m_pages.push_back(std::move(texture));
    m_rowX = m_rowY = m_rowHeight = 0;
  }
  *page = (UINT)m_pages.size() - 1;
  at->x = m_rowX;
  at->y = m_rowY;
  m_rowX += width + 1;  // a clear texel between glyphs keeps the linear filter from bleeding
  m_rowHeight = std::max(m_rowHeight, height);
  return true;
}

bool GlyphCache::Rasterize(BYTE character, Glyph* glyph) {
  const char text[1] = {(char)character};
  SIZE size{};
  GetTextExtentPoint32A(m_dc, text, 1, &size);
  glyph->advance = size.cx;

  const int width = size.cx + 2 * m_pad, height = m_cellHeight + 2 * m_pad;
  if (width > (int)m_pageSize * 2 || height > (int)m_pageSize * 2) return false;  // no texture could hold it
  if (width > m_scratchWidth || height > m_scratchHeight) {
    if (m_scratchDc) {
      SelectObject(m_scratchDc, m_scratchOld);
      DeleteObject(m_scratch);
    } else {
      m_scratchDc = CreateCompatibleDC(m_dc);
      if (!m_scratchDc) return false;
      SelectObject(m_scratchDc, m_font);
      SetTextColor(m_scratchDc, RGB(255, 255, 255));
      SetBkColor(m_scratchDc, RGB(0, 0, 0));
      SetBkMode(m_scratchDc, TRANSPARENT);
      SetTextAlign(m_scratchDc, TA_LEFT | TA_TOP);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = std::max(width, m_scratchWidth);
    info.bmiHeader.biHeight = -std::max(height, m_scratchHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_scratch = CreateDIBSection(m_scratchDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_scratch) return false;
    m_scratchOld = SelectObject(m_scratchDc, m_scratch);
    m_scratchBits = static_cast<DWORD*>(bits);
    m_scratchWidth = info.bmiHeader.biWidth;
    m_scratchHeight = -info.bmiHeader.biHeight;
  }
  std::fill(m_scratchBits, m_scratchBits + (size_t)m_scratchWidth * m_scratchHeight, 0u);
  ExtTextOutA(m_scratchDc, m_pad, m_pad, 0, nullptr, text, 1, nullptr);

  // The ink's box in the scratch image.
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (m_scratchBits[(size_t)y * m_scratchWidth + x] & 0xFF) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
    }
  }
  if (x0 >= x1) return true;  // no ink: a space

  UINT page = 0;
  POINT at{};
  if (!Place(x1 - x0, y1 - y0, &page, &at)) return false;
  IDirect3DTexture9* texture = m_pages[page].Get();
  RECT box = {at.x, at.y, at.x + (x1 - x0), at.y + (y1 - y0)};
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, &box, 0))) return false;
  for (int y = y0; y < y1; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + (size_t)(y - y0) * locked.Pitch);
    for (int x = x0; x < x1; ++x) row[x - x0] = (m_scratchBits[(size_t)y * m_scratchWidth + x] & 0xFF) << 24 | 0xFFFFFF;
  }
  texture->UnlockRect(0);
  glyph->page = page;
  glyph->blackBox = box;
  glyph->offset = {x0 - m_pad, y0 - m_pad};
  return true;
}

}  // namespace prism::d3dx9
