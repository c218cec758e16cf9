// Textures, surfaces and buffers: level layout and pitch, locked contents
// reaching GL, lock rules, and the counts of surfaces that belong to textures.
#include <epoxy/gl.h>

#include <cstring>

#include <prism_testing/device_hooks.h>

#include "d3d9_fixture.h"

namespace d3d9_tests {
namespace {

// Gives each test a device with a 16 x 16 back buffer, then writes to resources through Direct3D
// and checks what arrives. Some tests look at the GL object behind a resource: they unlock it,
// call MakeDeviceCurrent, and only then read the texture or buffer by its GL name. The draw tests
// look at the rendered pixels through ReadBack instead, indexing them as y * 16 + x, so the size
// set here is built into their arithmetic. Most tests end by checking that Release returns 0,
// which exposes a leaked reference.
class ResourceTest : public DeviceTest {
 protected:
  void SetUp() override {
    // The base runs first because Create and m_window come from it.
    DeviceTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use m_device
    // without checking it.
    ASSERT_EQ(Create(Windowed(m_window, 16, 16)), D3D_OK);
  }
};

TEST_F(ResourceTest, A4R4G4B4TexelsWrittenThroughLockRectReachGL) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(3, 2, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Three 2-byte texels need 6 bytes; the pitch may be larger, which is why the rows are copied
  // one by one.
  ASSERT_GE(locked.Pitch, 6);
  // Values such as 0x1234 differ in each nibble, so swapped channels would show.
  const uint16_t texels[2][3] = {{0xF00F, 0x80F0, 0x1234}, {0xFFFF, 0x0000, 0xA5C3}};
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], sizeof texels[y]);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

  // GL calls act on the current context, so the device's own must be made current before its
  // texture can be read.
  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  const unsigned name = prism::test::GLTextureName(texture);
  // Name 0 is GL's default texture, and reading it would test nothing.
  ASSERT_NE(name, 0u);
  uint16_t read[2][3] = {};
  glBindTexture(GL_TEXTURE_2D, name);
  // A row is 6 bytes. Under the default alignment of 4, GL would start the second row at byte 8
  // and write past the end of the 12-byte array.
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  // The REV type puts the first component, blue, in the lowest nibble and alpha in the highest.
  // That is the A4R4G4B4 layout, so the values compare without conversion.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, read);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(read[y][x], texels[y][x]) << x << "," << y;
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(ResourceTest, MipChainLevelsAndPitch) {
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain: 16 halves to 8, 4, 2 and 1, which makes five
  // levels.
  ASSERT_EQ(m_device->CreateTexture(16, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 5u);
  // Each side halves on its own and stops at 1, so 2 x 1 is followed by 1 x 1.
  const UINT sizes[][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
  for (UINT level = 0; level < 5; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, sizes[level][0]);
    EXPECT_EQ(desc.Height, sizes[level][1]);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  }
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 32) << "a row of four 8-byte blocks";
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  // The lock was closed by the line before, so a second unlock has nothing to end.
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  // DXT1 is stored in 4 x 4 blocks, and this rectangle (left, top, right, bottom) is exactly one
  // of them.
  const RECT inside = {4, 4, 8, 8};
  ASSERT_EQ(texture->LockRect(0, &locked, &inside, 0), D3D_OK);
  texture->UnlockRect(0);
  // The left edge at 2 falls inside a block, which cannot be addressed in part.
  const RECT cutsBlocks = {2, 0, 8, 4};
  EXPECT_EQ(texture->LockRect(0, &locked, &cutsBlocks, 0), D3DERR_INVALIDCALL);
  // The right edge is one past the width of 16.
  const RECT outside = {0, 0, 17, 8};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);

