// Vertex layouts of FVF codes and declarations: offsets, strides, semantics.
#include "d3d9/pipeline.h"
#include "d3d9/vertex_layout.h"

#include <gtest/gtest.h>

namespace prism::d3d9 {
namespace {

// Tests the layout code without a device. LayoutFromFVF and LayoutFromElements both fill a
// VertexLayout, from an FVF code or from an element list, and the tests read its attributes,
// strides and stream mask. A Pipeline object stands alone for the tests that create, bind and
// release declarations. Bad input has to come back as false or D3DERR_INVALIDCALL.
TEST(VertexLayout, FvfStridesAndOffsets) {
  struct Case {
    DWORD fvf;
    UINT stride;
    BYTE usage;  // of the last element
    BYTE usageIndex;
    WORD lastOffset;
  };
  // Each stride is the last offset plus the size of the last element. For the glyph vertex, 16
  // bytes of position and 4 of colour put the texture coordinate at 20, and its 8 bytes end at 28.
  // With XYZB3 and LASTBETA_UBYTE4 the third beta holds the indices: 12 bytes of position and two
  // float weights put them at 20, and the stride is 24.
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
    ASSERT_TRUE(LayoutFromFVF(c.fvf, layout)) << std::hex << c.fvf;
    EXPECT_EQ(layout.fvfStride, c.stride) << std::hex << c.fvf;
    // Checking the last attribute is enough to catch a wrong size earlier on, since any such error
    // shifts its offset.
    const VertexAttribute& last = layout.attributes[layout.count - 1];
    EXPECT_EQ(last.usage, c.usage) << std::hex << c.fvf;
    EXPECT_EQ(last.usageIndex, c.usageIndex) << std::hex << c.fvf;
    EXPECT_EQ(last.offset, c.lastOffset) << std::hex << c.fvf;
  }
  // Position with RHW is already in screen space, so it needs both the flag and the POSITIONT
  // usage rather than POSITION.
  VertexLayout pre;
  ASSERT_TRUE(LayoutFromFVF(D3DFVF_XYZRHW, pre));
  EXPECT_TRUE(pre.pretransformed);
  EXPECT_EQ(pre.attributes[0].usage, D3DDECLUSAGE_POSITIONT);
}

TEST(VertexLayout, FvfCodesWithoutAVertexAreRefused) {
  VertexLayout layout;
  // The first two codes have no position. The others add bits to D3DFVF_XYZ, which is valid alone,
  // so the added bits must cause the refusal.
  for (DWORD fvf : {DWORD{0}, DWORD{D3DFVF_DIFFUSE}, DWORD{D3DFVF_XYZ | 0x900}, DWORD{D3DFVF_XYZ | 1},
                    DWORD{D3DFVF_XYZ | 0x2000}})
    EXPECT_FALSE(LayoutFromFVF(fvf, layout)) << std::hex << fvf;
}

TEST(VertexLayout, DeclarationsKeepTheirElements) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {1, 4, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
      D3DDECL_END()};
  Pipeline pipeline;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(pipeline.CreateVertexDeclaration(elements, &declaration), D3D_OK);
  UINT count = 0;
  ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 4u);
  D3DVERTEXELEMENT9 copy[4] = {};
  ASSERT_EQ(declaration->GetDeclaration(copy, &count), D3D_OK);
  EXPECT_EQ(copy[2].Offset, 4);
  EXPECT_EQ(copy[2].UsageIndex, 3);
  EXPECT_EQ(copy[3].Stream, 0xFF);

  ASSERT_EQ(pipeline.SetFVF(D3DFVF_XYZ), D3D_OK);
  ASSERT_EQ(pipeline.SetVertexDeclaration(declaration), D3D_OK);
  // Nonzero beforehand, so the 0 below must have been written by GetFVF.
  DWORD fvf = 1;
  pipeline.GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);  // a declaration replaces the FVF
  IDirect3DVertexDeclaration9* bound = nullptr;
  ASSERT_EQ(pipeline.GetVertexDeclaration(&bound), D3D_OK);
  EXPECT_EQ(bound, declaration);
  // Gives back the reference taken by the getter, so that the Release below drops the last one.
  bound->Release();
  // Released while bound: the binding goes with it.
  EXPECT_EQ(declaration->Release(), 0u);
  // The variable still holds the old address here, so a null result proves that the getter wrote
  // it.
  ASSERT_EQ(pipeline.GetVertexDeclaration(&bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);

  VertexLayout layout;
  UINT n = 0;
  // Streams 0 and 1 are used, so the mask is 1 | 2 = 3. Find returns an index into the attributes:
  // TEXCOORD 3 is the third element, hence 2.
  ASSERT_EQ(LayoutFromElements(elements, layout, &n), D3D_OK);
  EXPECT_EQ(layout.streamMask, 3u);
  EXPECT_EQ(layout.Find(D3DDECLUSAGE_TEXCOORD, 3), 2);
}

TEST(VertexLayout, BadDeclarationsAreInvalidCalls) {
  // Each list has one bad field (type 42, stream 16 or usage 20) and a proper end marker, so the
  // refusal cannot be blamed on a missing end.
  const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 badUsage[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 20, 0}, D3DDECL_END()};
  Pipeline pipeline;
  for (const D3DVERTEXELEMENT9* elements : {badType, badStream, badUsage}) {
    // Not null at first, to prove that failure resets the output.
    IDirect3DVertexDeclaration9* declaration = reinterpret_cast<IDirect3DVertexDeclaration9*>(1);
    EXPECT_EQ(pipeline.CreateVertexDeclaration(elements, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(declaration, nullptr);
  }
  // No terminator within the maximum length.
  D3DVERTEXELEMENT9 endless[MAXD3DDECLLENGTH + 1];
  for (auto& e : endless) e = {0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  EXPECT_EQ(pipeline.CreateVertexDeclaration(endless, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(pipeline.CreateVertexDeclaration(nullptr, &declaration), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace prism::d3d9
