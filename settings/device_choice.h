// D3DDeviceChoice: the device settings in force, one complete half for
// windowed and one for fullscreen operation; IsWindowed picks the current half.
#pragma once

#include <d3d9.h>

#include "enumeration/device_records.h"

// One complete set of settings. The pointers refer into the enumeration tree
// and own nothing.
struct DeviceChoiceHalf {
  AdapterInfo* Adapter;
  DeviceInfo* Device;
  DeviceCombo* Combo;
  D3DDISPLAYMODE DisplayMode;  // windowed: the desktop mode; fullscreen: the chosen mode
  D3DFORMAT DepthStencilFormat;
  D3DMULTISAMPLE_TYPE MultisampleType;
  DWORD MultisampleQuality;
  VertexProcessingType VertexProcessing;
  UINT PresentInterval;
};

struct D3DDeviceChoice {
  bool IsWindowed;
  DeviceChoiceHalf Windowed;
  DeviceChoiceHalf Fullscreen;

  // Accessors of the half that IsWindowed selects at the moment of the call.
  AdapterInfo* CurrentAdapter() const { return Current().Adapter; }
  DeviceInfo* CurrentDevice() const { return Current().Device; }
  DeviceCombo* CurrentCombo() const { return Current().Combo; }
  UINT CurrentAdapterOrdinal() const { return Current().Combo->AdapterOrdinal; }
  D3DDEVTYPE CurrentDeviceType() const { return Current().Combo->DeviceType; }
  D3DFORMAT CurrentBackBufferFormat() const { return Current().Combo->BackBufferFormat; }
  D3DDISPLAYMODE CurrentDisplayMode() const { return Current().DisplayMode; }
  D3DFORMAT CurrentDepthStencilFormat() const { return Current().DepthStencilFormat; }
  D3DMULTISAMPLE_TYPE CurrentMultisampleType() const { return Current().MultisampleType; }
  DWORD CurrentMultisampleQuality() const { return Current().MultisampleQuality; }
  VertexProcessingType CurrentVertexProcessing() const { return Current().VertexProcessing; }
  UINT CurrentPresentInterval() const { return Current().PresentInterval; }

  void SetCurrentDepthStencilFormat(D3DFORMAT fmt) { Current().DepthStencilFormat = fmt; }
  void SetCurrentMultisampleType(D3DMULTISAMPLE_TYPE msType) { Current().MultisampleType = msType; }
  void SetCurrentMultisampleQuality(DWORD dwQuality) { Current().MultisampleQuality = dwQuality; }
  void SetCurrentVertexProcessing(VertexProcessingType vpt) { Current().VertexProcessing = vpt; }
  void SetCurrentPresentInterval(UINT interval) { Current().PresentInterval = interval; }

 private:
  const DeviceChoiceHalf& Current() const { return IsWindowed ? Windowed : Fullscreen; }
  DeviceChoiceHalf& Current() { return IsWindowed ? Windowed : Fullscreen; }
};