  IDirect3DTexture9* bad = nullptr;
  // A 16 x 8 texture has at most five levels, so six is one too many.
  EXPECT_EQ(m_device->CreateTexture(16, 8, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
  // None of the three refused calls may have stored a pointer.
  EXPECT_EQ(bad, nullptr);
}

TEST_F(ResourceTest, PoolsDecideWhoMayLock) {
  // DEFAULT appears twice because there the usage decides: only the DYNAMIC texture may be locked.
  struct Case {
    D3DPOOL pool;
    DWORD usage;
    bool lockable;
  } cases[] = {{D3DPOOL_MANAGED, 0, true},
               {D3DPOOL_SYSTEMMEM, 0, true},
               {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, true},
               {D3DPOOL_DEFAULT, 0, false}};
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, c.usage, D3DFMT_L8, c.pool, &texture, nullptr), D3D_OK) << c.pool;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), c.lockable ? D3D_OK : D3DERR_INVALIDCALL) << c.pool;
    if (c.lockable) {
      // L8 takes one byte per texel, so eight texels give a pitch of 8 with no padding.
      EXPECT_EQ(locked.Pitch, 8);
      texture->UnlockRect(0);
    }
    EXPECT_EQ(texture->Release(), 0u);
  }
  IDirect3DTexture9* texture = nullptr;
  // DYNAMIC is accepted with the DEFAULT pool above, but it cannot be combined with MANAGED.
  EXPECT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, UpdateTextureFillsADefaultPoolTexture) {
  IDirect3DTexture9* source = nullptr;
  IDirect3DTexture9* dest = nullptr;
  ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  // A DEFAULT texture without DYNAMIC cannot be locked, so its contents have to come through
  // UpdateTexture.
  ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dest, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Only the first texel is written; the other three have no defined value and are not compared.
  static_cast<uint32_t*>(locked.pBits)[0] = 0x11223344;
  source->UnlockRect(0);
  ASSERT_EQ(m_device->UpdateTexture(source, dest), D3D_OK);
  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  uint32_t read[4] = {};
  glBindTexture(GL_TEXTURE_2D, prism::test::GLTextureName(dest));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, read);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(read[0], 0x11223344u);
  // The copy goes one way, from system memory to the default pool; with the arguments swapped it
  // is refused.
  EXPECT_EQ(m_device->UpdateTexture(dest, source), D3DERR_INVALIDCALL);
  EXPECT_EQ(source->Release(), 0u);
  EXPECT_EQ(dest->Release(), 0u);
}

TEST_F(ResourceTest, SurfaceLevelsBelongToTheirTexture) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level1 = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level1), D3D_OK);
  // Creation gives 1, GetSurfaceLevel adds 1 and this AddRef makes 3. The Release below returns
  // the count to 2.
  EXPECT_EQ(texture->AddRef(), 3u) << "the level's reference is the texture's";
  texture->Release();
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(level1->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  IDirect3DTexture9* container = nullptr;
  ASSERT_EQ(level1->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, texture);
  // GetContainer added a reference of its own, which would upset the counts checked at the end.
  container->Release();
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(level1->LockRect(&locked, nullptr, 0), D3D_OK);
  // Level 1 is 2 texels wide at 4 bytes each.
  EXPECT_EQ(locked.Pitch, 8);
  EXPECT_EQ(level1->UnlockRect(), D3D_OK);
  // The count falls from 2 to 1, and the level's reference alone now keeps the texture alive.
  // Releasing the level next drops the shared count to 0, so neither pointer may be used after
  // that.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(level1->Release(), 0u);
}

TEST_F(ResourceTest, BufferLocksFollowThePublishedRules) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT,
                                         &buffer, nullptr),
            D3D_OK);
  D3DVERTEXBUFFER_DESC desc{};
  ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Size, 64u);
  EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZ));
  EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
  void* data = nullptr;
  // Offset 0 with size 0 locks the whole buffer, hence the 64 bytes filled below.
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  std::memset(data, 0xAB, 64);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  ASSERT_EQ(buffer->Lock(16, 8, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  std::memset(data, 0x01, 8);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  // 60 + 8 = 68 runs past the 64 bytes.
  EXPECT_EQ(buffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(0, 4, nullptr, 0), D3DERR_INVALIDCALL);

  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  uint8_t contents[64] = {};
  size_t offset = 0;
  // The buffer's bytes may start part of the way into the GL buffer, so the offset returned here
  // must be added when reading. GL_COPY_READ_BUFFER is a binding that drawing does not use.
  glBindBuffer(GL_COPY_READ_BUFFER, prism::test::GLBufferName(buffer, &offset));
  glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset), 64, contents);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  // Bytes 16 to 23 hold the second write, and the rest must still hold the first, since
  // NOOVERWRITE keeps the contents.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(contents[i], (i >= 16 && i < 24) ? 0x01 : 0xAB) << i;
  EXPECT_EQ(buffer->Release(), 0u);

  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(m_device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  D3DINDEXBUFFER_DESC indexDesc{};
  ASSERT_EQ(indices->GetDesc(&indexDesc), D3D_OK);
  EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
  EXPECT_EQ(indices->Release(), 0u);
  EXPECT_EQ(m_device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr),
            D3DERR_INVALIDCALL);
  // The pointer still held the released buffer's address before the call, so null shows that the
  // failed creation cleared it.
  EXPECT_EQ(indices, nullptr);
}

