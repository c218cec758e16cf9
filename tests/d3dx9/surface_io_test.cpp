// Surfaces and textures to and from files on a headless device: every file
// format written and read back, the back buffer saved as a screenshot,
// rectangles, format conversion, filters and colour keys, textures filled
// and filtered, sizes rounded, and bad input refused.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "d3d9/d3d9_fixture.h"

namespace {

DWORD Pattern(UINT x, UINT y) { return (DWORD)(0x80 + x * 8) << 24 | (x * 30) << 16 | (y * 40) << 8 | ((x + y) * 12); }

class SurfaceIoTest : public d3d9_tests::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(d3d9_tests::Windowed(m_window, 32, 32)), D3D_OK);
  }

  IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format = D3DFMT_A8R8G8B8, UINT levels = 1) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    return texture;
  }
  static void Fill(IDirect3DTexture9* texture, UINT level, std::function<DWORD(UINT, UINT)> texel) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
    texture->UnlockRect(level);
  }
  static DWORD Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD value = 0;
    if (locked.pBits) std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(level);
    return value;
  }
  static WORD Texel16(IDirect3DTexture9* texture, UINT x, UINT y) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD value = 0;
    if (locked.pBits) std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 2, 2);
    texture->UnlockRect(0);
    return value;
  }
  IDirect3DTexture9* Reload(const void* bytes, UINT size, D3DXIMAGE_INFO* info = nullptr) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, bytes, size, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                                  D3DX_FROM_FILE, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, info, nullptr, &texture),
              D3D_OK);
    return texture;
  }
};

TEST_F(SurfaceIoTest, EveryFileFormatComesBack) {
  IDirect3DTexture9* texture = MakeTexture(6, 5);
  Fill(texture, 0, Pattern);
  const struct {
    D3DXIMAGE_FILEFORMAT format;
    bool exact, alpha;
  } cases[] = {{D3DXIFF_PNG, true, true}, {D3DXIFF_BMP, true, true}, {D3DXIFF_TGA, true, true},
               {D3DXIFF_DDS, true, true}, {D3DXIFF_JPG, false, false}, {D3DXIFF_DIB, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, c.format, texture, nullptr), D3D_OK);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file->GetBufferPointer(), file->GetBufferSize(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 6u);
    EXPECT_EQ(info.Height, 5u);
    EXPECT_EQ(info.ImageFileFormat, c.format == D3DXIFF_DIB ? D3DXIFF_BMP : c.format);
    IDirect3DTexture9* back = Reload(file->GetBufferPointer(), file->GetBufferSize());
    ASSERT_NE(back, nullptr);
    int worst = 0;
    for (UINT y = 0; y < 5; ++y) {
      for (UINT x = 0; x < 6; ++x) {
        const DWORD want = Pattern(x, y), got = Texel(back, 0, x, y);
        for (int shift = 0; shift < 24; shift += 8)
          worst = std::max(worst, std::abs((int)(want >> shift & 0xFF) - (int)(got >> shift & 0xFF)));
        EXPECT_EQ(got >> 24, c.alpha ? want >> 24 : 0xFFu) << x << "," << y;
      }
    }
    EXPECT_LE(worst, c.exact ? 0 : 24);
    back->Release();
    file->Release();
  }
  texture->Release();
}

TEST_F(SurfaceIoTest, DdsKeepsEveryLevelAndCompressedTexels) {
  IDirect3DTexture9* texture = MakeTexture(8, 8, D3DFMT_A8R8G8B8, 4);
  for (UINT level = 0; level < 4; ++level) Fill(texture, level, [=](UINT, UINT) { return 0xFF000000u | level * 0x40; });
  ID3DXBuffer* file = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_DDS, texture, nullptr), D3D_OK);
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* back = Reload(file->GetBufferPointer(), file->GetBufferSize(), &info);
  EXPECT_EQ(info.MipLevels, 4u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  ASSERT_EQ(back->GetLevelCount(), 4u);
  for (UINT level = 0; level < 4; ++level) EXPECT_EQ(Texel(back, level, 0, 0), 0xFF000000u | level * 0x40);
  back->Release();
  file->Release();
  texture->Release();

  // DXT1 blocks are written as they are.
  IDirect3DTexture9* dxt = MakeTexture(8, 8, D3DFMT_DXT1);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT row = 0; row < 2; ++row) std::memset(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, 0x5A, 16);
  dxt->UnlockRect(0);
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_DDS, dxt, nullptr), D3D_OK);
  ASSERT_EQ(file->GetBufferSize(), 128u + 32u);
  const BYTE* blocks = static_cast<const BYTE*>(file->GetBufferPointer()) + 128;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(blocks[i], 0x5A);
  file->Release();
  dxt->Release();
}

