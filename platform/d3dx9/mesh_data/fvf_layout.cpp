// FVF codes to vertex layouts and vertex declarations.
#include "fvf_layout.h"

namespace prism::d3dx9 {
namespace {

// Turns an FVF code into byte offsets, a stride and a vertex declaration. LayoutOf walks the
// components in their fixed memory order, adding up a running offset, and marks the layout valid
// only at the end. The size and declarator functions both start from that result and reject an
// invalid one, so they agree on which codes are accepted. The high 16 bits pass this mask because
// they hold a two-bit size code for each of eight texture sets.
constexpr DWORD kKnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                             D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 |
                             D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;

UINT TexFloats(DWORD fvf, UINT set) {
  // The two-bit codes are not the float counts themselves. A zero code falls to the default of 2,
  // so an FVF with no size bits gets two-float coordinates. The set number must be below 8 to keep
  // the shift within the DWORD.
  switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
  }
}

}  // namespace

// The early returns can leave fields partly filled, so callers must check valid before using any
// of them. For XYZ, NORMAL and one two-float texture set, the normal is at 12, the texture at 24
// and the stride is 32.
FvfLayout LayoutOf(DWORD fvf) {
  FvfLayout l;
  if (fvf & ~kKnownBits) return l;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.positionFloats = 3; break;
    case D3DFVF_XYZRHW: l.positionFloats = 4; break;
    case D3DFVF_XYZW: l.positionFloats = 4; break;
    case D3DFVF_XYZB1: l.positionFloats = 4; break;
    case D3DFVF_XYZB2: l.positionFloats = 5; break;
    case D3DFVF_XYZB3: l.positionFloats = 6; break;
    case D3DFVF_XYZB4: l.positionFloats = 7; break;
    case D3DFVF_XYZB5: l.positionFloats = 8; break;
    default: return l;
  }
  l.position = 0;
  offset = l.positionFloats * 4;
  if (fvf & D3DFVF_NORMAL) { l.normal = (int)offset; offset += 12; }
  // Point size takes up space but has no field in the layout, so D3DXDeclaratorFromFVF works out
  // its offset again. The two must be kept in step.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = (int)offset; offset += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = (int)offset; offset += 4; }
  l.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (l.texCount > 8) return l;
  for (UINT i = 0; i < l.texCount; ++i) {
    l.tex[i] = (int)offset;
    l.texFloats[i] = TexFloats(fvf, i);
    offset += l.texFloats[i] * 4;
  }
  l.stride = offset;
  l.valid = true;
  return l;
}

}  // namespace prism::d3dx9

UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF) {
  prism::d3dx9::FvfLayout l = prism::d3dx9::LayoutOf(FVF);
  return l.valid ? l.stride : 0;
}

HRESULT WINAPI D3DXDeclaratorFromFVF(DWORD FVF, D3DVERTEXELEMENT9 pDeclarator[MAX_FVF_DECL_SIZE]) {
  if (!pDeclarator) return D3DERR_INVALIDCALL;
  prism::d3dx9::FvfLayout l = prism::d3dx9::LayoutOf(FVF);
  if (!l.valid) return D3DERR_INVALIDCALL;
  int n = 0;
  auto add = [&](UINT offset, BYTE type, BYTE usage, BYTE index) {
    pDeclarator[n++] = D3DVERTEXELEMENT9{0, (WORD)offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
  };
  const DWORD pos = FVF & D3DFVF_POSITION_MASK;
  if (pos == D3DFVF_XYZRHW) {
    add(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
  } else if (pos == D3DFVF_XYZW) {
    add(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
  } else {
    add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    UINT betas = l.positionFloats - 3;
    if (betas > 0) {
      bool lastIsIndices = (FVF & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
      // Packed indices take the place of the last beta. XYZB4 with LASTBETA_UBYTE4 has 4 betas:
      // three weights at offset 12 and the indices at 24.
      UINT weights = lastIsIndices ? betas - 1 : betas;
      if (weights > 0) add(12, (BYTE)(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
      if (lastIsIndices) {
        BYTE type = (FVF & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR;
        add(12 + weights * 4, type, D3DDECLUSAGE_BLENDINDICES, 0);
      }
    }
  }
  if (l.normal >= 0) add(l.normal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  // Point size directly follows the normal, or the position block when there is no normal.
  if (FVF & D3DFVF_PSIZE) add(l.normal >= 0 ? l.normal + 12 : l.positionFloats * 4, D3DDECLTYPE_FLOAT1,
                              D3DDECLUSAGE_PSIZE, 0);
  if (l.diffuse >= 0) add(l.diffuse, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (l.specular >= 0) add(l.specular, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  for (UINT i = 0; i < l.texCount; ++i)
    add(l.tex[i], (BYTE)(D3DDECLTYPE_FLOAT1 + l.texFloats[i] - 1), D3DDECLUSAGE_TEXCOORD, (BYTE)i);
  pDeclarator[n] = D3DVERTEXELEMENT9 D3DDECL_END();
  return S_OK;
}