// A dynamic buffer filled a few vertices at a time, as a text drawer fills
// its quads: each draw uploads the stale bytes it reads, no more, and finds
// what was written there.
TEST_F(ResourceTest, DrawsUploadTheStaleBytesTheyReadAndSeeThem) {
  // The member order has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the colour, 20
  // bytes in all.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  constexpr UINT kVertices = 64, kStride = sizeof(Vertex);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(kVertices * kStride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  // A baseline, so that anything uploaded at creation is left out of the counts below.
  const unsigned long long created = prism::test::BufferBytesUploaded(buffer);
  // Two triangles covering the left and the right half of the 16 x 16 target.
  auto half = [](float left, D3DCOLOR colour, Vertex* v) {
    // The slanted edge runs from (left + 8, 0) to (left, 32) and still reaches left + 7 at y = 4.
    // The pixels sampled in row 4, columns 2 and 10, therefore lie well inside.
    v[0] = {left, 0, 0.5f, 1, colour};
    v[1] = {left + 8, 0, 0.5f, 1, colour};
    v[2] = {left, 32, 0.5f, 1, colour};
  };
  m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  m_device->SetStreamSource(0, buffer, 0, kStride);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The first argument is a start vertex, not a triangle number. Each call clears the target, so a
  // later read back shows this draw alone. A failed ASSERT in here leaves only the lambda, not the
  // test.
  auto draw = [&](UINT first, UINT triangles) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, first, triangles), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
  };
  auto uploaded = [&] { return prism::test::BufferBytesUploaded(buffer) - created; };

  Vertex* v = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
  half(0, 0xFFFF0000, v);
  half(8, 0xFF00FF00, v + 3);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  draw(0, 1);
  EXPECT_EQ(uploaded(), 3 * kStride) << "the first draw reads three vertices of the discarded buffer";
  std::vector<uint32_t> pixels = ReadBack();
  EXPECT_EQ(pixels[4 * 16 + 2] & 0xFFFFFF, 0xFF0000u);
  // The right triangle is in the buffer but was not drawn, so this pixel keeps the clear colour.
  EXPECT_EQ(pixels[4 * 16 + 12] & 0xFFFFFF, 0u);

  draw(1, 1);  // vertices 1 .. 3: only vertex 3 is still stale
  // Vertices 1 and 2 went up with the first draw, so the total grows by one vertex, from 60 to 80
  // bytes.
  EXPECT_EQ(uploaded(), 4 * kStride);
  draw(0, 2);
  EXPECT_EQ(uploaded(), 6 * kStride) << "vertices 4 and 5";
  pixels = ReadBack();
  EXPECT_EQ(pixels[4 * 16 + 2] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[4 * 16 + 10] & 0xFFFFFF, 0x00FF00u);

  // Written in place without a discard: the rewritten vertices are stale again.
  ASSERT_EQ(buffer->Lock(3 * kStride, 3 * kStride, reinterpret_cast<void**>(&v), D3DLOCK_NOOVERWRITE), D3D_OK);
  // The lock began at vertex 3, so v already points there and needs no + 3.
  half(8, 0xFF0000FF, v);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  draw(0, 2);
  pixels = ReadBack();
  EXPECT_EQ(pixels[4 * 16 + 10] & 0xFFFFFF, 0x0000FFu);
  // The left triangle was not rewritten and must come through the partial lock unchanged.
  EXPECT_EQ(pixels[4 * 16 + 2] & 0xFFFFFF, 0xFF0000u);

  // A discard starts over: a draw from the middle uploads from there to the
  // end of the stale range, and the bytes before it when they are read.
  ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
  half(0, 0xFFFFFF00, v);
  half(8, 0xFF00FFFF, v + 3);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  // Counting restarts here, so the figures below cover only what follows the discard.
  unsigned long long before = uploaded();
  draw(3, 1);
  // 61 vertices of 20 bytes make 1220, although the draw reads only three of them.
  EXPECT_EQ(uploaded() - before, (kVertices - 3) * kStride);
  draw(0, 2);
  // The draw adds the 60 bytes of vertices 0 to 2, for 1280 in total; nothing is sent twice.
  EXPECT_EQ(uploaded() - before, kVertices * kStride);
  pixels = ReadBack();
  EXPECT_EQ(pixels[4 * 16 + 2] & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(pixels[4 * 16 + 10] & 0xFFFFFF, 0x00FFFFu);
  EXPECT_EQ(buffer->Release(), 0u);
}

