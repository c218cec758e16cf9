// FVF codes and vertex declarations turned into one vertex layout form.
#include "vertex_layout.h"

#include <epoxy/gl.h>

namespace prism::d3d9 {

// Brings the two Direct3D descriptions of a vertex into one VertexLayout. LayoutFromFVF packs
// elements one after another in stream 0 and derives each offset from the sizes before it, while
// LayoutFromElements checks a declaration and copies the streams and offsets it states, leaving
// fvfStride at its default. DeclTypeSize supplies the sizes for the packing and also serves as the
// test of a valid declaration type. GLAttribFormatOf translates the same set of types into GL
// attribute formats.
int VertexLayout::Find(BYTE usage, BYTE usageIndex) const {
  for (int i = 0; i < count; ++i)
    if (attributes[i].usage == usage && attributes[i].usageIndex == usageIndex) return i;
  return -1;
}

// Zero means the type is not supported, and LayoutFromElements refuses an element on that basis. A
// type added here also needs a case in GLAttribFormatOf.
UINT DeclTypeSize(BYTE declType) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
  }
}

// The last field of a format is normalisation: a byte of 255 arrives in the shader as 255.0 for
// UBYTE4 but as 1.0 for UBYTE4N. An unknown type returns false and leaves format untouched.
bool GLAttribFormatOf(BYTE declType, GLAttribFormat& format) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1: format = {1, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT2: format = {2, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT3: format = {3, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT4: format = {4, GL_FLOAT, false}; return true;
    // A D3DCOLOR is ARGB in a DWORD: bytes B, G, R, A in memory.
    case D3DDECLTYPE_D3DCOLOR: format = {GL_BGRA, GL_UNSIGNED_BYTE, true}; return true;
    case D3DDECLTYPE_UBYTE4: format = {4, GL_UNSIGNED_BYTE, false}; return true;
    case D3DDECLTYPE_UBYTE4N: format = {4, GL_UNSIGNED_BYTE, true}; return true;
    case D3DDECLTYPE_SHORT2: format = {2, GL_SHORT, false}; return true;
    case D3DDECLTYPE_SHORT4: format = {4, GL_SHORT, false}; return true;
    case D3DDECLTYPE_SHORT2N: format = {2, GL_SHORT, true}; return true;
    case D3DDECLTYPE_SHORT4N: format = {4, GL_SHORT, true}; return true;
    case D3DDECLTYPE_USHORT2N: format = {2, GL_UNSIGNED_SHORT, true}; return true;
    case D3DDECLTYPE_USHORT4N: format = {4, GL_UNSIGNED_SHORT, true}; return true;
    // GL does not accept a size of 3 for the packed 2_10_10_10 types, so these three-component
    // types are declared with four; the top two bits arrive as w.
    case D3DDECLTYPE_UDEC3: format = {4, GL_UNSIGNED_INT_2_10_10_10_REV, false}; return true;
    case D3DDECLTYPE_DEC3N: format = {4, GL_INT_2_10_10_10_REV, true}; return true;
    case D3DDECLTYPE_FLOAT16_2: format = {2, GL_HALF_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT16_4: format = {4, GL_HALF_FLOAT, false}; return true;
    default: return false;
  }
}

namespace {

// The element starts at the current offset, which then moves past it, so the order of the calls is
// the order of the fields in memory.
void Add(VertexLayout& layout, WORD& offset, BYTE type, BYTE usage, BYTE usageIndex) {
  layout.attributes[layout.count++] = {0, offset, type, usage, usageIndex};
  offset = static_cast<WORD>(offset + DeclTypeSize(type));
}

}  // namespace

bool LayoutFromFVF(DWORD fvf, VertexLayout& layout) {
  layout = VertexLayout();
  // XYZW shares bit 0x4000 with RESERVED2, so that bit is left out of this test and checked
  // against the position below.
  if (fvf & (D3DFVF_RESERVED0 | (D3DFVF_RESERVED2 & ~D3DFVF_XYZW))) return false;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field is four bits wide and could hold up to 15, hence the explicit limit.
  if (position == 0 || texCount > 8) return false;
  // Bit 0x4000 is valid only as part of XYZW (0x4002); a code such as 0x4004 passes the reserved
  // test and is refused here.
  if ((position & 0x4000) && position != D3DFVF_XYZW) return false;

  WORD offset = 0;
  switch (position) {
    case D3DFVF_XYZ: Add(layout, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW:
      Add(layout, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
      layout.pretransformed = true;
      break;
    case D3DFVF_XYZW: Add(layout, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    default: {
      // XYZB1..XYZB5: position then 1-5 blend values; with a LASTBETA flag the
      // last one holds packed blend indices.
      Add(layout, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The XYZB codes follow XYZRHW (4) in steps of 2: XYZB3 is 10, and (10 - 4) / 2 gives 3.
      const int betas = static_cast<int>((position - D3DFVF_XYZRHW) / 2);
      const bool lastIndices = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
      const int weights = lastIndices ? betas - 1 : betas;
      // XYZB1 with a LASTBETA flag has no weights left, only indices, so no weight element is
      // added.
      if (weights > 0)
        Add(layout, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1),
            D3DDECLUSAGE_BLENDWEIGHT, 0);
      if (lastIndices)
        Add(layout, offset,
            (fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
            D3DDECLUSAGE_BLENDINDICES, 0);
      break;
    }
  }
  // An FVF vertex stores its fields in this fixed order whatever the code; moving one of these
  // lines would shift the offsets of those after it.
  if (fvf & D3DFVF_NORMAL) Add(layout, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) Add(layout, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) Add(layout, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) Add(layout, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  for (UINT i = 0; i < texCount; ++i) {
    // Indexed by the two-bit size code, in which 0 stands for two floats, so a set with no stated
    // size becomes FLOAT2.
    static constexpr BYTE kTypeOfFormat[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
                                              D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
    // Set i keeps its size code in bits 16 + 2i and 17 + 2i: set 0 uses bits 16 and 17, set 7 bits
    // 30 and 31.
    const DWORD format = (fvf >> (16 + 2 * i)) & 3;
    Add(layout, offset, kTypeOfFormat[format], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  layout.fvfStride = offset;
  layout.streamMask = 1;
  return true;
}

HRESULT LayoutFromElements(const D3DVERTEXELEMENT9* elements, VertexLayout& layout,
                           UINT* elementCount) {
  layout = VertexLayout();
  if (!elements) return D3DERR_INVALIDCALL;
  // One step more than the longest declaration, so that a full one can still have its end marker
  // read.
  for (UINT i = 0; i < MAXD3DDECLLENGTH + 1; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED) {
      if (elementCount) *elementCount = i + 1;
      return D3D_OK;
    }
    // Reached when the entry after a full declaration is not the end marker; leaving before the
    // append keeps that entry out of the layout.
    if (i == MAXD3DDECLLENGTH) break;
    // The stream limit also keeps the shift for streamMask in range, and it refuses stream 0xFF
    // when the type is not UNUSED.
    if (e.Stream >= 16 || DeclTypeSize(e.Type) == 0 || e.Usage > MAXD3DDECLUSAGE ||
        e.UsageIndex > MAXD3DDECLUSAGEINDEX || e.Method > MAXD3DDECLMETHOD)
      return D3DERR_INVALIDCALL;
    if (e.Usage == D3DDECLUSAGE_POSITIONT) layout.pretransformed = true;
    layout.attributes[layout.count++] = {static_cast<BYTE>(e.Stream), e.Offset, e.Type, e.Usage,
                                         e.UsageIndex};
    layout.streamMask |= 1u << e.Stream;
  }
  // No end marker was found, so the elements gathered so far are dropped.
  layout = VertexLayout();
  return D3DERR_INVALIDCALL;
}

}  // namespace prism::d3d9
