// What the headless adapter answers: its identifier, modes, caps and checks,
// and that a device can be created on every device type it lists.
#include <cstring>
#include <string>

#include "d3d9_fixture.h"

namespace d3d9_tests {
namespace {

// Puts each question to the fixture's IDirect3D9 object, m_d3d, and compares the answer with fixed
// values, so the tests are independent of each other. Valid queries come first in most cases,
// followed by ones just outside the valid range, such as adapter 1 where only adapter 0 exists.
// Some expectations hold only on a machine that renders with Mesa's llvmpipe. Only the last test
// goes on to make devices through the fixture's Create, and it releases each one before making the
// next.
class EnumerationTest : public DeviceTest {};

TEST_F(EnumerationTest, HeadlessAdapterIsOneVirtualMonitorAt1024x768) {
  EXPECT_EQ(m_d3d->GetAdapterCount(), 1u);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(m_d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1024u);
  EXPECT_EQ(mode.Height, 768u);
  EXPECT_EQ(mode.RefreshRate, 60u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // The single adapter has index 0, so 1 is the first index out of range.
  EXPECT_EQ(m_d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_d3d->GetAdapterDisplayMode(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, IdentifierNamesTheRealRenderer) {
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(m_d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  // This machine renders with Mesa's llvmpipe.
  EXPECT_NE(std::string(id.Description).find("llvmpipe"), std::string::npos) << id.Description;
  EXPECT_NE(std::string(id.Driver).find("OpenGL"), std::string::npos) << id.Driver;
  // With the C++ escapes undone this reads \\.\DISPLAY1, the form Windows uses for display device
  // names.
  EXPECT_STREQ(id.DeviceName, "\\\\.\\DISPLAY1");
  EXPECT_EQ(m_d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, ModesAreTheFixedHeadlessListInEachDisplayFormat) {
  const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
  // The order matters: sizes[i] is what mode index i must return, the same for each format.
  const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (D3DFORMAT format : formats) {
    // An ASSERT, so a wrong count ends the test before the loop enumerates modes that may not
    // exist.
    ASSERT_EQ(m_d3d->GetAdapterModeCount(0, format), 3u) << format;
    for (UINT i = 0; i < 3; ++i) {
      D3DDISPLAYMODE mode{};
      ASSERT_EQ(m_d3d->EnumAdapterModes(0, format, i, &mode), D3D_OK);
      EXPECT_EQ(mode.Width, sizes[i][0]);
      EXPECT_EQ(mode.Height, sizes[i][1]);
      EXPECT_EQ(mode.RefreshRate, 60u);
      EXPECT_EQ(mode.Format, format);
    }
    D3DDISPLAYMODE mode{};
    // Three modes have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(m_d3d->EnumAdapterModes(0, format, 3, &mode), D3DERR_INVALIDCALL);
  }
  // Not display formats: back-buffer-only formats have no modes.
  EXPECT_EQ(m_d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
  EXPECT_EQ(m_d3d->GetAdapterModeCount(0, D3DFMT_A2R10G10B10), 0u);
  // This call returns a count and not an HRESULT, so a bad adapter index can only show as 0.
  EXPECT_EQ(m_d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
}

TEST_F(EnumerationTest, DeviceTypes) {
  D3DCAPS9 caps{};
  ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
  // Comparing the masked value with both flags requires both; a plain nonzero test would pass with
  // either one alone.
  EXPECT_EQ(caps.DevCaps & (D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE),
            DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE));
  // A lower bound, since the exact limit may differ between drivers; the next line then ties the
  // height to the width.
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
  EXPECT_TRUE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_TRUE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE);
  // No software device is registered.
  EXPECT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(m_d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
  // Mesa's software rasteriser is reachable by EGL device enumeration here.
  ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
  // The struct is reused from the HAL query, so finding REF here shows that it was filled again.
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
}

TEST_F(EnumerationTest, CheckDeviceTypeFollowsThePublishedRules) {
  // Each row is one question. The windowed flag decides the rule: X8R8G8B8 with an R5G6B5 back
  // buffer is refused fullscreen but accepted in a window.
  struct Case {
    D3DFORMAT adapter, backBuffer;
    BOOL windowed;
    HRESULT expected;
  } cases[] = {
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3D_OK},
      {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, D3D_OK},
      {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE, D3DERR_NOTAVAILABLE},  // fullscreen: display format or its alpha variant
      {D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3D_OK},
      {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE, D3DERR_NOTAVAILABLE},
      {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE, D3D_OK},  // windowed: converted when shown
      {D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10, TRUE, D3D_OK},
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},  // not a display format
      {D3DFMT_X8R8G8B8, D3DFMT_L8, TRUE, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, c.adapter, c.backBuffer, c.windowed), c.expected)
        << "adapter " << c.adapter << " back buffer " << c.backBuffer << " windowed " << c.windowed;
  // A bad adapter index is a caller's error and answers INVALIDCALL, unlike the format pairs
  // above, which are merely NOTAVAILABLE.
  EXPECT_EQ(m_d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, DepthFormatsAreThoseGLHas) {
  struct Case {
    D3DFORMAT format;
    HRESULT expected;
  } cases[] = {{D3DFMT_D16, D3D_OK},           {D3DFMT_D24X8, D3D_OK},
               {D3DFMT_D24S8, D3D_OK},         {D3DFMT_D32, D3D_OK},
               {D3DFMT_D15S1, D3DERR_NOTAVAILABLE}, {D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
               {D3DFMT_D16_LOCKABLE, D3DERR_NOTAVAILABLE}};
  for (const Case& c : cases) {
    // Both queries are held to the same expected value, so a format cannot be offered as a depth
    // surface and then refused as a match for an X8R8G8B8 target, or the reverse.
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                       c.format),
              c.expected)
        << c.format;
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, c.format),
              c.expected)
        << c.format;
  }
}

TEST_F(EnumerationTest, FloatingPointFormatsAsTexturesAndTargets) {
  // GL 3.3 renders, filters and blends every one of them.
  const D3DFORMAT formats[] = {D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
                               D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
  const DWORD usages[] = {0, D3DUSAGE_RENDERTARGET, D3DUSAGE_QUERY_FILTER, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                          D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING};
  for (D3DFORMAT format : formats) {
    for (DWORD usage : usages)
      EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, format), D3D_OK)
          << format << " usage " << usage;
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                       format),
              D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                       format),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, format, D3DFMT_D24S8), D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, format, TRUE), D3DERR_NOTAVAILABLE)
        << "never a back buffer";
  }
}

