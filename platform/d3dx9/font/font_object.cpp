// ID3DXFont: a GDI font of the layer selected into a memory DC, its glyphs in
// a glyph cache, text laid out as DrawText lays it out and drawn glyph by
// glyph through a sprite.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "d3d9/com_object.h"
#include "glyph_cache.h"
#include "win32/gdi_font.h"
#include "win32/text_layout.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

std::string Narrow(LPCWSTR text, size_t length) {
  std::string out(length, '\0');
  for (size_t i = 0; i < length; ++i) out[i] = gdi::UnicodeToAnsi((uint32_t)text[i]);
  return out;
}

class FontObject final : public d3d9::DeviceChild<ID3DXFont> {
 public:
  FontObject(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc) : DeviceChild(device), m_desc(desc) {}

  HRESULT Init() {
    LOGFONTA logFont{};
    logFont.lfHeight = m_desc.Height;
    logFont.lfWidth = (LONG)m_desc.Width;
    logFont.lfWeight = (LONG)m_desc.Weight;
    logFont.lfItalic = m_desc.Italic ? TRUE : FALSE;
    logFont.lfCharSet = m_desc.CharSet;
    logFont.lfOutPrecision = m_desc.OutputPrecision;
    logFont.lfQuality = m_desc.Quality;
    logFont.lfPitchAndFamily = m_desc.PitchAndFamily;
    std::memcpy(logFont.lfFaceName, m_desc.FaceName, LF_FACESIZE);
    logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_font = CreateFontIndirectA(&logFont);
    if (!m_font) return D3DERR_INVALIDCALL;
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc) return E_OUTOFMEMORY;
    m_oldFont = SelectObject(m_dc, m_font);
    ::GetTextMetricsA(m_dc, &m_metrics);
    HRESULT hr = D3DXCreateSprite(Device(), m_sprite.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    m_glyphs = std::make_unique<GlyphCache>(Device(), m_dc, m_font);
    return D3D_OK;
  }

  STDMETHODIMP GetDevice(LPDIRECT3DDEVICE9* ppDevice) override { return GetDeviceRef(ppDevice); }
  STDMETHODIMP GetDescA(D3DXFONT_DESCA* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
  }
  STDMETHODIMP GetDescW(D3DXFONT_DESCW* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    std::memcpy(pDesc, &m_desc, offsetof(D3DXFONT_DESCA, FaceName));
    for (int i = 0; i < LF_FACESIZE; ++i) pDesc->FaceName[i] = (WCHAR)gdi::AnsiToUnicode((BYTE)m_desc.FaceName[i]);
    return D3D_OK;
  }
  STDMETHODIMP_(BOOL) GetTextMetricsA(TEXTMETRICA* pTextMetrics) override {
    if (!pTextMetrics) return FALSE;
    *pTextMetrics = m_metrics;
    return TRUE;
  }
  STDMETHODIMP_(BOOL) GetTextMetricsW(TEXTMETRICW* pTextMetrics) override {
    if (!pTextMetrics) return FALSE;
    std::memcpy(pTextMetrics, &m_metrics, offsetof(TEXTMETRICA, tmFirstChar));
    pTextMetrics->tmFirstChar = (WCHAR)gdi::AnsiToUnicode(m_metrics.tmFirstChar);
    pTextMetrics->tmLastChar = (WCHAR)gdi::AnsiToUnicode(m_metrics.tmLastChar);
    pTextMetrics->tmDefaultChar = (WCHAR)gdi::AnsiToUnicode(m_metrics.tmDefaultChar);
    pTextMetrics->tmBreakChar = (WCHAR)gdi::AnsiToUnicode(m_metrics.tmBreakChar);
    pTextMetrics->tmItalic = m_metrics.tmItalic;
    pTextMetrics->tmUnderlined = m_metrics.tmUnderlined;
    pTextMetrics->tmStruckOut = m_metrics.tmStruckOut;
    pTextMetrics->tmPitchAndFamily = m_metrics.tmPitchAndFamily;
    pTextMetrics->tmCharSet = m_metrics.tmCharSet;
    return TRUE;
  }
  STDMETHODIMP_(HDC) GetDC() override { return m_dc; }

