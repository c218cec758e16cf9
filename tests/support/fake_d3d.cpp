// The fakes' behaviour: default answers of a plain adapter, scripted results,
// exact reference counts and the call log.
#include "support/fake_d3d.h"

#include <cstdio>
#include <cstring>

namespace fake {

namespace {

// Formats the default device-type check takes as an adapter format. A8R8G8B8 is absent because
// alpha belongs to back buffers only, so asking for it as a display format is refused.
bool IsDisplayFormat(D3DFORMAT f) {
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A2R10G10B10;
}

// Back buffers a display format takes: itself and its alpha variant.
bool BackBufferFits(D3DFORMAT adapterFmt, D3DFORMAT backFmt) {
  // The order of the arguments matters: X8R8G8B8 with an A8R8G8B8 back buffer fits, the reverse
  // does not. R5G6B5 and A2R10G10B10 have no alpha variant here and fit only themselves.
  if (adapterFmt == backFmt) return true;
  if (adapterFmt == D3DFMT_X8R8G8B8) return backFmt == D3DFMT_A8R8G8B8;
  if (adapterFmt == D3DFMT_X1R5G5B5) return backFmt == D3DFMT_A1R5G5B5;
  return false;
}

// Error code as the log shows it, always eight digits: D3DERR_INVALIDCALL becomes 0x8876086c. That
// is ten characters and the terminator, within the buffer.
std::string Hex(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "0x%08x", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace

// Fields not set here stay zero, so code under test that reads another capability sees it as
// unsupported.
D3DCAPS9 HardwareCaps(D3DDEVTYPE type) {
  D3DCAPS9 caps = {};
  caps.DeviceType = type;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO;
  caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
  caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  return caps;
}

D3DCAPS9 SoftwareCaps(D3DDEVTYPE type) {
  D3DCAPS9 caps = HardwareCaps(type);
  // Clearing every DevCaps bit removes hardware transform and the pure device together; the shader
  // versions and presentation intervals remain those of the hardware caps.
  caps.DevCaps = 0;
  return caps;
}

// Gives the adapter three modes in each of two formats, six in all, the last of each three being
// its own desktop size. Only HAL and REF get caps, so a caps query for a software device answers
// D3DERR_NOTAVAILABLE until a test adds an entry.
Adapter StandardAdapter(const char* description) {
  Adapter a;
  std::snprintf(a.identifier.Description, sizeof(a.identifier.Description), "%s", description);
  for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    a.modes.push_back({640, 480, 60, f});
    a.modes.push_back({800, 600, 60, f});
    a.modes.push_back({a.desktop.Width, a.desktop.Height, a.desktop.RefreshRate, f});
  }
  a.caps[D3DDEVTYPE_HAL] = HardwareCaps(D3DDEVTYPE_HAL);
  a.caps[D3DDEVTYPE_REF] = HardwareCaps(D3DDEVTYPE_REF);
  return a;
}

// ---- Direct3D ---------------------------------------------------------------

Direct3D::Direct3D(CallLog* callLog) : log(callLog) {
  // The four checks are replaceable callables, and these are their defaults. This one ignores the
  // adapter number, device type and windowed flag, so its answer depends on the two formats alone.
  checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT adapterFmt, D3DFORMAT backFmt, BOOL) {
    return IsDisplayFormat(adapterFmt) && BackBufferFits(adapterFmt, backFmt) ? D3D_OK : D3DERR_NOTAVAILABLE;
  };
  // Usage and resource type are ignored: three depth formats pass and everything else fails,
  // including a query about a texture or render target format.
  checkDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT f) {
    return (f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8) ? D3D_OK : D3DERR_NOTAVAILABLE;
  };
  checkDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) { return D3D_OK; };
  // Only the absence of multisampling is supported, with one quality level. On refusal the
  // caller's quality value is left untouched.
  checkMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type, DWORD* quality) {
    if (type != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (quality) *quality = 1;
    return D3D_OK;
  };
}

Direct3D::~Direct3D() = default;

void Direct3D::Log(const std::string& line) {
  if (log) log->push_back(line);
}

HRESULT Direct3D::QueryInterface(REFIID, void** ppvObj) {
  if (ppvObj) *ppvObj = nullptr;
  return E_NOINTERFACE;
}
ULONG Direct3D::AddRef() { return ++refCount; }
// Every call is logged, even one at a count of zero, where the count stays at zero instead of
// wrapping. Nothing is deleted here, so the count can still be read after the last release.
ULONG Direct3D::Release() {
  Log("d3d.Release");
  return refCount > 0 ? --refCount : 0;
}

