// CTextureFont's glyph atlas: the object itself and InitDeviceObjects, which
// renders every printable ASCII character with GDI into a DIB, packs the glyphs
// into rows and converts the bitmap into an A4R4G4B4 texture.
#include "text/texture_font.h"

#include <cmath>
#include <cstring>

WORD GlyphTexelFromDib(DWORD dibPixel) {
  const BYTE alpha = static_cast<BYTE>((dibPixel & 0xFF) >> 4);
  return alpha > 0 ? static_cast<WORD>((alpha << 12) | 0x0FFF) : static_cast<WORD>(0x0000);
}

CTextureFont::CTextureFont(const char* pszFace, DWORD dwPointSize, DWORD dwStyle) {
  std::strncpy(m_szFace, pszFace ? pszFace : "", sizeof(m_szFace));
  m_szFace[sizeof(m_szFace) - 1] = '\0';
  m_dwPointSize = dwPointSize;
  m_dwStyle = dwStyle;
  m_pDevice = nullptr;
  m_pAtlas = nullptr;
  m_pQuadBuffer = nullptr;
  m_pPriorState = nullptr;
  m_pTextState = nullptr;
  m_dwGlyphPad = 0;
  // Meaningless until InitDeviceObjects; zeroed so nothing reads garbage.
  m_dwAtlasWidth = 0;
  m_dwAtlasHeight = 0;
  m_fAtlasScale = 1.0f;
  std::memset(m_GlyphBox, 0, sizeof(m_GlyphBox));
}

CTextureFont::~CTextureFont() {
  ReleaseVolatileObjects();
  DestroyDeviceObjects();
}

HRESULT CTextureFont::InitDeviceObjects(IDirect3DDevice9* pDevice) {
  if (!pDevice) return E_INVALIDARG;
  m_pDevice = pDevice;
  m_fAtlasScale = 1.0f;

  // Atlas size by point size, shrunk (with the font) to what the device can hold.
  if (m_dwPointSize > 60) m_dwAtlasWidth = 2048;
  else if (m_dwPointSize > 30) m_dwAtlasWidth = 1024;
  else if (m_dwPointSize > 15) m_dwAtlasWidth = 512;
  else m_dwAtlasWidth = 256;
  m_dwAtlasHeight = m_dwAtlasWidth;

  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof(caps));
  HRESULT hr = m_pDevice->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  if (m_dwAtlasWidth > caps.MaxTextureWidth) {
    m_fAtlasScale = static_cast<FLOAT>(caps.MaxTextureWidth) / static_cast<FLOAT>(m_dwAtlasWidth);
    m_dwAtlasWidth = m_dwAtlasHeight = caps.MaxTextureWidth;
  }

  hr = m_pDevice->CreateTexture(m_dwAtlasWidth, m_dwAtlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &m_pAtlas,
                                nullptr);
  if (FAILED(hr)) return hr;

  // A screen-compatible context drawing into a 32-bit top-down DIB section.
  HDC hDC = CreateCompatibleDC(nullptr);
  BITMAPINFO bmi;
  std::memset(&bmi.bmiHeader, 0, sizeof(BITMAPINFOHEADER));
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = static_cast<LONG>(m_dwAtlasWidth);
  bmi.bmiHeader.biHeight = -static_cast<LONG>(m_dwAtlasHeight);
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biCompression = BI_RGB;
  bmi.bmiHeader.biBitCount = 32;
  DWORD* pBitmapBits = nullptr;
  HBITMAP hbmBitmap =
      CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&pBitmapBits), nullptr, 0);
  SetMapMode(hDC, MM_TEXT);

  // Negative: GDI takes it as the character height, not the cell height.
  const INT nHeight =
      -MulDiv(static_cast<int>(m_dwPointSize),
              static_cast<INT>(static_cast<FLOAT>(GetDeviceCaps(hDC, LOGPIXELSY)) * m_fAtlasScale), 72);
  const DWORD dwWeight = (m_dwStyle & TFS_BOLD) ? FW_BOLD : FW_NORMAL;
  const DWORD dwItalic = (m_dwStyle & TFS_ITALIC) ? TRUE : FALSE;
  HFONT hFont = CreateFontA(nHeight, 0, 0, 0, static_cast<int>(dwWeight), dwItalic, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, m_szFace);
  if (!hFont) {
    DeleteObject(hbmBitmap);
    DeleteDC(hDC);
    return E_FAIL;
  }

  HGDIOBJ hbmOld = SelectObject(hDC, hbmBitmap);
  HGDIOBJ hFontOld = SelectObject(hDC, hFont);
  SetTextColor(hDC, RGB(255, 255, 255));
  SetBkColor(hDC, 0x00000000);
  SetTextAlign(hDC, TA_LEFT | TA_TOP);

  // Margin around every cell, 0.3 of the cell height rounded up; the float
  // constant times the height is formed in double (cy = 20 gives 7, not 6).
  SIZE size = {0, 0};
  GetTextExtentPoint32A(hDC, " ", 1, &size);
  m_dwGlyphPad = static_cast<DWORD>(std::ceil(static_cast<double>(size.cy) * static_cast<double>(0.3f)));
  const DWORD m = m_dwGlyphPad;

  // Rows of glyph boxes: each cell widened by the margin on both sides.
  DWORD x = m;
  DWORD y = 0;
  char str[2] = "x";
  for (int c = 32; c < 127; ++c) {
    str[0] = static_cast<char>(c);
    GetTextExtentPoint32A(hDC, str, 1, &size);
    const DWORD cx = static_cast<DWORD>(size.cx);
    const DWORD cy = static_cast<DWORD>(size.cy);
    if (x + cx + m > m_dwAtlasWidth) {
      x = m;
      y += cy + 1;
    }
    ExtTextOutA(hDC, static_cast<int>(x), static_cast<int>(y), ETO_OPAQUE, nullptr, str, 1, nullptr);
    FLOAT* box = m_GlyphBox[c - 32];
    box[0] = static_cast<FLOAT>(static_cast<double>(x - m) / m_dwAtlasWidth);
    box[1] = static_cast<FLOAT>(static_cast<double>(y) / m_dwAtlasHeight);
    box[2] = static_cast<FLOAT>(static_cast<double>(x + cx + m) / m_dwAtlasWidth);
    box[3] = static_cast<FLOAT>(static_cast<double>(y + cy) / m_dwAtlasHeight);
    x += cx + 2 * m;
  }

  // Coverage (the blue byte of white on black) becomes the alpha of white texels.
  D3DLOCKED_RECT locked;
  std::memset(&locked, 0, sizeof(locked));
  if (SUCCEEDED(m_pAtlas->LockRect(0, &locked, nullptr, 0))) {
    if (locked.pBits && pBitmapBits) {
      BYTE* pDstRow = static_cast<BYTE*>(locked.pBits);
      for (DWORD row = 0; row < m_dwAtlasHeight; ++row) {
        WORD* pDst16 = reinterpret_cast<WORD*>(pDstRow);
        for (DWORD col = 0; col < m_dwAtlasWidth; ++col)
          *pDst16++ = GlyphTexelFromDib(pBitmapBits[m_dwAtlasWidth * row + col]);
        pDstRow += locked.Pitch;
      }
    }
    m_pAtlas->UnlockRect(0);
  }

  SelectObject(hDC, hbmOld);
  SelectObject(hDC, hFontOld);
  DeleteObject(hbmBitmap);
  DeleteObject(hFont);
  DeleteDC(hDC);
  return S_OK;
}
