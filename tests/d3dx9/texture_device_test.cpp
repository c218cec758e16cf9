// D3DXCreateTextureFromFile(Ex)A on a headless device: each image format,
// power-of-two sizes with full mip chains, DDS levels kept, colour key,
// pools, and clean failures.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>

#include "d3d9/d3d9_fixture.h"
#include "support/image_fixtures.h"

namespace {

// Loads image files into Direct3D 9 textures through D3DX and checks their size, format, pool,
// level count and texels. A test builds the image bytes in memory, Write puts them in the
// temporary directory, a D3DX call turns that path into a texture on the fixture's device, and
// Texel reads single values back. SetUp has to succeed first, because the loads use the device it
// creates. The last test takes the opposite path, where bad files or arguments must give an error
// code and no texture.
class TextureDeviceTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 64, 64)), D3D_OK);
  }

  // EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a
  // value. Equal names give equal paths: the two png cases of the format test share one file,
  // which works because each is loaded before the next is written.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = ::testing::TempDir() + "/d3dx9_" + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
  }

  // Texel (x, y) of a level as a 32-bit value.
  static DWORD Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD value = 0;
    // Rows are Pitch bytes apart, which may be more than width * 4, so the row offset must come
    // from the lock. The factor 4 limits this helper to 32-bit formats; a block-compressed level
    // would be misread. A failed lock leaves pBits null and the result 0.
    if (locked.pBits) std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(level);
    return value;
  }
};

TEST_F(TextureDeviceTest, EachFormatBecomesAPowerOfTwoTextureWithAFullChain) {
  struct Case {
    const char* format;
    int channels;
    D3DFORMAT expected;
  } cases[] = {{"png", 3, D3DFMT_X8R8G8B8}, {"png", 4, D3DFMT_A8R8G8B8}, {"bmp", 3, D3DFMT_X8R8G8B8},
               {"tga", 4, D3DFMT_A8R8G8B8}, {"jpg", 3, D3DFMT_X8R8G8B8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + "/" + std::to_string(c.channels));
    // Neither 3 nor 5 is a power of two, so the loader has to round both up, to 4 and 8.
    const std::string path = Write(std::string("picture.") + c.format, EncodePicture(c.format, 3, 5, c.channels));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(m_device, path.c_str(), &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // 4x8, 2x4, 1x2, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(desc.Format, c.expected);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    // The blue channel is 200 everywhere, so every level keeps it.
    for (UINT level = 0; level < 4; ++level) EXPECT_NEAR((int)(Texel(texture, level, 0, 0) & 0xFF), 200, 8);
    // Release returns the count that is left; 0 shows that the loader kept no reference of its
    // own.
    EXPECT_EQ(texture->Release(), 0u);
  }
}

TEST_F(TextureDeviceTest, ExactSizesKeepTheTexels) {
  // 4 x 4 PNG: nothing is resized, so level 0 holds the file's texels.
  const std::string path = Write("exact.png", EncodePicture("png", 4, 4, 4));
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
            S_OK);
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  // Red grows by 40 per column and green by 50 per row, so texel (3, 2) holds 120 and 100 with
  // blue 200 and alpha 0x80: 0x807864C8.
  EXPECT_EQ(Texel(texture, 0, 3, 2), 0x80000000u | (120u << 16) | (100u << 8) | 200u);
  texture->Release();
}

TEST_F(TextureDeviceTest, DdsLevelsAndFormatsComeFromTheFile) {
  // Three levels of 32-bit texels: (4 x 2 + 2 x 1 + 1 x 1) * 4 = 44 bytes.
  std::vector<unsigned char> data(44);
  // The largest value is 43 * 5 = 215, so no byte wraps and all 44 differ; a read from a wrong
  // offset cannot match by chance.
  for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)(i * 5);
  DdsLayout layout;
  layout.width = 4;
  layout.height = 2;
  layout.mipCount = 3;
  layout.hasMipCountFlag = true;
  const std::string path = Write("levels.dds", MakeDds(layout, data));
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FROM_FILE, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            S_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  DWORD expected;
  std::memcpy(&expected, &data[32], 4);  // level 1 starts after 4 x 2 texels
  EXPECT_EQ(Texel(texture, 1, 0, 0), expected);
  // Level 2 follows the two texels of level 1: 32 + 2 * 4 = 40.
  std::memcpy(&expected, &data[40], 4);
  EXPECT_EQ(Texel(texture, 2, 0, 0), expected);
  texture->Release();

  DdsLayout dxt;
  dxt.pfFlags = 0x4;
  dxt.fourCC = D3DFMT_DXT1;
  // A single 8-byte DXT1 block covers 4 x 4 texels. Its index bytes are zero, so all sixteen
  // texels take the first colour.
  const std::string dxtPath = Write("block.dds", MakeDds(dxt, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}));
  ASSERT_EQ(D3DXCreateTextureFromFileA(m_device, dxtPath.c_str(), &texture), S_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_DXT1);
  // The file's one block fills one level only; the plain call asks for a full chain, so the
  // smaller levels have to be generated.
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  texture->Release();

  // Asked for 32-bit texels, the same block becomes pure red.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, dxtPath.c_str(), 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            S_OK);
  // Texel cannot read DXT1 data, hence the conversion to a 32-bit format. Any coordinate would do,
  // as the block has one colour.
  EXPECT_EQ(Texel(texture, 0, 1, 1), 0xFFFF0000u);
  texture->Release();
}

