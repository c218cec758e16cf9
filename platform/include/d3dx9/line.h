// D3DX 9 lines: screen-space polylines of any width with a repeating 32-bit
// pattern, drawn as quads (width above 1) or device lines (width 1 or less).
#pragma once

#include <d3d9.h>

#include "core.h"
#include "math.h"

// {D379BA7F-9042-4AC4-9F5E-58192A4C6BD8}
DEFINE_GUID(IID_ID3DXLine, 0xd379ba7f, 0x9042, 0x4ac4, 0x9f, 0x5e, 0x58, 0x19, 0x2a, 0x4c, 0x6b, 0xd8);

struct ID3DXLine : public IUnknown {
  STDMETHOD(GetDevice)(THIS_ LPDIRECT3DDEVICE9* ppDevice) PURE;
  STDMETHOD(Begin)(THIS) PURE;
  // A polyline through the points in pixels; outside Begin/End it brackets itself.
  STDMETHOD(Draw)(THIS_ const D3DXVECTOR2* pVertexList, DWORD dwVertexListCount, D3DCOLOR Color) PURE;
  // The points moved by the matrix to clip space, then drawn on the viewport.
  STDMETHOD(DrawTransform)(THIS_ const D3DXVECTOR3* pVertexList, DWORD dwVertexListCount,
                           const D3DXMATRIX* pTransform, D3DCOLOR Color) PURE;
  // Bit i (from the least significant) draws the i-th pixel of every 32 along
  // the polyline, each bit PatternScale pixels long; 0xFFFFFFFF is solid.
  STDMETHOD(SetPattern)(THIS_ DWORD dwPattern) PURE;
  STDMETHOD_(DWORD, GetPattern)(THIS) PURE;
  STDMETHOD(SetPatternScale)(THIS_ FLOAT fPatternScale) PURE;
  STDMETHOD_(FLOAT, GetPatternScale)(THIS) PURE;
  STDMETHOD(SetWidth)(THIS_ FLOAT fWidth) PURE;
  STDMETHOD_(FLOAT, GetWidth)(THIS) PURE;
  STDMETHOD(SetAntialias)(THIS_ BOOL bAntialias) PURE;
  STDMETHOD_(BOOL, GetAntialias)(THIS) PURE;
  STDMETHOD(SetGLLines)(THIS_ BOOL bGLLines) PURE;
  STDMETHOD_(BOOL, GetGLLines)(THIS) PURE;
  STDMETHOD(End)(THIS) PURE;
  STDMETHOD(OnLostDevice)(THIS) PURE;
  STDMETHOD(OnResetDevice)(THIS) PURE;
};
typedef ID3DXLine* LPD3DXLINE;

HRESULT WINAPI D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, LPD3DXLINE* ppLine);
