// IDirect3D9 on the GL drivers: Direct3DCreate9, adapter queries and the
// checks the enumeration relies on, answered from what GL really supports.
#include "d3d9/direct3d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bridge/window_bridge.h"
#include "d3d9/device.h"
#include "d3d9/formats.h"
#include "d3d9/gl_driver.h"

namespace prism::d3d9 {
namespace {

// Serves adapter queries, capability checks and device creation from two sources: the adapter list
// taken in the constructor and the GLDriver for the device type. Most checks first call DriverFor,
// which turns a bad adapter or type into an error code. CompletePresentParameters is built on the
// same public checks, so creation and Device::Reset refuse the combinations those checks refuse.
// It also fills in defaults, working on a copy that the caller gets back only when the whole
// operation succeeds.
void CopyText(char* out, size_t size, const std::string& text) {
  std::snprintf(out, size, "%s", text.c_str());
}

// "Mesa 22.3.6" in the GL version becomes 22.3.6 in the driver version words.
LARGE_INTEGER DriverVersionOf(const std::string& version) {
  unsigned a = 0, b = 0, c = 0;
  const size_t mesa = version.find("Mesa ");
  // The 5 skips "Mesa ". When the text has no such part, or no number follows it, the leading GL
  // version is used instead; parts that are not found stay 0.
  if (mesa == std::string::npos || std::sscanf(version.c_str() + mesa + 5, "%u.%u.%u", &a, &b, &c) < 1)
    std::sscanf(version.c_str(), "%u.%u.%u", &a, &b, &c);
  LARGE_INTEGER result;
  // Four 16-bit words with a fixed 9 in front: Mesa 22.3.6 gives high 0x00090016 and low
  // 0x00030006, read as 9.22.3.6. The masks keep a large part from spilling into its neighbour.
  result.u.HighPart = static_cast<LONG>((9u << 16) | (a & 0xffff));
  result.u.LowPart = ((b & 0xffff) << 16) | (c & 0xffff);
  return result;
}

GUID GuidOf(const std::string& text) {
  // FNV-1a over the renderer name: stable per driver, distinct per renderer.
  uint64_t h = 1469598103934665603ull, g = 1099511628211ull;
  // Two 64-bit hashes run side by side over the same bytes, with different multipliers, to fill
  // the 128 bits of a GUID. The loop variable is unsigned so that bytes above 0x7F are not
  // sign-extended, and overflow simply wraps.
  for (unsigned char ch : text) {
    h = (h ^ ch) * 1099511628211ull;
    g = (g ^ ch) * 1469598103934665603ull + 7;
  }
  GUID guid{};
  // h is split from the top: 0x1122334455667788 gives Data1 0x11223344, Data2 0x5566 and Data3
  // 0x7788. g fills Data4, lowest byte first.
  guid.Data1 = static_cast<DWORD>(h >> 32);
  guid.Data2 = static_cast<WORD>(h >> 16);
  guid.Data3 = static_cast<WORD>(h);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(g >> (8 * i));
  return guid;
}

}  // namespace

// The list is taken once per object, and the adapter numbers passed to the methods below are
// indices into it.
Direct3D9::Direct3D9() : m_adapters(ListAdapters()) {}

// Returns null exactly when it stores a failure in error, so callers test the pointer and pass the
// code on. A bad adapter or type is an invalid call; a valid type without a GL driver is not
// available.
GLDriver* Direct3D9::DriverFor(UINT adapter, D3DDEVTYPE type, HRESULT* error) const {
  if (adapter >= m_adapters.size()) {
    *error = D3DERR_INVALIDCALL;
    return nullptr;
  }
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF && type != D3DDEVTYPE_SW && type != D3DDEVTYPE_NULLREF) {
    *error = D3DERR_INVALIDCALL;
    return nullptr;
  }
  GLDriver* driver = GLDriver::For(type);
  *error = driver ? D3D_OK : D3DERR_NOTAVAILABLE;
  return driver;
}

STDMETHODIMP Direct3D9::RegisterSoftwareDevice(void*) { return D3DERR_NOTAVAILABLE; }

STDMETHODIMP_(UINT) Direct3D9::GetAdapterCount() { return static_cast<UINT>(m_adapters.size()); }