HRESULT Direct3D::RegisterSoftwareDevice(void*) { return E_NOTIMPL; }
UINT Direct3D::GetAdapterCount() {
  // Queries are counted on entry, before any argument check, so rejected calls count too.
  ++queries["GetAdapterCount"];
  return static_cast<UINT>(adapters.size());
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier) {
  ++queries["GetAdapterIdentifier"];
  if (adapter >= adapters.size() || !pIdentifier) return D3DERR_INVALIDCALL;
  *pIdentifier = adapters[adapter].identifier;
  return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  ++queries["GetAdapterModeCount"];
  if (adapter >= adapters.size()) return 0;
  UINT n = 0;
  for (const D3DDISPLAYMODE& m : adapters[adapter].modes) n += (m.Format == format);
  return n;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* pMode) {
  ++queries["EnumAdapterModes"];
  if (adapter >= adapters.size() || !pMode) return D3DERR_INVALIDCALL;
  UINT n = 0;
  for (const D3DDISPLAYMODE& m : adapters[adapter].modes) {
    if (m.Format != format) continue;
    // The index runs over modes of the requested format only. On a standard adapter, R5G6B5 mode 1
    // skips the three X8R8G8B8 entries, passes 640x480 as n = 0 and returns 800x600. An index past
    // the last match falls out of the loop and fails.
    if (n++ == mode) {
      *pMode = m;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) {
  ++queries["GetAdapterDisplayMode"];
  Log("d3d.GetAdapterDisplayMode " + std::to_string(adapter));
  if (adapter >= adapters.size() || !pMode) return D3DERR_INVALIDCALL;
  *pMode = adapters[adapter].desktop;
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFmt, D3DFORMAT backFmt,
                                  BOOL windowed) {
  ++queries["CheckDeviceType"];
  return checkDeviceType(adapter, type, adapterFmt, backFmt, windowed);
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFmt, DWORD usage,
                                    D3DRESOURCETYPE rtype, D3DFORMAT checkFmt) {
  ++queries["CheckDeviceFormat"];
  return checkDeviceFormat(adapter, type, adapterFmt, usage, rtype, checkFmt);
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFmt, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE msType, DWORD* pQualityLevels) {
  ++queries["CheckDeviceMultiSampleType"];
  return checkMultiSampleType(adapter, type, surfaceFmt, windowed, msType, pQualityLevels);
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFmt, D3DFORMAT targetFmt,
                                         D3DFORMAT depthFmt) {
  ++queries["CheckDepthStencilMatch"];
  return checkDepthStencilMatch(adapter, type, adapterFmt, targetFmt, depthFmt);
}

HRESULT Direct3D::CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) { return E_NOTIMPL; }

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* pCaps) {
  ++queries["GetDeviceCaps"];
  if (adapter >= adapters.size() || !pCaps) return D3DERR_INVALIDCALL;
  // A lookup with find keeps an unknown device type from being inserted as an empty entry, which
  // would make later queries succeed.
  auto it = adapters[adapter].caps.find(type);
  if (it == adapters[adapter].caps.end()) return D3DERR_NOTAVAILABLE;
  *pCaps = it->second;
  // The ordinal is written into the caller's copy, so the same stored caps can serve several
  // adapters.
  pCaps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HMONITOR Direct3D::GetAdapterMonitor(UINT) { return nullptr; }

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                               D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice) {
  if (ppDevice) *ppDevice = nullptr;
  // Recorded before the outcome is known, so a test can see the parameters of failed attempts as
  // well. Null parameters are recorded as an all-zero structure.
  creations.push_back({adapter, type, focus, behavior, pParams ? *pParams : D3DPRESENT_PARAMETERS{}});
  HRESULT hr = D3D_OK;
  // Each call uses up one scripted result, and an empty queue means success. With a single failure
  // queued, the first attempt fails and a retry succeeds.
  if (!createResults.empty()) {
    hr = createResults.front();
    createResults.pop_front();
  }
  Log("d3d.CreateDevice " + std::string(type == D3DDEVTYPE_HAL ? "HAL" : type == D3DDEVTYPE_REF ? "REF" : "SW") +
      (FAILED(hr) ? " -> " + Hex(hr) : ""));
  // A scripted failure comes before the argument checks, so it is returned even when the arguments
  // are invalid too.
  if (FAILED(hr)) return hr;
  if (!ppDevice || !pParams || adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  // The Direct3D fake owns its devices until it is destroyed itself; a device released to zero
  // stays readable for the test. The device keeps a plain pointer back and takes no reference on
  // its creator.
  m_ownedDevices.push_back(std::make_unique<Device>(this, adapter, type, *pParams, log));
  devices.push_back(m_ownedDevices.back().get());
  // This goes through the public query, so each created device also adds one to the GetDeviceCaps
  // count. If the adapter has no caps for the type, the call fails and the device's caps are not
  // filled in.
  GetDeviceCaps(adapter, type, &devices.back()->caps);
  *ppDevice = devices.back();
  return D3D_OK;
}

// ---- Device -----------------------------------------------------------------

Device::Device(Direct3D* owner, UINT, D3DDEVTYPE, const D3DPRESENT_PARAMETERS& p, CallLog* callLog)
    : params(p), log(callLog), m_owner(owner) {}

Device::~Device() = default;

void Device::Log(const std::string& line) {
  if (log) log->push_back(line);
}

HRESULT Device::QueryInterface(REFIID, void** ppvObj) {
  if (ppvObj) *ppvObj = nullptr;
  return E_NOINTERFACE;
}
ULONG Device::AddRef() { return ++refCount; }
// Unlike the Direct3D object, a device logs only a release that leaves zero, so the log line marks
// the point where its last reference went.
ULONG Device::Release() {
  ULONG left = refCount > 0 ? --refCount : 0;
  if (left == 0) Log("device.Release");
  return left;
}

HRESULT Device::TestCooperativeLevel() {
  Log("device.TestCooperativeLevel");
  // The level is whatever the test has set; a successful Reset does not change it.
  return cooperativeLevel;
}

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9) {
  if (!ppD3D9) return D3DERR_INVALIDCALL;
  // The returned pointer carries a reference that the caller must release, or the Direct3D count
  // ends too high.
  m_owner->AddRef();
  *ppD3D9 = m_owner;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = caps;
  return D3D_OK;
}

