// ID3DXBuffer: size, zeroed contents, exact reference counts, interfaces.
#include <d3dx9.h>
#include <gtest/gtest.h>

namespace {

// Creates D3DX buffers directly, with no device, and checks their size, contents, reference counts
// and interface queries. Release results are compared exactly, so a reference leaked or dropped by
// another call shows up as a wrong count. The last test pins D3DX constants to their numeric
// values.
TEST(D3DXBuffer, HoldsZeroedBytesWithExactCounts) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(64, &buffer), S_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetBufferSize(), 64u);
  const BYTE* bytes = static_cast<const BYTE*>(buffer->GetBufferPointer());
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(buffer->AddRef(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(D3DXBuffer, AnswersItsOwnInterfacesOnly) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(4, &buffer), S_OK);
  void* p = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_ID3DXBuffer, &p), S_OK);
  EXPECT_EQ(p, buffer);
  // A successful query adds a reference, so two are held here and one remains.
  EXPECT_EQ(buffer->Release(), 1u);
  // Preset to non-null to show that a refused interface clears the output.
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(buffer->QueryInterface(IID_ID3DXMesh, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(buffer->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(D3DXBuffer, EmptyBufferAndNullOutput) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(0, &buffer), S_OK);
  EXPECT_EQ(buffer->GetBufferSize(), 0u);
  // A buffer of zero bytes is still an object with one reference to release.
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(D3DXCreateBuffer(8, nullptr), D3DERR_INVALIDCALL);
}

TEST(D3DXResultCodes, HaveThePublishedValues) {
  // HRESULT is signed, so the cast allows an unsigned comparison with the literal.
  EXPECT_EQ((DWORD)D3DXERR_INVALIDDATA, 0x88760B59u);
  EXPECT_EQ((DWORD)D3DXERR_CANNOTMODIFYINDEXBUFFER, 0x88760B54u);
  EXPECT_EQ((DWORD)D3DXERR_INVALIDMESH, 0x88760B55u);
  EXPECT_EQ((DWORD)D3DXERR_CANNOTREMOVELASTITEM, 0x88760B5Cu);
  EXPECT_EQ(D3DX_DEFAULT, 0xFFFFFFFFu);
}

}  // namespace