TEST_F(SurfaceIoTest, TheBackBufferSavesAsAScreenshot) {
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  D3DRECT corner = {0, 0, 4, 4};
  m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  const std::string path = ::testing::TempDir() + "/d3dx9_screenshot.png";
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, backBuffer, nullptr, nullptr), D3D_OK);
  IDirect3DTexture9* shot = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info,
                                         nullptr, &shot),
            D3D_OK);
  EXPECT_EQ(info.Width, 32u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);  // the back buffer has no alpha
  EXPECT_EQ(Texel(shot, 0, 1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Texel(shot, 0, 20, 20) & 0xFFFFFF, 0x336699u);
  shot->Release();
  // A part of it, in memory.
  const RECT part = {2, 2, 6, 6};
  ID3DXBuffer* file = nullptr;
  ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_BMP, backBuffer, nullptr, &part), D3D_OK);
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file->GetBufferPointer(), file->GetBufferSize(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 4u);
  file->Release();
  backBuffer->Release();
}

TEST_F(SurfaceIoTest, LoadsConvertScaleAndKey) {
  // 4 x 2 source texels in memory, a rectangle of them into an R5G6B5 surface.
  const DWORD source[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                              {0xFF000000, 0xFF808080, 0xFFFF00FF, 0xFF00FFFF}};
  IDirect3DTexture9* target = MakeTexture(4, 4, D3DFMT_R5G6B5);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  const RECT from = {1, 0, 3, 2};  // green, blue over grey, magenta
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 16, nullptr, &from,
                                      D3DX_FILTER_POINT, 0),
            D3D_OK);
  EXPECT_EQ(Texel16(target, 0, 0), 0x07E0);  // green, doubled by the point filter
  EXPECT_EQ(Texel16(target, 1, 1), 0x07E0);
  EXPECT_EQ(Texel16(target, 2, 0), 0x001F);  // blue
  EXPECT_EQ(Texel16(target, 3, 3), 0xF81F);  // magenta
  surface->Release();
  target->Release();

  // Into an A8R8G8B8 rectangle, green keyed out, without scaling.
  IDirect3DTexture9* keyed = MakeTexture(4, 4);
  Fill(keyed, 0, [](UINT, UINT) { return 0x12345678u; });
  ASSERT_EQ(keyed->GetSurfaceLevel(0, &surface), D3D_OK);
  const RECT into = {1, 1, 3, 3};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &into, source, D3DFMT_A8R8G8B8, 16, nullptr, &from,
                                      D3DX_FILTER_NONE, 0xFF00FF00),
            D3D_OK);
  EXPECT_EQ(Texel(keyed, 0, 1, 1), 0u);  // the key became transparent black
  EXPECT_EQ(Texel(keyed, 0, 2, 1), 0xFF0000FFu);
  EXPECT_EQ(Texel(keyed, 0, 2, 2), 0xFFFF00FFu);
  EXPECT_EQ(Texel(keyed, 0, 0, 0), 0x12345678u);  // outside the rectangle: untouched
  EXPECT_EQ(Texel(keyed, 0, 3, 3), 0x12345678u);

  // Surface to surface: the keyed texture's middle into a 2 x 2 one.
  IDirect3DTexture9* copy = MakeTexture(2, 2);
  IDirect3DSurface9* copySurface = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &copySurface), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(copySurface, nullptr, nullptr, surface, nullptr, &into, D3DX_DEFAULT, 0),
            D3D_OK);
  EXPECT_EQ(Texel(copy, 0, 1, 1), 0xFFFF00FFu);
  copySurface->Release();
  copy->Release();

  // From a file in memory: a box-filtered halving of a 2 x 2 PNG.
  IDirect3DTexture9* picture = MakeTexture(2, 2);
  Fill(picture, 0, [](UINT x, UINT) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  ID3DXBuffer* file = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_PNG, picture, nullptr), D3D_OK);
  const RECT one = {0, 0, 1, 1};
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &one, file->GetBufferPointer(), file->GetBufferSize(),
                                            nullptr, D3DX_FILTER_BOX, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_NEAR((int)(Texel(keyed, 0, 0, 0) & 0xFF), 0x80, 1);
  file->Release();
  picture->Release();
  surface->Release();
  keyed->Release();
}

TEST_F(SurfaceIoTest, LoadsIntoSurfacesThatCannotBeLocked) {
  // A level of a default-pool render-target texture: written through a
  // system-memory copy, read back through GetRenderTargetData.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_NE(surface->LockRect(&locked, nullptr, 0), D3D_OK);  // what makes this case
  ASSERT_EQ(m_device->ColorFill(surface, nullptr, 0xFF102030), D3D_OK);
  const DWORD source[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
  const RECT from = {0, 0, 2, 2}, into = {1, 2, 3, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &into, source, D3DFMT_A8R8G8B8, 8, nullptr, &from,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  IDirect3DSurface9* readBack = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr), D3D_OK);
  ASSERT_EQ(m_device->GetRenderTargetData(surface, readBack), D3D_OK);
  ASSERT_EQ(readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](UINT x, UINT y) { return reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x]; };
  EXPECT_EQ(at(1, 2), 0xFFFF0000u);
  EXPECT_EQ(at(2, 2), 0xFF00FF00u);
  EXPECT_EQ(at(1, 3), 0xFF0000FFu);
  EXPECT_EQ(at(2, 3), 0xFFFFFFFFu);
  EXPECT_EQ(at(0, 0), 0xFF102030u);  // outside the rectangle: untouched
  EXPECT_EQ(at(3, 3), 0xFF102030u);
  readBack->UnlockRect();
  readBack->Release();
  surface->Release();
  target->Release();
}

