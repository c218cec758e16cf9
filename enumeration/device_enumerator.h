// CD3DEnumerator: scans, once at start-up, every adapter, display mode, device
// type and usable format combination, and keeps the result as a read-only tree.
#pragma once

#include <d3d9.h>

#include "enumeration/device_records.h"
#include "enumeration/grow_array.h"

// Asks the application whether a vertex-processing type is acceptable for a
// combination: (device caps, type, back-buffer format) -> accept.
typedef bool (*ConfirmDeviceCallbackFn)(D3DCAPS9* pCaps, VertexProcessingType vertexProcessing,
                                        D3DFORMAT backBufferFormat);

// Ascending order of display modes: width, height, format (signed), refresh rate.
int CompareModes(const void* pArg1, const void* pArg2);

class CD3DEnumerator {
 public:
  IDirect3D9* Direct3D = nullptr;  // not owned
  CGrowArray* Adapters;            // AdapterInfo pointers, owned
  ConfirmDeviceCallbackFn ConfirmDeviceCallback = nullptr;  // null accepts every type
  UINT MinFullscreenWidth;
  UINT MinFullscreenHeight;
  UINT MinColorChannelBits;
  UINT MinAlphaChannelBits;
  UINT MinDepthBits;
  UINT MinStencilBits;
  bool UsesDepthBuffer;
  bool UsesMixedVertexProcessing;
  bool RequiresWindowed;
  bool RequiresFullscreen;
  CGrowArray* CandidateAdapterFormats;  // D3DFORMAT by value

  CD3DEnumerator();
  ~CD3DEnumerator();
  CD3DEnumerator(const CD3DEnumerator&) = delete;
  CD3DEnumerator& operator=(const CD3DEnumerator&) = delete;

  // Stores the object queried by the scan; no reference is taken.
  void SetDirect3D(IDirect3D9* pD3D) { Direct3D = pD3D; }
  // Builds the whole tree. E_FAIL without a Direct3D object, E_OUTOFMEMORY when
  // a record or array cannot be allocated.
  HRESULT ScanAdapters();

 private:
  HRESULT ScanDevices(AdapterInfo* pAdapterInfo, CGrowArray* pAdapterFormatList);
  HRESULT ScanCombos(DeviceInfo* pDeviceInfo, CGrowArray* pAdapterFormatList);
  void ListDepthStencilFormats(DeviceCombo* pDeviceCombo);
  void ListMultisampleTypes(DeviceCombo* pDeviceCombo);
  void ListConflicts(DeviceCombo* pDeviceCombo);
  void ListVertexProcessingTypes(DeviceInfo* pDeviceInfo, DeviceCombo* pDeviceCombo);
  void ListPresentIntervals(DeviceInfo* pDeviceInfo, DeviceCombo* pDeviceCombo);
  bool Accepts(DeviceInfo* pDeviceInfo, VertexProcessingType type, D3DFORMAT backBufferFormat);
};