TEST_F(TextureDeviceTest, ColourKeyAndDefaultPool) {
  // Texel (0, 0) of the picture is (0, 0, 200): keyed out, it becomes transparent black.
  const std::string path = Write("key.bmp", EncodePicture("bmp", 4, 4, 3));
  IDirect3DTexture9* texture = nullptr;
  // The key is compared as ARGB: 0xC8 is blue 200, and its alpha is 0xFF because a 3-channel
  // picture counts as opaque.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, path.c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                         D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFF0000C8, nullptr, nullptr, &texture),
            S_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << "a colour key needs alpha";
  EXPECT_EQ(Texel(texture, 0, 0, 0), 0u);
  // One column on, red is 40, so the texel differs from the key and stays opaque: 0xFF2800C8.
  EXPECT_EQ(Texel(texture, 0, 1, 0), 0xFF0000C8u | (40u << 16));
  texture->Release();

  // An explicit size and level count override the file's 4 x 4 and the four levels a full 8 x 8
  // chain would have. Only descriptors are checked, because a default-pool texture that is not
  // dynamic cannot be locked.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, path.c_str(), 8, 8, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            S_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureDeviceTest, FailuresLeaveTheTextureAlone) {
  std::vector<unsigned char> png = EncodePicture("png", 3, 5, 3);
  // The PNG signature and header chunk take 33 bytes, so a cut at 40 keeps the dimensions readable
  // and loses the pixels.
  const std::string truncated = Write("truncated.png", std::vector<unsigned char>(png.begin(), png.begin() + 40));
  DdsLayout liar;
  liar.mipCount = 3;
  liar.hasMipCountFlag = true;
  // The header promises three levels that 64 bytes of data cannot fill.
  const std::string lying = Write("lying.dds", MakeDds(liar, std::vector<unsigned char>(64)));
  struct Case {
    std::string path;
    HRESULT expected;
  } cases[] = {{::testing::TempDir() + "/d3dx9_missing.png", (HRESULT)0x80070002},
               {truncated, D3DXERR_INVALIDDATA},
               {lying, D3DXERR_INVALIDDATA}};
  for (const Case& c : cases) {
    // A made-up address that is only compared, not dereferenced. It shows that a failed load
    // neither stores a texture nor clears the caller's pointer.
    IDirect3DTexture9* const sentinel = reinterpret_cast<IDirect3DTexture9*>(0x4321);
    IDirect3DTexture9* texture = sentinel;
    EXPECT_EQ(D3DXCreateTextureFromFileA(m_device, c.path.c_str(), &texture), c.expected) << c.path;
    EXPECT_EQ(texture, sentinel) << c.path;
  }
  IDirect3DTexture9* texture = nullptr;
  // The truncated file alone would give D3DXERR_INVALIDDATA, so D3DERR_INVALIDCALL shows that the
  // arguments take precedence over the file's contents.
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, truncated.c_str(), &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(m_device, nullptr, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(m_device, truncated.c_str(), nullptr), D3DERR_INVALIDCALL);

  D3DXIMAGE_INFO info{};
  const std::string good = Write("info.png", png);
  // Image info reports the size stored in the file, 3 x 5, not the 4 x 8 a texture made from it
  // would get. No device is needed.
  ASSERT_EQ(D3DXGetImageInfoFromFileA(good.c_str(), &info), S_OK);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(info.Height, 5u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(truncated.c_str(), &info), D3DXERR_INVALIDDATA);
}

}  // namespace