TEST_F(EnumerationTest, TextureAndRenderTargetFormats) {
  const D3DFORMAT textures[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                D3DFMT_X1R5G5B5, D3DFMT_L8,       D3DFMT_A8,       D3DFMT_DXT1,   D3DFMT_DXT3,
                                D3DFMT_DXT5};
  for (D3DFORMAT format : textures)
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format), D3D_OK)
        << format;
  // Formats the layer lacks are refused, not faked.
  for (D3DFORMAT format : {D3DFMT_P8, D3DFMT_DXT2, D3DFMT_V8U8, D3DFMT_A16B16G16R16})
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
              D3DERR_NOTAVAILABLE)
        << format;
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                     D3DFMT_D24S8),
            D3DERR_NOTAVAILABLE);
}

TEST_F(EnumerationTest, MultisampleTypesWithQualityLevels) {
  // 99 is no valid answer in this test, so a call that leaves quality unwritten is caught.
  DWORD quality = 99;
  ASSERT_EQ(m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE,
                                              &quality),
            D3D_OK);
  EXPECT_EQ(quality, 1u);
  // NONMASKABLE offers one quality level per sample count the driver has;
  // each counted type answers with one level.
  DWORD nonMaskable = 0;
  // The result is kept and not asserted, because a refusal is allowed at this point; the
  // comparison after the loop counts it as zero levels.
  const HRESULT hr = m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                       D3DMULTISAMPLE_NONMASKABLE, &nonMaskable);
  DWORD counted = 0;
  // The enumeration's values 2 to 16 equal their sample counts; 0 is NONE and 1 is NONMASKABLE, so
  // the loop starts at 2.
  for (int type = 2; type <= 16; ++type) {
    // Set again each round, so that a refused type must itself write the 0 expected below.
    quality = 99;
    if (m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                          static_cast<D3DMULTISAMPLE_TYPE>(type), &quality) == D3D_OK) {
      EXPECT_EQ(quality, 1u);
      ++counted;
    } else {
      EXPECT_EQ(quality, 0u);
    }
  }
  // With a driver that has 4 samples only, the loop counts one type and NONMASKABLE must report
  // exactly one level.
  EXPECT_EQ(hr == D3D_OK ? nonMaskable : 0u, counted);
  EXPECT_GE(counted, 1u) << "llvmpipe offers 4 samples";
  // 17 is one past D3DMULTISAMPLE_16_SAMPLES, so it lies outside the enumeration and is not just a
  // count the driver lacks.
  EXPECT_EQ(m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                              static_cast<D3DMULTISAMPLE_TYPE>(17), nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, DeviceOnEachListedType) {
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    ASSERT_EQ(Create(Windowed(m_window, 64, 48), type), D3D_OK) << type;
    D3DCAPS9 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, type);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1.0f, 0), D3D_OK);
    // D3DCOLOR_XRGB sets alpha to 0xFF, giving 0xFF010203; the mask drops that byte, whose content
    // an X8 target does not define.
    EXPECT_EQ(ReadBack()[0] & 0xFFFFFF, 0x010203u);
    // A count of 0 shows that the caps query, the clear and the read back left no reference
    // behind.
    EXPECT_EQ(m_device->Release(), 0u);
    // The object is gone, so the pointer is cleared before the next Create or the fixture can use
    // it.
    m_device = nullptr;
  }
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS pp = Windowed(m_window, 64, 48);
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_SW, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3DERR_NOTAVAILABLE);
  // A refused creation must not hand out a device.
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace d3d9_tests