void WINAPI Gradient(D3DXVECTOR4* out, const D3DXVECTOR2* at, const D3DXVECTOR2* texel, LPVOID data) {
  *out = D3DXVECTOR4(at->x, at->y, texel->x, *static_cast<float*>(data));
}

TEST_F(SurfaceIoTest, FilledFromACallbackAndFiltered) {
  IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, 3);
  float alpha = 1.0f;
  ASSERT_EQ(D3DXFillTexture(texture, Gradient, &alpha), D3D_OK);
  // Texel (1, 2) of 4 x 4: centre (0.375, 0.625), texel size 0.25.
  EXPECT_EQ(Texel(texture, 0, 1, 2), 0xFF000000u | 96u << 16 | 159u << 8 | 64u);
  EXPECT_EQ(Texel(texture, 2, 0, 0), 0xFF000000u | 128u << 16 | 128u << 8 | 255u);  // 1 x 1: centre, size 1

  Fill(texture, 0, [](UINT x, UINT y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
  ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  EXPECT_NEAR((int)(Texel(texture, 1, 0, 0) & 0xFF), 0x80, 1);
  EXPECT_NEAR((int)(Texel(texture, 2, 0, 0) & 0xFF), 0x80, 1);
  EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 3, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, 9), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillTexture(texture, nullptr, nullptr), D3DERR_INVALIDCALL);
  texture->Release();
}

TEST_F(SurfaceIoTest, TextureRequirementsRoundAsTheDeviceNeeds) {
  D3DCAPS9 caps{};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  UINT w = 0, h = 0, levels = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  ASSERT_EQ(D3DXCheckTextureRequirements(m_device, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(w, 256u);
  EXPECT_EQ(h, 256u);
  EXPECT_EQ(levels, 9u);
  EXPECT_EQ(format, D3DFMT_A8R8G8B8);

  w = 3;
  h = D3DX_DEFAULT;
  levels = 2;
  ASSERT_EQ(D3DXCheckTextureRequirements(m_device, &w, &h, &levels, 0, nullptr, D3DPOOL_MANAGED), D3D_OK);
  const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
  EXPECT_EQ(w, pow2 ? 4u : 3u);
  EXPECT_EQ(h, w);  // the height follows the width
  EXPECT_EQ(levels, 2u);

  w = h = 1u << 30;
  levels = 0;
  ASSERT_EQ(D3DXCheckTextureRequirements(m_device, &w, &h, &levels, 0, nullptr, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(w, caps.MaxTextureWidth);
  EXPECT_EQ(h, caps.MaxTextureHeight);

  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(m_device, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  texture->Release();
  EXPECT_EQ(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(SurfaceIoTest, BadInputIsRefused) {
  IDirect3DTexture9* texture = MakeTexture(4, 4);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  ID3DXBuffer* file = reinterpret_cast<ID3DXBuffer*>(1);
  const RECT outside = {2, 2, 6, 6}, empty = {1, 1, 1, 3};
  EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, &outside), D3DERR_INVALIDCALL);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, &empty), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PPM, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(nullptr, D3DXIFF_PNG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  // A folder, or a FIFO nobody reads, where the file should go: refused at once.
  const std::string folder = ::testing::TempDir() + "/d3dx9_save_folder";
  const std::string fifo = ::testing::TempDir() + "/d3dx9_save_fifo";
  mkdir(folder.c_str(), 0700);
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(D3DXSaveSurfaceToFileA(folder.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileA(fifo.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileA((folder + "/missing/x.png").c_str(), D3DXIFF_PNG, surface, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  unlink(fifo.c_str());

  const BYTE garbage[64] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, garbage, sizeof garbage, nullptr, D3DX_DEFAULT,
                                            0, nullptr),
            D3DXERR_INVALIDDATA);
  const DWORD texels[4] = {};
  const RECT four = {0, 0, 4, 1}, past = {0, 0, 5, 1};
  // A pitch shorter than the rectangle's rows, a rectangle past the pitch, no rectangle, a bad filter.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, 8, nullptr, &four,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, 16, nullptr, &past,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, 16, nullptr, nullptr,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, 16, nullptr, &four, 77, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &outside, texels, D3DFMT_A8R8G8B8, 16, nullptr, &four,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  surface->Release();
  texture->Release();
}

}  // namespace
