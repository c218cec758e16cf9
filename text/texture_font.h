// CTextureFont: 2D text drawn with a Direct3D 9 device from one glyph atlas
// texture that holds every printable ASCII character, built with GDI at run time.
#pragma once

#include <d3d9.h>

// Style flags of the constructor.
#define TFS_BOLD 0x0001
#define TFS_ITALIC 0x0002
#define TFS_DEPTHTEST 0x0004

// Flags of DrawString.
#define TFD_CENTER_X 0x0001
#define TFD_CENTER_Y 0x0002
#define TFD_BILINEAR 0x0008

// One corner of a glyph quad: pre-transformed position, colour, atlas coordinates.
struct GlyphVertex {
  FLOAT x, y, z, rhw;
  D3DCOLOR colour;
  FLOAT u, v;
};
static_assert(sizeof(GlyphVertex) == 28, "GlyphVertex is 28 bytes");
#define D3DFVF_GLYPHVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)

GlyphVertex MakeGlyphVertex(FLOAT x, FLOAT y, FLOAT z, FLOAT rhw, D3DCOLOR colour, FLOAT u, FLOAT v);

// The A4R4G4B4 atlas texel of a pixel the rasteriser drew white on black: the
// upper four bits of the blue byte are the alpha of a white texel.
WORD GlyphTexelFromDib(DWORD dibPixel);

class CTextureFont {
 public:
  // Copies the face name (at most 79 characters kept); no device resources yet.
  CTextureFont(const char* pszFace, DWORD dwPointSize, DWORD dwStyle = 0);
  // Releases the volatile objects, then the device objects.
  ~CTextureFont();
  CTextureFont(const CTextureFont&) = delete;
  CTextureFont& operator=(const CTextureFont&) = delete;

  // Called after each device creation: builds the glyph atlas (managed pool, so
  // it survives resets) and the glyph table. DestroyDeviceObjects comes first
  // when a font is given a new device.
  HRESULT InitDeviceObjects(IDirect3DDevice9* pDevice);
  // Called after creation and after every reset: makes the vertex buffer and the
  // two state blocks. Needs a successful InitDeviceObjects.
  HRESULT RestoreVolatileObjects();
  // Called before every reset and before the device goes; always S_OK.
  HRESULT ReleaseVolatileObjects();
  // Called before the device is released: releases the atlas, forgets the device.
  HRESULT DestroyDeviceObjects();

  // Draws one string with the top-left of its first cell at (x, y), inside a
  // scene the caller has begun; the caller's device settings are put back.
  HRESULT DrawString(FLOAT x, FLOAT y, D3DCOLOR dwColor, const char* pszText, DWORD dwFlags = 0);

  // Members, in their published order (read by tests; the scene uses the operations).
  char m_szFace[80];
  DWORD m_dwPointSize;
  DWORD m_dwStyle;
  IDirect3DDevice9* m_pDevice;  // not reference counted
  IDirect3DTexture9* m_pAtlas;
  IDirect3DVertexBuffer9* m_pQuadBuffer;
  DWORD m_dwAtlasWidth;
  DWORD m_dwAtlasHeight;
  FLOAT m_fAtlasScale;
  FLOAT m_GlyphBox[95][4];  // left, top, right, bottom in texture coordinates, index = code - 32
  DWORD m_dwGlyphPad;
  IDirect3DStateBlock9* m_pPriorState;
  IDirect3DStateBlock9* m_pTextState;

 private:
  // The 30 settings both state blocks record, in their order.
  void IssueTextSettings();
};
