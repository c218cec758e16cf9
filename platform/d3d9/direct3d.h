// IDirect3D9: adapters, modes, capabilities, format checks and device creation.
#pragma once

#include <vector>

#include "d3d9/adapters.h"
#include "d3d9/com_object.h"

namespace prism::d3d9 {

class GLDriver;

class Direct3D9 final : public ComObject<IDirect3D9> {
 public:
  Direct3D9();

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

  const AdapterInfo* Adapter(UINT index) const {
    return index < m_adapters.size() ? &m_adapters[index] : nullptr;
  }
  // Validates presentation parameters for the adapter and fills in the
  // defaults Direct3D fills in (size of the client area, desktop format, one
  // back buffer). D3D_OK or D3DERR_INVALIDCALL / D3DERR_NOTAVAILABLE.
  HRESULT CompletePresentParameters(UINT adapter, D3DDEVTYPE type, HWND focus, D3DPRESENT_PARAMETERS* pp);

 private:
  ~Direct3D9() override = default;
  // Null when the adapter index is out of range or the type cannot be had;
  // *error says which.
  GLDriver* DriverFor(UINT adapter, D3DDEVTYPE type, HRESULT* error) const;

  std::vector<AdapterInfo> m_adapters;
};

// Fills caps as the given driver answers them.
void FillCaps(const GLDriver& driver, D3DDEVTYPE type, UINT adapter, D3DCAPS9* caps);

}  // namespace prism::d3d9
