// D3DX 9 sprites: textured rectangles drawn in screen space (or in the
// scene's object space), batched by texture and drawn at Flush or End.
#pragma once

#include <d3d9.h>

#include "core.h"
#include "math.h"

#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1 << 8)

// {BA0B762D-7D28-43EC-B9DC-2F84443B0614}
DEFINE_GUID(IID_ID3DXSprite, 0xba0b762d, 0x7d28, 0x43ec, 0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14);

struct ID3DXSprite : public IUnknown {
  STDMETHOD(GetDevice)(THIS_ LPDIRECT3DDEVICE9* ppDevice) PURE;
  STDMETHOD(GetTransform)(THIS_ D3DXMATRIX* pTransform) PURE;
  STDMETHOD(SetTransform)(THIS_ const D3DXMATRIX* pTransform) PURE;
  STDMETHOD(SetWorldViewRH)(THIS_ const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) PURE;
  STDMETHOD(SetWorldViewLH)(THIS_ const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) PURE;
  STDMETHOD(Begin)(THIS_ DWORD Flags) PURE;
  STDMETHOD(Draw)(THIS_ LPDIRECT3DTEXTURE9 pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                  const D3DXVECTOR3* pPosition, D3DCOLOR Color) PURE;
  STDMETHOD(Flush)(THIS) PURE;
  STDMETHOD(End)(THIS) PURE;
  STDMETHOD(OnLostDevice)(THIS) PURE;
  STDMETHOD(OnResetDevice)(THIS) PURE;
};
typedef ID3DXSprite* LPD3DXSPRITE;

HRESULT WINAPI D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite);
