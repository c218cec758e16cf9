// Enumeration trees built by hand for the dialog tests: adapters with sorted
// modes, devices and combos with exactly the lists a test needs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "enumeration/device_enumerator.h"
#include "settings/device_choice.h"

namespace dialog_test {

// Builds enumeration trees in memory, so that dialog code can run without scanning any device. A
// ComboFields value carries the lists of one combo, and TreeBuilder copies them into the arrays
// that the enumerator's records point to. Trees grow from the top down, since a device or combo
// takes its ordinal and type from the parent passed in and is appended there. HalfOn then picks a
// full set of settings from a combo, and the comparison functions check modes, halves and whole
// choices.
struct ComboFields {
  D3DFORMAT adapterFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
  bool windowed = true;
  std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D16};
  std::vector<D3DMULTISAMPLE_TYPE> multisampleTypes{D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE};
  // Runs parallel to multisampleTypes: by default NONE has 1 quality level and NONMASKABLE has 4.
  // A test that changes one list has to keep the other the same length.
  std::vector<DWORD> qualities{1, 4};
  std::vector<DSMSConflict> conflicts{};
  std::vector<VertexProcessingType> vertexProcessing{HARDWARE_VP, SOFTWARE_VP};
  std::vector<UINT> intervals{D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE};
};

class TreeBuilder {
 public:
  // An enumerator starts with Adapters null, so the array has to exist before AddAdapter appends
  // to it.
  TreeBuilder() { enumerator.Adapters = new CGrowArray(GROW_BY_POINTER, sizeof(void*)); }

  AdapterInfo* AddAdapter(UINT ordinal, const char* description, std::vector<D3DDISPLAYMODE> modes) {
    auto* a = new AdapterInfo;
    a->AdapterOrdinal = ordinal;
    std::snprintf(a->Identifier.Description, sizeof(a->Identifier.Description), "%s", description);
    // Callers may list modes in any order. CompareModes gives a signed result, and the test for <
    // 0 turns it into the strict order that std::sort needs.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
      return CompareModes(&x, &y) < 0;
    });
    a->DisplayModes = new CGrowArray(GROW_BY_VALUE, sizeof(D3DDISPLAYMODE));
    for (D3DDISPLAYMODE& m : modes) a->DisplayModes->Append(&m);
    a->Devices = new CGrowArray(GROW_BY_POINTER, sizeof(void*));
    // Pointer arrays take the record's pointer itself, while the value arrays filled above and in
    // Values take the address of an item.
    enumerator.Adapters->Append(a);
    return a;
  }

  DeviceInfo* AddDevice(AdapterInfo* adapter, D3DDEVTYPE type) {
    auto* d = new DeviceInfo;
    d->AdapterOrdinal = adapter->AdapterOrdinal;
    d->DeviceType = type;
    d->Combos = new CGrowArray(GROW_BY_POINTER, sizeof(void*));
    adapter->Devices->Append(d);
    return d;
  }

  DeviceCombo* AddCombo(DeviceInfo* device, const ComboFields& fields) {
    auto* c = new DeviceCombo;
    c->AdapterOrdinal = device->AdapterOrdinal;
    c->DeviceType = device->DeviceType;
    c->AdapterFormat = fields.adapterFormat;
    c->BackBufferFormat = fields.backBufferFormat;
    c->IsWindowed = fields.windowed;
    c->DepthStencilFormats = Values(fields.depthFormats);
    c->MultisampleTypes = Values(fields.multisampleTypes);
    c->MultisampleQualities = Values(fields.qualities);
    c->Conflicts = Values(fields.conflicts);
    c->VertexProcessingTypes = Values(fields.vertexProcessing);
    c->PresentIntervals = Values(fields.intervals);
    device->Combos->Append(c);
    return c;
  }

  CD3DEnumerator enumerator;

 private:
  template <class T>
  static CGrowArray* Values(const std::vector<T>& values) {
    // The item size comes from T, so the vector's element type must be the type that readers cast
    // ItemAt's result to. An empty vector gives an array of size 0, not a null pointer.
    auto* array = new CGrowArray(GROW_BY_VALUE, sizeof(T));
    for (T v : values) array->Append(&v);
    return array;
  }
};

// A complete half on a combo, with the given mode and the combo's first lists' values.
inline DeviceChoiceHalf HalfOn(AdapterInfo* a, DeviceInfo* d, DeviceCombo* c, D3DDISPLAYMODE mode) {
  DeviceChoiceHalf h{};
  h.Adapter = a;
  h.Device = d;
  h.Combo = c;
  // Not checked against the adapter's mode list, so a test can pass a mode that the list doesn't
  // hold.
  h.DisplayMode = mode;
  // Reads item 0, so the depth, vertex processing and interval lists must not be empty. The
  // default fields give D24S8, HARDWARE_VP and IMMEDIATE.
  h.DepthStencilFormat = *static_cast<D3DFORMAT*>(c->DepthStencilFormats->ItemAt(0));
  h.MultisampleType = D3DMULTISAMPLE_NONE;
  h.MultisampleQuality = 0;
  h.VertexProcessing = *static_cast<VertexProcessingType*>(c->VertexProcessingTypes->ItemAt(0));
  h.PresentInterval = *static_cast<UINT*>(c->PresentIntervals->ItemAt(0));
  return h;
}

inline bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

inline bool SameHalf(const DeviceChoiceHalf& a, const DeviceChoiceHalf& b) {
  // Adapter, Device and Combo are compared by address: equal records from two trees count as
  // different.
  return a.Adapter == b.Adapter && a.Device == b.Device && a.Combo == b.Combo && SameMode(a.DisplayMode, b.DisplayMode) &&
         a.DepthStencilFormat == b.DepthStencilFormat && a.MultisampleType == b.MultisampleType &&
         a.MultisampleQuality == b.MultisampleQuality && a.VertexProcessing == b.VertexProcessing &&
         a.PresentInterval == b.PresentInterval;
}

inline bool SameChoice(const D3DDeviceChoice& a, const D3DDeviceChoice& b) {
  // Both halves count, not just the one IsWindowed selects, so a change to the inactive half shows
  // too.
  return a.IsWindowed == b.IsWindowed && SameHalf(a.Windowed, b.Windowed) && SameHalf(a.Fullscreen, b.Fullscreen);
}

}  // namespace dialog_test