STDMETHODIMP Direct3D9::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) {
  if (!pIdentifier || Adapter >= m_adapters.size()) return D3DERR_INVALIDCALL;
  // Fields not filled in below, and the driver version when the caller asks to leave it out, read
  // as zero.
  std::memset(pIdentifier, 0, sizeof(*pIdentifier));
  // The HAL driver describes whichever adapter is asked for, so adapters differ here only in their
  // device name.
  GLDriver* driver = GLDriver::For(D3DDEVTYPE_HAL);
  if (!driver) return D3DERR_NOTAVAILABLE;
  CopyText(pIdentifier->Description, sizeof(pIdentifier->Description), driver->Renderer());
  CopyText(pIdentifier->Driver, sizeof(pIdentifier->Driver), driver->Vendor() + " OpenGL " + driver->Version());
  // Display names count from 1: adapter 0 is \\.\DISPLAY1.
  std::snprintf(pIdentifier->DeviceName, sizeof(pIdentifier->DeviceName), "\\\\.\\DISPLAY%u", Adapter + 1);
  if (!(Flags & D3DENUM_NO_DRIVERVERSION)) pIdentifier->DriverVersion = DriverVersionOf(driver->Version());
  pIdentifier->DeviceIdentifier = GuidOf(driver->Renderer());
  pIdentifier->WHQLLevel = 0;
  return D3D_OK;
}

STDMETHODIMP_(UINT) Direct3D9::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) {
  // The return type has no room for an error, so an unknown adapter has zero modes.
  if (Adapter >= m_adapters.size()) return 0;
  return static_cast<UINT>(ModesOf(m_adapters[Adapter], Format).size());
}

STDMETHODIMP Direct3D9::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) {
  if (!pMode || Adapter >= m_adapters.size()) return D3DERR_INVALIDCALL;
  // The list is fetched again on each call, with the same arguments as in GetAdapterModeCount, so
  // an index below that count is valid here as long as ModesOf answers alike.
  const std::vector<AdapterMode> modes = ModesOf(m_adapters[Adapter], Format);
  // A format without modes is "not available", while an index past the end of a real list is an
  // invalid call; the empty list must be tested first to keep the two apart.
  if (modes.empty()) return D3DERR_NOTAVAILABLE;
  if (Mode >= modes.size()) return D3DERR_INVALIDCALL;
  *pMode = {modes[Mode].width, modes[Mode].height, modes[Mode].refreshHz, Format};
  return D3D_OK;
}

STDMETHODIMP Direct3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  if (!pMode || Adapter >= m_adapters.size()) return D3DERR_INVALIDCALL;
  *pMode = CurrentMode(m_adapters[Adapter]);
  return D3D_OK;
}

