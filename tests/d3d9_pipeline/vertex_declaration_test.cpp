// Vertex declarations made by a device: their elements kept, bindings that
// replace the FVF, and bad element lists refused.
#include "draw_test_device.h"

namespace d3d9_pipeline_tests {
namespace {

using VertexDeclaration = DrawTest;

// Checks vertex declarations through a live device, which the DrawTest fixture provides as
// m_device. One test follows a declaration through its life: it is created, read back, bound in
// place of an FVF, then released while still bound. The other passes malformed lists and expects
// an error each time.
TEST_F(VertexDeclaration, DeclarationsKeepTheirElements) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {1, 4, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  // Passing no array asks for the count alone. The end marker is counted, so three elements give
  // 4, which is also the size of the copy below.
  UINT count = 0;
  ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 4u);
  D3DVERTEXELEMENT9 copy[4] = {};
  ASSERT_EQ(declaration->GetDeclaration(copy, &count), D3D_OK);
  EXPECT_EQ(copy[2].Offset, 4);
  EXPECT_EQ(copy[2].UsageIndex, 3);
  EXPECT_EQ(copy[3].Stream, 0xFF);

  ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ), D3D_OK);
  ASSERT_EQ(m_device->SetVertexDeclaration(declaration), D3D_OK);
  // Starts at a nonzero value, so a GetFVF that wrote nothing would fail the check.
  DWORD fvf = 1;
  m_device->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);  // a declaration replaces the FVF
  IDirect3DVertexDeclaration9* bound = nullptr;
  ASSERT_EQ(m_device->GetVertexDeclaration(&bound), D3D_OK);
  EXPECT_EQ(bound, declaration);
  // The getter handed out a reference of its own. It must go first, or the next Release could not
  // reach 0.
  bound->Release();
  // Released while bound: the binding goes with it.
  EXPECT_EQ(declaration->Release(), 0u);
  ASSERT_EQ(m_device->GetVertexDeclaration(&bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
}

TEST_F(VertexDeclaration, BadDeclarationsAreInvalidCalls) {
  const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 badUsage[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 20, 0}, D3DDECL_END()};
  for (const D3DVERTEXELEMENT9* elements : {badType, badStream, badUsage}) {
    // A non-null start value shows that a failed call clears the output. It is only compared,
    // never dereferenced.
    IDirect3DVertexDeclaration9* declaration = reinterpret_cast<IDirect3DVertexDeclaration9*>(1);
    EXPECT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(declaration, nullptr);
  }
  // No terminator within the maximum length.
  D3DVERTEXELEMENT9 endless[MAXD3DDECLLENGTH + 1];
  // Every slot is filled, so only the length limit can stop the search for an end marker.
  for (auto& e : endless) e = {0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  EXPECT_EQ(m_device->CreateVertexDeclaration(endless, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateVertexDeclaration(nullptr, &declaration), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d9_pipeline_tests