void Device::SetCursorPosition(int x, int y, DWORD) { cursorPositions.push_back({x, y}); }

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pParams) {
  ++resets;
  HRESULT hr = D3D_OK;
  if (!resetResults.empty()) {
    hr = resetResults.front();
    resetResults.pop_front();
  }
  Log("device.Reset" + std::string(FAILED(hr) ? " -> " + Hex(hr) : ""));
  if (FAILED(hr)) return hr;
  if (!pParams) return D3DERR_INVALIDCALL;
  // Parameters are replaced only on success, so after a failed reset GetBackBuffer still describes
  // the old size and format.
  params = *pParams;
  return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  ++presents;
  Log("device.Present");
  // The present is counted and logged before its scripted result is taken, and unlike Reset the
  // log line does not show a failure.
  if (!presentResults.empty()) {
    HRESULT hr = presentResults.front();
    presentResults.pop_front();
    return hr;
  }
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** ppBackBuffer) {
  if (!ppBackBuffer) return D3DERR_INVALIDCALL;
  *ppBackBuffer = nullptr;
  if (iSwapChain != 0 || iBackBuffer != 0) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc = {};
  desc.Format = params.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = params.MultiSampleType;
  desc.MultiSampleQuality = params.MultiSampleQuality;
  desc.Width = params.BackBufferWidth;
  desc.Height = params.BackBufferHeight;
  // Each call makes a new surface with its own count, described from the current parameters. The
  // device keeps it after its last release, so its pointer stays valid as long as the device
  // object exists.
  m_surfaces.push_back(std::make_unique<Surface>(this, desc));
  *ppBackBuffer = m_surfaces.back().get();
  return D3D_OK;
}

// ---- Surface ----------------------------------------------------------------

Surface::Surface(Device* device, const D3DSURFACE_DESC& d) : desc(d), m_device(device) { m_device->AddRef(); }

HRESULT Surface::QueryInterface(REFIID, void** ppvObj) {
  if (ppvObj) *ppvObj = nullptr;
  return E_NOINTERFACE;
}
ULONG Surface::AddRef() { return ++refCount; }
ULONG Surface::Release() {
  if (refCount == 0) return 0;
  // The last release gives back the device reference taken in the constructor. A back buffer that
  // is never released therefore keeps the device count above zero, and the early return stops a
  // surplus release from taking a second device reference.
  if (--refCount == 0) m_device->Release();
  return refCount;
}
HRESULT Surface::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *ppDevice = m_device;
  return D3D_OK;
}
HRESULT Surface::SetPrivateData(REFGUID, const void*, DWORD, DWORD) { return E_NOTIMPL; }
HRESULT Surface::GetPrivateData(REFGUID, void*, DWORD*) { return E_NOTIMPL; }
HRESULT Surface::FreePrivateData(REFGUID) { return E_NOTIMPL; }
DWORD Surface::SetPriority(DWORD) { return 0; }
DWORD Surface::GetPriority() { return 0; }
void Surface::PreLoad() {}
D3DRESOURCETYPE Surface::GetType() { return D3DRTYPE_SURFACE; }
HRESULT Surface::GetContainer(REFIID, void** ppContainer) {
  if (ppContainer) *ppContainer = nullptr;
  return E_NOINTERFACE;
}
HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = desc;
  return D3D_OK;
}
HRESULT Surface::LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Surface::UnlockRect() { return D3DERR_INVALIDCALL; }
HRESULT Surface::GetDC(HDC*) { return D3DERR_INVALIDCALL; }
HRESULT Surface::ReleaseDC(HDC) { return D3DERR_INVALIDCALL; }

}  // namespace fake