STDMETHODIMP Direct3D9::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                        D3DFORMAT BackBufferFormat, BOOL bWindowed) {
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DevType, &error);
  if (!driver) return error;
  if (!IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
  // Windowed: the desktop format is what the adapter shows; a windowed back
  // buffer may be any render-target format (converted when shown).
  if (bWindowed && BackBufferFormat == D3DFMT_UNKNOWN) BackBufferFormat = AdapterFormat;
  if (!IsBackBufferFormat(BackBufferFormat) || !driver->IsRenderable(BackBufferFormat)) return D3DERR_NOTAVAILABLE;
  // Only a fullscreen back buffer has to match the display format; a windowed one has passed all
  // its checks by now.
  if (!bWindowed && !MatchesDisplayFormat(AdapterFormat, BackBufferFormat)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

STDMETHODIMP Direct3D9::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                          D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DeviceType, &error);
  if (!driver) return error;
  if (!IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
  constexpr DWORD kUnsupportedQueries = D3DUSAGE_QUERY_LEGACYBUMPMAP | D3DUSAGE_QUERY_SRGBREAD |
                                        D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_QUERY_VERTEXTEXTURE | D3DUSAGE_DMAP |
                                        D3DUSAGE_AUTOGENMIPMAP;
  // These usages are refused before the resource type is looked at, so they fail for buffers,
  // surfaces and textures alike.
  if (Usage & kUnsupportedQueries) return D3DERR_NOTAVAILABLE;
  switch (RType) {
    case D3DRTYPE_VERTEXBUFFER:
      return CheckFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_INDEXBUFFER:
      return CheckFormat == D3DFMT_INDEX16 || CheckFormat == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_SURFACE:
    case D3DRTYPE_TEXTURE:
      break;
    default:
      return D3DERR_NOTAVAILABLE;
  }
  const FormatInfo* info = FindFormat(CheckFormat);
  if (!info) return D3DERR_NOTAVAILABLE;
  // Must come before the depth test below, which would otherwise refuse the very formats asked
  // about here.
  if (Usage & D3DUSAGE_DEPTHSTENCIL) {
    // Depth buffers are surfaces only; depth textures are not offered.
    return RType == D3DRTYPE_SURFACE && driver->IsDepthRenderable(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (info->kind == FormatKind::Depth) return D3DERR_NOTAVAILABLE;
  if (Usage & D3DUSAGE_RENDERTARGET) return driver->IsRenderable(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  // Blending after the pixel shader needs a format that can be rendered to; the format must still
  // be texturable to pass the last line.
  if ((Usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !driver->IsRenderable(CheckFormat))
    return D3DERR_NOTAVAILABLE;
  return driver->IsTexturable(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

STDMETHODIMP Direct3D9::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                   BOOL, D3DMULTISAMPLE_TYPE MultiSampleType,
                                                   DWORD* pQualityLevels) {
  // Cleared before the checks, so a failed call reports zero levels.
  if (pQualityLevels) *pQualityLevels = 0;
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DeviceType, &error);
  if (!driver) return error;
  if (MultiSampleType < D3DMULTISAMPLE_NONE || MultiSampleType > D3DMULTISAMPLE_16_SAMPLES)
    return D3DERR_INVALIDCALL;
  if (!driver->IsRenderable(SurfaceFormat) && !driver->IsDepthRenderable(SurfaceFormat)) return D3DERR_NOTAVAILABLE;
  const std::vector<int>& counts = driver->SampleCounts(SurfaceFormat);
  DWORD levels = 0;
  if (MultiSampleType == D3DMULTISAMPLE_NONE) {
    levels = 1;
  } else if (MultiSampleType == D3DMULTISAMPLE_NONMASKABLE) {
    // Quality level q of NONMASKABLE is the q-th sample count the driver offers.
    levels = static_cast<DWORD>(counts.size());
  } else {
    // The enum's value is the sample count itself, D3DMULTISAMPLE_4_SAMPLES being 4. If the driver
    // offers 2, 4 and 8, that type gets one level, three samples get none and fail, and
    // NONMASKABLE gets three levels, qualities 0 to 2.
    for (int n : counts)
      if (n == static_cast<int>(MultiSampleType)) levels = 1;
  }
  if (levels == 0) return D3DERR_NOTAVAILABLE;
  if (pQualityLevels) *pQualityLevels = levels;
  return D3D_OK;
}

STDMETHODIMP Direct3D9::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                               D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DeviceType, &error);
  if (!driver) return error;
  if (!IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
  // Colour and depth formats are judged separately; no pairing of the two is looked up.
  if (!driver->IsRenderable(RenderTargetFormat) || !driver->IsDepthRenderable(DepthStencilFormat))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

STDMETHODIMP Direct3D9::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                                    D3DFORMAT TargetFormat) {
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DeviceType, &error);
  if (!driver) return error;
  return driver->IsRenderable(SourceFormat) && driver->IsRenderable(TargetFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

STDMETHODIMP Direct3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  HRESULT error;
  GLDriver* driver = DriverFor(Adapter, DeviceType, &error);
  if (!driver) return error;
  FillCaps(*driver, DeviceType, Adapter, pCaps);
  return D3D_OK;
}

STDMETHODIMP_(HMONITOR) Direct3D9::GetAdapterMonitor(UINT Adapter) {
  if (Adapter >= m_adapters.size()) return nullptr;
  // A stable non-null token per adapter; the layer has no monitor handles.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(Adapter + 1));
}

// Checks pp and replaces its zero or unknown entries in place. It may have changed some fields
// before it fails, so CreateDevice and Reset hand it a copy and drop that on failure.
HRESULT Direct3D9::CompletePresentParameters(UINT adapter, D3DDEVTYPE type, HWND focus, D3DPRESENT_PARAMETERS* pp) {
  HRESULT error;
  GLDriver* driver = DriverFor(adapter, type, &error);
  if (!driver) return error;
  if (!pp) return D3DERR_INVALIDCALL;
  HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focus;
  // The device window falls back to the focus window, and both must be alive when given.
  if (!window || !bridge::IsWindowAlive(window) || (focus && !bridge::IsWindowAlive(focus))) return D3DERR_INVALIDCALL;
  if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (pp->BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
  if (pp->SwapEffect == D3DSWAPEFFECT_COPY && pp->BackBufferCount > 1) return D3DERR_INVALIDCALL;
  const D3DDISPLAYMODE desktop = CurrentMode(m_adapters[adapter]);
  if (pp->Windowed) {
    if (pp->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0) {
      RECT client{};
      if (!GetClientRect(window, &client)) return D3DERR_INVALIDCALL;
      // Only a side given as zero is taken from the client area: with a client area of 800x600,
      // 0x300 becomes 800x300. The lower bound of 1 keeps a window with an empty client area from
      // asking for a zero-sized buffer.
      if (pp->BackBufferWidth == 0) pp->BackBufferWidth = static_cast<UINT>(std::max<LONG>(1, client.right - client.left));
      if (pp->BackBufferHeight == 0) pp->BackBufferHeight = static_cast<UINT>(std::max<LONG>(1, client.bottom - client.top));
    }
    if (pp->BackBufferFormat == D3DFMT_UNKNOWN) pp->BackBufferFormat = desktop.Format;
    if (CheckDeviceType(adapter, type, desktop.Format, pp->BackBufferFormat, TRUE) != D3D_OK)
      return D3DERR_INVALIDCALL;
  } else {
    // Fullscreen needs a focus window even when a device window is given.
    if (!focus) return D3DERR_INVALIDCALL;
    // A fullscreen mode must be one the adapter lists, in a format it emulates.
    bool listed = false;
    // Size must match a listed mode exactly; a refresh rate of 0 accepts any rate.
    for (D3DFORMAT display : kDisplayFormats) {
      if (!MatchesDisplayFormat(display, pp->BackBufferFormat)) continue;
      for (const AdapterMode& mode : ModesOf(m_adapters[adapter], display))
        if (mode.width == pp->BackBufferWidth && mode.height == pp->BackBufferHeight &&
            (pp->FullScreen_RefreshRateInHz == 0 || pp->FullScreen_RefreshRateInHz == mode.refreshHz))
          listed = true;
      // A mode found under a display format the device type cannot use does not count, and the
      // search goes on with the next format. The break below keeps a good match from being cleared
      // by a later one.
      if (listed && CheckDeviceType(adapter, type, display, pp->BackBufferFormat, FALSE) != D3D_OK) listed = false;
      if (listed) break;
    }
    if (!listed) return D3DERR_INVALIDCALL;
  }
  // The back buffer must fit both limits, so the smaller one decides: 16384 and 8192 allow 8192.
  const UINT maxSize = static_cast<UINT>(std::min(driver->MaxRenderbufferSize(), driver->MaxViewport()));
  if (pp->BackBufferWidth > maxSize || pp->BackBufferHeight > maxSize) return D3DERR_INVALIDCALL;
  // Zero back buffers means one, and the caller sees the 1 in the parameters it gets back.
  if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
  if (pp->EnableAutoDepthStencil) {
    if (CheckDepthStencilMatch(adapter, type, desktop.Format, pp->BackBufferFormat, pp->AutoDepthStencilFormat) !=
        D3D_OK)
      return D3DERR_INVALIDCALL;
  }
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) {
    // A multisampled back buffer needs DISCARD and is never lockable.
    if (pp->SwapEffect != D3DSWAPEFFECT_DISCARD || (pp->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
      return D3DERR_INVALIDCALL;
    // Quality counts from 0, so it must stay below levels. A type naming an exact sample count has
    // one level and takes only quality 0.
    DWORD levels = 0;
    if (CheckDeviceMultiSampleType(adapter, type, pp->BackBufferFormat, pp->Windowed, pp->MultiSampleType,
                                   &levels) != D3D_OK ||
        pp->MultiSampleQuality >= levels)
      return D3DERR_INVALIDCALL;
    // The depth buffer is used together with the colour buffer, so its format has to offer the
    // same multisample type.
    if (pp->EnableAutoDepthStencil &&
        CheckDeviceMultiSampleType(adapter, type, pp->AutoDepthStencilFormat, pp->Windowed, pp->MultiSampleType,
                                   &levels) != D3D_OK)
      return D3DERR_INVALIDCALL;
  } else if (pp->MultiSampleQuality != 0) {
    return D3DERR_INVALIDCALL;
  }
  const UINT interval = pp->PresentationInterval;
  // The intervals are single flags, so a combination of two equals none of them and is refused.
  // DisplayFramesOf would otherwise take it for an interval of one.
  if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_IMMEDIATE &&
      interval != D3DPRESENT_INTERVAL_ONE && interval != D3DPRESENT_INTERVAL_TWO &&
      interval != D3DPRESENT_INTERVAL_THREE && interval != D3DPRESENT_INTERVAL_FOUR)
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

STDMETHODIMP Direct3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                     D3DPRESENT_PARAMETERS* pPresentationParameters,
                                     IDirect3DDevice9** ppReturnedDeviceInterface) {
  if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
  *ppReturnedDeviceInterface = nullptr;
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one processing mode must be set: after masking, none or two together equal no single
  // flag.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // The application's structure stays as it was unless the device is created; it then receives the
  // completed values, such as the size taken from the window.
  D3DPRESENT_PARAMETERS pp = *pPresentationParameters;
  const HRESULT valid = CompletePresentParameters(Adapter, DeviceType, hFocusWindow, &pp);
  if (valid != D3D_OK) return valid;
  Device* device = nullptr;
  const HRESULT hr = Device::Create(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags, pp, &device);
  if (FAILED(hr)) return hr;
  *pPresentationParameters = pp;
  *ppReturnedDeviceInterface = device;
  return D3D_OK;
}

}  // namespace prism::d3d9

// Returns null, the only failure signal this function has, when the caller was built for another
// SDK version or no HAL driver can be had. Otherwise the caller owns the new object.
IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  if (!prism::d3d9::GLDriver::For(D3DDEVTYPE_HAL)) return nullptr;
  return new prism::d3d9::Direct3D9();
}