  STDMETHODIMP GetGlyphData(UINT Glyph, LPDIRECT3DTEXTURE9* ppTexture, RECT* pBlackBox, POINT* pCellInc) override {
    if (ppTexture) *ppTexture = nullptr;
    if (Glyph > 0xFF) return D3DERR_INVALIDCALL;
    const prism::d3dx9::Glyph& glyph = m_glyphs->Get((BYTE)Glyph);
    const bool inked = glyph.blackBox.right > glyph.blackBox.left;
    if (ppTexture && inked) {
      *ppTexture = m_glyphs->Page(glyph.page);
      (*ppTexture)->AddRef();
    }
    if (pBlackBox) *pBlackBox = glyph.blackBox;
    if (pCellInc) *pCellInc = POINT{glyph.advance, 0};
    return D3D_OK;
  }
  STDMETHODIMP PreloadCharacters(UINT First, UINT Last) override {
    if (First > Last) return D3D_OK;
    for (UINT c = First; c <= std::min<UINT>(Last, 0xFF); ++c) m_glyphs->Get((BYTE)c);
    return D3D_OK;
  }
  STDMETHODIMP PreloadGlyphs(UINT First, UINT Last) override { return PreloadCharacters(First, Last); }
  STDMETHODIMP PreloadTextA(LPCSTR pString, INT Count) override {
    if (!pString) return D3DERR_INVALIDCALL;
    const size_t length = Count < 0 ? std::strlen(pString) : (size_t)Count;
    for (size_t i = 0; i < length; ++i) m_glyphs->Get((BYTE)pString[i]);
    return D3D_OK;
  }
  STDMETHODIMP PreloadTextW(LPCWSTR pString, INT Count) override {
    if (!pString) return D3DERR_INVALIDCALL;
    const std::string text = Narrow(pString, Count < 0 ? std::wcslen(pString) : (size_t)Count);
    return PreloadTextA(text.c_str(), (INT)text.size());
  }

  STDMETHODIMP_(INT) DrawTextA(LPD3DXSPRITE pSprite, LPCSTR pString, INT Count, LPRECT pRect, DWORD Format,
                               D3DCOLOR Color) override {
    if (!pString || Count < -1) return 0;
    return DrawString(pSprite, std::string(pString, Count < 0 ? std::strlen(pString) : (size_t)Count), pRect, Format,
                      Color);
  }
  STDMETHODIMP_(INT) DrawTextW(LPD3DXSPRITE pSprite, LPCWSTR pString, INT Count, LPRECT pRect, DWORD Format,
                               D3DCOLOR Color) override {
    if (!pString || Count < -1) return 0;
    return DrawString(pSprite, Narrow(pString, Count < 0 ? std::wcslen(pString) : (size_t)Count), pRect, Format,
                      Color);
  }

  STDMETHODIMP OnLostDevice() override { return m_sprite->OnLostDevice(); }
  STDMETHODIMP OnResetDevice() override { return m_sprite->OnResetDevice(); }

 private:
  ~FontObject() override {
    m_glyphs.reset();
    if (m_dc) {
      SelectObject(m_dc, m_oldFont);
      DeleteDC(m_dc);
    }
    if (m_font) DeleteObject(m_font);
  }
  bool HasInterface(REFIID riid) const override { return riid == IID_ID3DXFont; }

  // Where the pen goes after a character at x on a line starting at start:
  // tabs (with DT_EXPANDTABS) to the next stop of eight average characters.
  int Advance(BYTE c, int x, int start, DWORD format) {
    if (c == '\t' && (format & DT_EXPANDTABS)) {
      const int stop = std::max<int>(1, 8 * m_metrics.tmAveCharWidth);
      return start + ((x - start) / stop + 1) * stop;
    }
    return x + m_glyphs->Get(c).advance;
  }
  int Measure(const std::string& line, DWORD format) {
    int x = 0;
    for (char c : line) x = Advance((BYTE)c, x, 0, format);
    return x;
  }

