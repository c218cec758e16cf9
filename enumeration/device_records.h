// The records of the enumeration tree: adapters, device types and usable
// format combinations. Each record owns its arrays and child records.
#pragma once

#include <d3d9.h>

#include "enumeration/grow_array.h"

enum VertexProcessingType : DWORD {
  SOFTWARE_VP = 0,
  MIXED_VP = 1,
  HARDWARE_VP = 2,
  PURE_HARDWARE_VP = 3,
};

// A depth/stencil format and a multisample type that cannot be used together.
struct DSMSConflict {
  D3DFORMAT DepthStencilFormat;
  D3DMULTISAMPLE_TYPE MultisampleType;
};

// One adapter with at least one usable device.
struct AdapterInfo {
  UINT AdapterOrdinal = 0;
  D3DADAPTER_IDENTIFIER9 Identifier = {};
  CGrowArray* DisplayModes = nullptr;  // D3DDISPLAYMODE by value, sorted by CompareModes
  CGrowArray* Devices = nullptr;       // DeviceInfo pointers, owned

  AdapterInfo() = default;
  ~AdapterInfo();
  AdapterInfo(const AdapterInfo&) = delete;
  AdapterInfo& operator=(const AdapterInfo&) = delete;
};

// One device type that works on an adapter and has at least one combination.
struct DeviceInfo {
  UINT AdapterOrdinal = 0;
  D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
  D3DCAPS9 Caps = {};
  CGrowArray* Combos = nullptr;  // DeviceCombo pointers, owned

  DeviceInfo() = default;
  ~DeviceInfo();
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;
};

// One usable adapter format x back-buffer format x windowed flag of a device.
struct DeviceCombo {
  UINT AdapterOrdinal = 0;
  D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
  D3DFORMAT AdapterFormat = D3DFMT_UNKNOWN;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  bool IsWindowed = false;
  CGrowArray* DepthStencilFormats = nullptr;    // D3DFORMAT, candidate order
  CGrowArray* MultisampleTypes = nullptr;       // D3DMULTISAMPLE_TYPE, ascending
  CGrowArray* MultisampleQualities = nullptr;   // DWORD quality-level count per type
  CGrowArray* Conflicts = nullptr;              // DSMSConflict
  CGrowArray* VertexProcessingTypes = nullptr;  // VertexProcessingType, most hardware first
  CGrowArray* PresentIntervals = nullptr;       // UINT, candidate order

  DeviceCombo() = default;
  ~DeviceCombo();
  DeviceCombo(const DeviceCombo&) = delete;
  DeviceCombo& operator=(const DeviceCombo&) = delete;
};