// One frame, read back only at its end, of the ways a frame refills vertices:
// twenty discards of one dynamic buffer (more than the copies it keeps, so its
// storage is also renewed mid-frame), an in-place rewrite of vertices an
// earlier draw of the frame read, and a UP draw after each. Every draw must
// find the vertices it was given, none those written after it.
TEST_F(ResourceTest, EveryDrawOfAFrameSeesItsOwnVertices) {
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  constexpr UINT kStride = sizeof(Vertex);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(3 * kStride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  // A triangle covering the one pixel (x, y) of the 16 x 16 target, and the
  // colour each pixel is given.
  auto cover = [](int x, int y, D3DCOLOR colour, Vertex* v) {
    // Direct3D 9 puts pixel centres at whole coordinates, so starting half a pixel early places
    // (x, y) inside the triangle. The centres of (x + 1, y) and (x, y + 1) fall exactly on the
    // slanted edge, which the top-left fill rule leaves out.
    const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
    v[0] = {l, t, 0.5f, 1, colour};
    v[1] = {l + 2, t, 0.5f, 1, colour};
    v[2] = {l, t + 2, 0.5f, 1, colour};
  };
  // Red rises from 0x0B to 0xDC and blue falls from 0xFF to 0x7A over the twenty draws. Neither
  // channel overflows, and no two draws share a colour.
  auto colourOf = [](int n) { return D3DCOLOR(0xFF000000u | (0x0Bu * (n + 1)) << 16 | (0xFFu - 0x07u * n)); };
  m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  constexpr int kDraws = 20;
  Vertex* v = nullptr;
  for (int n = 0; n < kDraws; ++n) {
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
    // Draws take every second column and row, eight to a row: n = 19 lands on x = 6, y = 4. The
    // gaps leave room for the UP pixels.
    cover(n % 8 * 2, n / 8 * 2, colourOf(n), v);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // Set again in each round, because DrawPrimitiveUP clears the stream 0 source.
    m_device->SetStreamSource(0, buffer, 0, kStride);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK) << n;
    if (n == kDraws - 1) {
      // The same vertices again, rewritten in place after the draw read them.
      ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
      // Row 12 is clear of the other draws, which end at row 5, so this pixel can only come from
      // the rewritten vertices.
      cover(0, 12, 0xFF123456, v);
      ASSERT_EQ(buffer->Unlock(), D3D_OK);
      EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    }
    Vertex up[3];
    // One pixel right and down of the buffer's draw, in the inverted colour. Inverting also turns
    // alpha to 0, so it is set back to opaque.
    cover(n % 8 * 2 + 1, n / 8 * 2 + 1, ~colourOf(n) | 0xFF000000u, up);
    // The array is a local of this round, so its vertices must be taken before the call returns.
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, kStride), D3D_OK) << n;
  }
  ASSERT_EQ(m_device->EndScene(), D3D_OK);

  // The only read back of the test; an earlier one could force the pending draws to finish and
  // hide a vertex overwritten too soon.
  const std::vector<uint32_t> pixels = ReadBack();
  for (int n = 0; n < kDraws; ++n) {
    const int x = n % 8 * 2, y = n / 8 * 2;
    // For the last draw this also shows that the rewrite in place did not reach back into a draw
    // already issued.
    EXPECT_EQ(pixels[y * 16 + x] & 0xFFFFFF, colourOf(n) & 0xFFFFFF) << "draw " << n;
    EXPECT_EQ(pixels[(y + 1) * 16 + x + 1] & 0xFFFFFF, ~colourOf(n) & 0xFFFFFF) << "UP draw " << n;
  }
  EXPECT_EQ(pixels[12 * 16] & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(ResourceTest, ReadBackNeedsAMatchingSystemMemorySurface) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Each row departs in one respect from a 16 x 16 X8R8G8B8 surface in system memory: the width,
  // the format, then the pool.
  struct Case {
    UINT width;
    D3DFORMAT format;
    D3DPOOL pool;
  } cases[] = {{8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM},
               {16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
               {16, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT}};
  for (const Case& c : cases) {
    IDirect3DSurface9* copy = nullptr;
    // Creation must succeed, so that the refusal below comes from the copy and not from a missing
    // surface.
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(c.width, 16, c.format, c.pool, &copy, nullptr), D3D_OK);
    EXPECT_EQ(m_device->GetRenderTargetData(back, copy), D3DERR_INVALIDCALL);
    copy->Release();
  }
  EXPECT_EQ(m_device->GetRenderTargetData(back, nullptr), D3DERR_INVALIDCALL);
  // GetBackBuffer added a reference, which has to be given back.
  back->Release();
}

}  // namespace
}  // namespace d3d9_tests
