// Vertex layouts of FVF codes and declarations: offsets, strides, semantics.
#include "vertex_layout.h"

#include <gtest/gtest.h>

namespace prism::d3d9 {
namespace {

// Compares the layouts built by LayoutFromFVF and LayoutFromElements with values worked out by
// hand. For FVF codes it checks the stride and the last element only: offsets are running sums, so
// a wrong size earlier in the vertex shifts both. Further tests cover FVF codes that must be
// refused and a declaration spread over two streams.
TEST(VertexLayout, FvfStridesAndOffsets) {
  struct Case {
    DWORD fvf;
    UINT stride;
    BYTE usage;  // of the last element
    BYTE usageIndex;
    WORD lastOffset;
  };
  // Worked example: XYZB3 with LASTBETA_UBYTE4 is 12 bytes of position and two float weights up to
  // offset 20, then 4 bytes of indices, giving a stride of 24.
  const Case cases[] = {
      // The glyph vertex: XYZRHW, DIFFUSE, TEX1.
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, D3DDECLUSAGE_TEXCOORD, 0, 20},
      // The light marker: XYZRHW, DIFFUSE.
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20, D3DDECLUSAGE_COLOR, 0, 16},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, D3DDECLUSAGE_TEXCOORD, 0, 24},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 20, D3DDECLUSAGE_COLOR, 1, 16},
      {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 28,
       D3DDECLUSAGE_TEXCOORD, 1, 24},
      {D3DFVF_XYZ | D3DFVF_TEX8, 12 + 8 * 8, D3DDECLUSAGE_TEXCOORD, 7, 12 + 7 * 8},
      {D3DFVF_XYZB2 | D3DFVF_NORMAL, 32, D3DDECLUSAGE_NORMAL, 0, 20},
      {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4, 24, D3DDECLUSAGE_BLENDINDICES, 0, 20},
      {D3DFVF_XYZW | D3DFVF_PSIZE, 20, D3DDECLUSAGE_PSIZE, 0, 16},
  };
  for (const Case& c : cases) {
    VertexLayout layout;
    // Stops the test on a refusal, because a refused code leaves no elements and count - 1 below
    // would index before the array.
    ASSERT_TRUE(LayoutFromFVF(c.fvf, layout)) << std::hex << c.fvf;
    EXPECT_EQ(layout.fvfStride, c.stride) << std::hex << c.fvf;
    const VertexAttribute& last = layout.attributes[layout.count - 1];
    EXPECT_EQ(last.usage, c.usage) << std::hex << c.fvf;
    EXPECT_EQ(last.usageIndex, c.usageIndex) << std::hex << c.fvf;
    EXPECT_EQ(last.offset, c.lastOffset) << std::hex << c.fvf;
  }
  VertexLayout pre;
  ASSERT_TRUE(LayoutFromFVF(D3DFVF_XYZRHW, pre));
  EXPECT_TRUE(pre.pretransformed);
  EXPECT_EQ(pre.attributes[0].usage, D3DDECLUSAGE_POSITIONT);
}

TEST(VertexLayout, FvfCodesWithoutAVertexAreRefused) {
  VertexLayout layout;
  // In order: no bits at all, a colour without a position, nine texture coordinate sets where
  // eight is the limit, and the two reserved bits 0x1 and 0x2000.
  for (DWORD fvf : {DWORD{0}, DWORD{D3DFVF_DIFFUSE}, DWORD{D3DFVF_XYZ | 0x900}, DWORD{D3DFVF_XYZ | 1},
                    DWORD{D3DFVF_XYZ | 0x2000}})
    EXPECT_FALSE(LayoutFromFVF(fvf, layout)) << std::hex << fvf;
}

TEST(VertexLayout, DeclarationElementsGiveTheirStreamsAndSemantics) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {1, 4, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
      D3DDECL_END()};
  VertexLayout layout;
  UINT n = 0;
  ASSERT_EQ(LayoutFromElements(elements, layout, &n), D3D_OK);
  // The count includes the end marker: three elements plus one.
  EXPECT_EQ(n, 4u);
  // Streams 0 and 1 set bits 0 and 1, and the second element from stream 1 adds nothing new.
  EXPECT_EQ(layout.streamMask, 3u);
  // Find returns the position in the attribute array, so the third element gives 2, although its
  // usage index is 3.
  EXPECT_EQ(layout.Find(D3DDECLUSAGE_TEXCOORD, 3), 2);
}

}  // namespace
}  // namespace prism::d3d9
