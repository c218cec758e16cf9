// Scriptable fakes of IDirect3D9 and IDirect3DDevice9 for the shell's tests:
// adapters with modes and caps, format and multisample answers, scripted
// creation/reset/present results, exact reference counts and a call log.
#pragma once

#include <d3d9.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_device_base.h"

namespace fake {

// Shared, ordered record of what the fakes (and test shells) were asked to do.
using CallLog = std::vector<std::string>;

struct Adapter {
  D3DADAPTER_IDENTIFIER9 identifier = {};
  D3DDISPLAYMODE desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;       // every format; the fake filters by format
  std::map<D3DDEVTYPE, D3DCAPS9> caps;     // a device type absent here fails GetDeviceCaps
};

// Caps of a device with hardware T&L and a pure device, intervals IMMEDIATE|ONE|TWO.
D3DCAPS9 HardwareCaps(D3DDEVTYPE type);
// Caps without hardware T&L.
D3DCAPS9 SoftwareCaps(D3DDEVTYPE type);
// An adapter with the given description, desktop mode and modes 640x480, 800x600 and
// the desktop size in X8R8G8B8 and R5G6B5, with HAL and REF devices.
Adapter StandardAdapter(const char* description = "Fake Adapter");

class Device;

class Direct3D : public IDirect3D9 {
 public:
  explicit Direct3D(CallLog* log = nullptr);
  ~Direct3D() override;

  std::vector<Adapter> adapters;
  // Answers; the defaults describe a plain modern adapter (see fake_d3d.cpp).
  std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT adapterFmt, D3DFORMAT backFmt, BOOL windowed)> checkDeviceType;
  std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT adapterFmt, DWORD usage, D3DRESOURCETYPE, D3DFORMAT)>
      checkDeviceFormat;
  std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT adapterFmt, D3DFORMAT backFmt, D3DFORMAT depthFmt)>
      checkDepthStencilMatch;
  std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT surfaceFmt, BOOL windowed, D3DMULTISAMPLE_TYPE, DWORD* quality)>
      checkMultiSampleType;
  // Results of the next CreateDevice calls, first in first out; S_OK when empty.
  std::deque<HRESULT> createResults;

  struct Creation {
    UINT adapter;
    D3DDEVTYPE type;
    HWND focus;
    DWORD behavior;
    D3DPRESENT_PARAMETERS params;
  };
  std::vector<Creation> creations;
  std::vector<Device*> devices;  // every device made, alive for the fake's life
  Device* LastDevice() const { return devices.empty() ? nullptr : devices.back(); }

  ULONG refCount = 1;
  CallLog* log;
  // Counts of every Check*/Get* query by method name.
  std::map<std::string, int> queries;

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  // IDirect3D9
  STDMETHOD(RegisterSoftwareDevice)(void* pInitializeFunction) override;
  STDMETHOD_(UINT, GetAdapterCount)() override;
  STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
  STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) override;
  STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
  STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                             BOOL bWindowed) override;
  STDMETHOD(CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                               D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
  STDMETHOD(CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                        D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override;
  STDMETHOD(CheckDepthStencilMatch)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
  STDMETHOD(CheckDeviceFormatConversion)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                         D3DFORMAT TargetFormat) override;
  STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
  STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT Adapter) override;
  STDMETHOD(CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                          D3DPRESENT_PARAMETERS* pPresentationParameters,
                          IDirect3DDevice9** ppReturnedDeviceInterface) override;

 private:
  void Log(const std::string& line);
  std::vector<std::unique_ptr<Device>> m_ownedDevices;
};

class Surface;

class Device : public FakeDeviceBase {
 public:
  Device(Direct3D* owner, UINT adapter, D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params, CallLog* log);
  ~Device() override;

  ULONG refCount = 1;
  D3DCAPS9 caps = {};
  D3DPRESENT_PARAMETERS params = {};  // the parameters of creation or of the last successful reset
  // Results of the next calls, first in first out; when empty: Reset S_OK,
  // TestCooperativeLevel `cooperativeLevel`, Present S_OK.
  std::deque<HRESULT> resetResults;
  std::deque<HRESULT> presentResults;
  HRESULT cooperativeLevel = D3D_OK;
  int resets = 0;
  int presents = 0;
  std::vector<POINT> cursorPositions;
  CallLog* log;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(TestCooperativeLevel)() override;
  STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) override;
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
  STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) override;
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion) override;
  STDMETHOD(GetBackBuffer)(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                           IDirect3DSurface9** ppBackBuffer) override;

 private:
  void Log(const std::string& line);
  Direct3D* m_owner;
  std::vector<std::unique_ptr<Surface>> m_surfaces;
};

// Back buffer 0: a surface that holds a reference on its device while alive.
class Surface : public IDirect3DSurface9 {
 public:
  Surface(Device* device, const D3DSURFACE_DESC& desc);
  ULONG refCount = 1;
  D3DSURFACE_DESC desc;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
  STDMETHOD(SetPrivateData)(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) override;
  STDMETHOD(GetPrivateData)(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
  STDMETHOD(FreePrivateData)(REFGUID refguid) override;
  STDMETHOD_(DWORD, SetPriority)(DWORD PriorityNew) override;
  STDMETHOD_(DWORD, GetPriority)() override;
  STDMETHOD_(void, PreLoad)() override;
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override;
  STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
  STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)() override;
  STDMETHOD(GetDC)(HDC* phdc) override;
  STDMETHOD(ReleaseDC)(HDC hdc) override;

 private:
  Device* m_device;
};

}  // namespace fake
