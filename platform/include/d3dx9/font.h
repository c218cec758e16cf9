// D3DX 9 fonts: text drawn from glyphs rasterised by the layer's GDI fonts
// into textures, placed as GDI's DrawText places them, drawn through a
// sprite (the caller's or the font's own).
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "core.h"
#include "sprite.h"

typedef struct _D3DXFONT_DESCA {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  CHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCA, *LPD3DXFONT_DESCA;

typedef struct _D3DXFONT_DESCW {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  WCHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCW, *LPD3DXFONT_DESCW;

typedef D3DXFONT_DESCA D3DXFONT_DESC;
typedef LPD3DXFONT_DESCA LPD3DXFONT_DESC;

// {D79DBB70-5F21-4D36-BBC2-FF525C213CDC}
DEFINE_GUID(IID_ID3DXFont, 0xd79dbb70, 0x5f21, 0x4d36, 0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc);

struct ID3DXFont : public IUnknown {
  STDMETHOD(GetDevice)(THIS_ LPDIRECT3DDEVICE9* ppDevice) PURE;
  STDMETHOD(GetDescA)(THIS_ D3DXFONT_DESCA* pDesc) PURE;
  STDMETHOD(GetDescW)(THIS_ D3DXFONT_DESCW* pDesc) PURE;
  STDMETHOD_(BOOL, GetTextMetricsA)(THIS_ TEXTMETRICA* pTextMetrics) PURE;
  STDMETHOD_(BOOL, GetTextMetricsW)(THIS_ TEXTMETRICW* pTextMetrics) PURE;
  STDMETHOD_(HDC, GetDC)(THIS) PURE;
  // Glyph: a character code of the font's character set (the layer's fonts
  // have no separate glyph indices).
  STDMETHOD(GetGlyphData)(THIS_ UINT Glyph, LPDIRECT3DTEXTURE9* ppTexture, RECT* pBlackBox, POINT* pCellInc) PURE;
  STDMETHOD(PreloadCharacters)(THIS_ UINT First, UINT Last) PURE;
  STDMETHOD(PreloadGlyphs)(THIS_ UINT First, UINT Last) PURE;
  STDMETHOD(PreloadTextA)(THIS_ LPCSTR pString, INT Count) PURE;
  STDMETHOD(PreloadTextW)(THIS_ LPCWSTR pString, INT Count) PURE;
  // Count -1: up to the terminating zero. pRect null: at (0, 0), unclipped.
  // Returns the height of the text, 0 on failure.
  STDMETHOD_(INT, DrawTextA)(THIS_ LPD3DXSPRITE pSprite, LPCSTR pString, INT Count, LPRECT pRect, DWORD Format,
                             D3DCOLOR Color) PURE;
  STDMETHOD_(INT, DrawTextW)(THIS_ LPD3DXSPRITE pSprite, LPCWSTR pString, INT Count, LPRECT pRect, DWORD Format,
                             D3DCOLOR Color) PURE;
  STDMETHOD(OnLostDevice)(THIS) PURE;
  STDMETHOD(OnResetDevice)(THIS) PURE;
};
typedef ID3DXFont* LPD3DXFONT;

HRESULT WINAPI D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCSTR pFaceName, LPD3DXFONT* ppFont);
HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCA* pDesc, LPD3DXFONT* ppFont);
// The wide forms take the face name through code page 1252.
HRESULT WINAPI D3DXCreateFontW(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCWSTR pFaceName, LPD3DXFONT* ppFont);
HRESULT WINAPI D3DXCreateFontIndirectW(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCW* pDesc, LPD3DXFONT* ppFont);
#define D3DXCreateFont D3DXCreateFontA
#define D3DXCreateFontIndirect D3DXCreateFontIndirectA
