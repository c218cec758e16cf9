// Teardown of the enumeration records: each deletes what it owns.
#include "enumeration/device_records.h"

// Devices stores bare pointers, and deleting a CGrowArray frees only its block, so each DeviceInfo
// is deleted first; that in turn deletes its combos.
AdapterInfo::~AdapterInfo() {
  delete DisplayModes;
  DisplayModes = nullptr;
  if (Devices != nullptr) {
    for (UINT i = 0; i < Devices->Size(); ++i) delete static_cast<DeviceInfo*>(Devices->ItemAt(i));
    delete Devices;
    Devices = nullptr;
  }
}

DeviceInfo::~DeviceInfo() {
  if (Combos != nullptr) {
    for (UINT i = 0; i < Combos->Size(); ++i) delete static_cast<DeviceCombo*>(Combos->ItemAt(i));
    delete Combos;
    Combos = nullptr;
  }
}

DeviceCombo::~DeviceCombo() {
  // Holding the members' addresses lets the loop null the members themselves; arrays never created
  // are null, which delete ignores.
  CGrowArray** arrays[] = {&DepthStencilFormats, &MultisampleTypes, &MultisampleQualities,
                           &Conflicts, &VertexProcessingTypes, &PresentIntervals};
  for (CGrowArray** ppArray : arrays) {
    delete *ppArray;
    *ppArray = nullptr;
  }
}