  INT DrawString(ID3DXSprite* sprite, std::string text, LPRECT pRect, DWORD format, D3DCOLOR color) {
    if (text.empty()) return 0;
    if (!(format & DT_NOPREFIX)) text = gdi::StripPrefixes(text);
    RECT rect = pRect ? *pRect : RECT{0, 0, 0, 0};
    if (!pRect) format |= DT_NOCLIP;
    const auto lines = gdi::BreakTextLines(text, format, rect.right - rect.left,
                                           [&](const std::string& piece) { return Measure(piece, format); });
    const int lineHeight = m_metrics.tmHeight;
    const int height = lineHeight * (int)lines.size();
    if (format & DT_CALCRECT) {
      int widest = 0;
      for (const std::string& line : lines) widest = std::max(widest, Measure(line, format));
      if (pRect) {
        pRect->right = pRect->left + widest;
        pRect->bottom = pRect->top + height;
      }
      return height;
    }

    int top = rect.top;
    if (format & DT_SINGLELINE) {
      if (format & DT_VCENTER) top = rect.top + (rect.bottom - rect.top - height) / 2;
      else if (format & DT_BOTTOM) top = rect.bottom - height;
    }
    const bool own = sprite == nullptr;
    if (own) {
      sprite = m_sprite.Get();
      if (FAILED(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE))) return 0;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const int width = Measure(lines[i], format);
      int x = rect.left;
      if (format & DT_CENTER) x = rect.left + (rect.right - rect.left - width) / 2;
      else if (format & DT_RIGHT) x = rect.right - width;
      const int start = x, y = top + lineHeight * (int)i;
      for (char c : lines[i]) {
        DrawGlyph(sprite, (BYTE)c, x, y, rect, format, color);
        x = Advance((BYTE)c, x, start, format);
      }
    }
    if (own) sprite->End();
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect.top + height;
    return height;
  }

  // One glyph with its cell's top-left corner at (x, y), cut to the
  // rectangle unless DT_NOCLIP.
  void DrawGlyph(ID3DXSprite* sprite, BYTE c, int x, int y, const RECT& clip, DWORD format, D3DCOLOR color) {
    if (c == '\t' && (format & DT_EXPANDTABS)) return;
    const prism::d3dx9::Glyph& glyph = m_glyphs->Get(c);
    if (glyph.blackBox.right <= glyph.blackBox.left) return;
    RECT source = glyph.blackBox;
    int left = x + glyph.offset.x, glyphTop = y + glyph.offset.y;
    if (!(format & DT_NOCLIP)) {
      const int cutLeft = std::max<int>(0, clip.left - left), cutTop = std::max<int>(0, clip.top - glyphTop);
      const int right = left + (source.right - source.left), bottom = glyphTop + (source.bottom - source.top);
      source.left += cutLeft;
      source.top += cutTop;
      source.right -= std::max<int>(0, right - clip.right);
      source.bottom -= std::max<int>(0, bottom - clip.bottom);
      if (source.right <= source.left || source.bottom <= source.top) return;
      left += cutLeft;
      glyphTop += cutTop;
    }
    const D3DXVECTOR3 position((float)left, (float)glyphTop, 0);
    sprite->Draw(m_glyphs->Page(glyph.page), &source, nullptr, &position, color);
  }

  D3DXFONT_DESCA m_desc;
  HFONT m_font = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_oldFont = nullptr;
  TEXTMETRICA m_metrics{};
  ComPtr<ID3DXSprite> m_sprite;
  std::unique_ptr<GlyphCache> m_glyphs;
};

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCA* pDesc, LPD3DXFONT* ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pDevice || !pDesc) return D3DERR_INVALIDCALL;
  auto* font = new (std::nothrow) prism::d3dx9::FontObject(pDevice, *pDesc);
  if (!font) return E_OUTOFMEMORY;
  const HRESULT hr = font->Init();
  if (FAILED(hr)) {
    font->Release();
    return hr;
  }
  *ppFont = font;
  return D3D_OK;
}

HRESULT WINAPI D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCSTR pFaceName, LPD3DXFONT* ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pFaceName) return D3DERR_INVALIDCALL;
  D3DXFONT_DESCA desc{};
  desc.Height = Height;
  desc.Width = Width;
  desc.Weight = Weight;
  desc.MipLevels = MipLevels;
  desc.Italic = Italic;
  desc.CharSet = (BYTE)CharSet;
  desc.OutputPrecision = (BYTE)OutputPrecision;
  desc.Quality = (BYTE)Quality;
  desc.PitchAndFamily = (BYTE)PitchAndFamily;
  std::strncpy(desc.FaceName, pFaceName, LF_FACESIZE - 1);
  return D3DXCreateFontIndirectA(pDevice, &desc, ppFont);
}

HRESULT WINAPI D3DXCreateFontIndirectW(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCW* pDesc, LPD3DXFONT* ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pDesc) return D3DERR_INVALIDCALL;
  D3DXFONT_DESCA desc{};
  std::memcpy(&desc, pDesc, offsetof(D3DXFONT_DESCA, FaceName));
  for (int i = 0; i < LF_FACESIZE - 1 && pDesc->FaceName[i]; ++i)
    desc.FaceName[i] = prism::gdi::UnicodeToAnsi((uint32_t)pDesc->FaceName[i]);
  return D3DXCreateFontIndirectA(pDevice, &desc, ppFont);
}

HRESULT WINAPI D3DXCreateFontW(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCWSTR pFaceName, LPD3DXFONT* ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pFaceName) return D3DERR_INVALIDCALL;
  const std::string face = prism::d3dx9::Narrow(pFaceName, std::min<size_t>(std::wcslen(pFaceName), LF_FACESIZE - 1));
  return D3DXCreateFontA(pDevice, Height, Width, Weight, MipLevels, Italic, CharSet, OutputPrecision, Quality,
                         PitchAndFamily, face.c_str(), ppFont);
}
