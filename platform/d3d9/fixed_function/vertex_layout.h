// Vertex layouts: what an FVF code or a vertex declaration puts where in each
// stream, and the GL attribute format of each Direct3D element type.
#pragma once

#include <d3d9.h>

namespace prism::d3d9 {

struct VertexAttribute {
  BYTE stream;
  WORD offset;
  BYTE type;  // D3DDECLTYPE
  BYTE usage;  // D3DDECLUSAGE
  BYTE usageIndex;
};

struct VertexLayout {
  VertexAttribute attributes[MAXD3DDECLLENGTH];
  int count = 0;
  UINT fvfStride = 0;  // the vertex size of an FVF layout, 0 for declarations
  bool pretransformed = false;  // positions are XYZRHW / POSITIONT
  DWORD streamMask = 0;  // streams the layout reads

  // Index of the attribute with the given semantic, -1 when there is none.
  int Find(BYTE usage, BYTE usageIndex) const;
};

// Layout of an FVF code; false for codes that describe no drawable vertex
// (no position, reserved bits, more than eight coordinate sets).
bool LayoutFromFVF(DWORD fvf, VertexLayout& layout);

// Layout of a D3DDECL_END-terminated element list; *elementCount receives the
// number of elements including the terminator. D3DERR_INVALIDCALL for types,
// usages or streams out of range, and for lists without a terminator.
HRESULT LayoutFromElements(const D3DVERTEXELEMENT9* elements, VertexLayout& layout,
                           UINT* elementCount);

UINT DeclTypeSize(BYTE declType);  // bytes, 0 for unknown types

struct GLAttribFormat {
  int size;  // components, or GL_BGRA for D3DCOLOR
  unsigned type;  // GL component type
  bool normalized;
};
bool GLAttribFormatOf(BYTE declType, GLAttribFormat& format);

}  // namespace prism::d3d9
