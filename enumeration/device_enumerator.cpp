// The enumeration scan: adapters and their modes, device types, combinations.
#include "enumeration/device_enumerator.h"

#include <cstdlib>
#include <new>

#include "enumeration/format_bits.h"

// Scans the adapters and builds a tree: adapter records hold device records, which hold
// combinations of adapter format, back buffer format and windowed state. ScanAdapters calls
// ScanDevices for each adapter, and that calls ScanCombos for each device type whose caps can be
// read. The limits set here filter the scan, so changes to them must come before ScanAdapters.
// Each record is filled before it is appended to its parent, and one left without usable children
// is deleted. A refusal by Direct3D skips a candidate, whereas a failed record allocation ends the
// scan with an error.
CD3DEnumerator::CD3DEnumerator()
    : Adapters(nullptr),
      MinFullscreenWidth(640),
      MinFullscreenHeight(480),
      MinColorChannelBits(5),
      MinAlphaChannelBits(0),
      MinDepthBits(15),
      MinStencilBits(0),
      UsesDepthBuffer(false),
      UsesMixedVertexProcessing(false),
      RequiresWindowed(false),
      RequiresFullscreen(false),
      CandidateAdapterFormats(nullptr) {}

// Adapters is still null if no scan got as far as creating it, hence the test before the loop. The
// records are deleted one by one through a cast because ItemAt returns an untyped pointer, and
// this has to happen before the array that lists them goes.
CD3DEnumerator::~CD3DEnumerator() {
  if (Adapters != nullptr) {
    for (UINT i = 0; i < Adapters->Size(); ++i) delete static_cast<AdapterInfo*>(Adapters->ItemAt(i));
    delete Adapters;
    Adapters = nullptr;
  }
  delete CandidateAdapterFormats;
  CandidateAdapterFormats = nullptr;
}

// Orders modes for qsort by width, then height, format and refresh rate, so 640 x 480 precedes 800
// x 600, and 60 Hz precedes 75 Hz within one size and format. The fields are compared rather than
// subtracted because an unsigned difference would wrap: 640 - 800 is not negative.
int CompareModes(const void* pArg1, const void* pArg2) {
  const D3DDISPLAYMODE* pMode1 = static_cast<const D3DDISPLAYMODE*>(pArg1);
  const D3DDISPLAYMODE* pMode2 = static_cast<const D3DDISPLAYMODE*>(pArg2);
  if (pMode1->Width != pMode2->Width) return pMode1->Width > pMode2->Width ? 1 : -1;
  if (pMode1->Height != pMode2->Height) return pMode1->Height > pMode2->Height ? 1 : -1;
  INT nFormat1 = static_cast<INT>(pMode1->Format);
  INT nFormat2 = static_cast<INT>(pMode2->Format);
  if (nFormat1 != nFormat2) return nFormat1 > nFormat2 ? 1 : -1;
  if (pMode1->RefreshRate != pMode2->RefreshRate) return pMode1->RefreshRate > pMode2->RefreshRate ? 1 : -1;
  return 0;
}

HRESULT CD3DEnumerator::ScanAdapters() {
  CGrowArray adapterFormatList(GROW_BY_VALUE, sizeof(D3DFORMAT));
  if (Direct3D == nullptr) return E_FAIL;

  Adapters = new (std::nothrow) CGrowArray(GROW_BY_POINTER, 0);
  if (Adapters == nullptr) return E_OUTOFMEMORY;

  CandidateAdapterFormats = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(D3DFORMAT));
  if (CandidateAdapterFormats == nullptr) return E_OUTOFMEMORY;
  const D3DFORMAT candidates[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A2R10G10B10};
  for (D3DFORMAT fmt : candidates) {
    HRESULT hr = CandidateAdapterFormats->Append(&fmt);
    if (FAILED(hr)) return hr;
  }

  UINT nAdapterCount = Direct3D->GetAdapterCount();
  for (UINT nAdapterOrdinal = 0; nAdapterOrdinal < nAdapterCount; ++nAdapterOrdinal) {
    AdapterInfo* pAdapterInfo = new (std::nothrow) AdapterInfo;
    if (pAdapterInfo == nullptr) return E_OUTOFMEMORY;
    pAdapterInfo->DisplayModes = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(D3DDISPLAYMODE));
    pAdapterInfo->Devices = new (std::nothrow) CGrowArray(GROW_BY_POINTER, 0);
    if (pAdapterInfo->DisplayModes == nullptr || pAdapterInfo->Devices == nullptr) {
      delete pAdapterInfo;
      return E_OUTOFMEMORY;
    }
    pAdapterInfo->AdapterOrdinal = nAdapterOrdinal;
    Direct3D->GetAdapterIdentifier(nAdapterOrdinal, 0, &pAdapterInfo->Identifier);

    // The list is shared by all passes of the adapter loop. Without emptying it, formats found on
    // one adapter would be tried on the next.
    adapterFormatList.RemoveAll();
    for (UINT iFormat = 0; iFormat < CandidateAdapterFormats->Size(); ++iFormat) {
      D3DFORMAT format = *static_cast<D3DFORMAT*>(CandidateAdapterFormats->ItemAt(iFormat));
      UINT nModeCount = Direct3D->GetAdapterModeCount(nAdapterOrdinal, format);
      for (UINT iMode = 0; iMode < nModeCount; ++iMode) {
        // Zeroed so that a mode the call does not fill in has width 0 and fails the minimum width
        // test below.
        D3DDISPLAYMODE displayMode = {};
        Direct3D->EnumAdapterModes(nAdapterOrdinal, format, iMode, &displayMode);
        // The limits are inclusive: with the defaults 640 x 480 stays and 640 x 400 goes.
        if (displayMode.Width < MinFullscreenWidth || displayMode.Height < MinFullscreenHeight ||
            ColorBitsOf(displayMode.Format) < MinColorChannelBits)
          continue;
        pAdapterInfo->DisplayModes->Append(&displayMode);
        // Many modes share a format, but ScanCombos needs it once, or it would build the same
        // combinations again. A format enters only with a mode that passed the limits, so one with
        // no acceptable mode yields no combinations, not even windowed ones.
        if (!adapterFormatList.Holds(&displayMode.Format)) adapterFormatList.Append(&displayMode.Format);
      }
    }

    // The block of a by-value array is contiguous, so it sorts in place.
    if (pAdapterInfo->DisplayModes->Size() > 0)
      std::qsort(pAdapterInfo->DisplayModes->ItemAt(0), pAdapterInfo->DisplayModes->Size(),
                 sizeof(D3DDISPLAYMODE), CompareModes);

    HRESULT hr = ScanDevices(pAdapterInfo, &adapterFormatList);
    // The record is not in Adapters yet, so the destructor would not find it and it must be
    // deleted here. Adapters appended earlier stay in the array.
    if (FAILED(hr)) {
      delete pAdapterInfo;
      return hr;
    }

    // Adapters takes over the record only when Append succeeds. The size test comes first, so an
    // adapter without devices is never appended.
    if (pAdapterInfo->Devices->Size() == 0 || FAILED(Adapters->Append(pAdapterInfo)))
      delete pAdapterInfo;
  }
  return S_OK;
}

HRESULT CD3DEnumerator::ScanDevices(AdapterInfo* pAdapterInfo, CGrowArray* pAdapterFormatList) {
  const D3DDEVTYPE devTypeArray[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
  for (D3DDEVTYPE devType : devTypeArray) {
    DeviceInfo* pDeviceInfo = new (std::nothrow) DeviceInfo;
    if (pDeviceInfo == nullptr) return E_OUTOFMEMORY;
    pDeviceInfo->Combos = new (std::nothrow) CGrowArray(GROW_BY_POINTER, 0);
    if (pDeviceInfo->Combos == nullptr) {
      delete pDeviceInfo;
      return E_OUTOFMEMORY;
    }
    pDeviceInfo->AdapterOrdinal = pAdapterInfo->AdapterOrdinal;
    pDeviceInfo->DeviceType = devType;
    // Not every adapter offers all three device types, so a failure here means moving on to the
    // next type, not ending the scan.
    if (FAILED(Direct3D->GetDeviceCaps(pAdapterInfo->AdapterOrdinal, devType, &pDeviceInfo->Caps))) {
      delete pDeviceInfo;
      continue;
    }

    HRESULT hr = ScanCombos(pDeviceInfo, pAdapterFormatList);
    if (FAILED(hr)) {
      delete pDeviceInfo;
      return hr;
    }

    // As with adapters, the parent array owns the device only after a successful Append; in the
    // other cases it is still ours to delete.
    if (pDeviceInfo->Combos->Size() == 0 || FAILED(pAdapterInfo->Devices->Append(pDeviceInfo)))
      delete pDeviceInfo;
  }
  return S_OK;
}

HRESULT CD3DEnumerator::ScanCombos(DeviceInfo* pDeviceInfo, CGrowArray* pAdapterFormatList) {
  const D3DFORMAT backBufferFormatArray[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                             D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
  const bool isWindowedArray[] = {false, true};

  // Two adapter formats give at most 2 x 6 x 2 = 24 candidates per device, before the filters
  // below reduce them.
  for (UINT iFormat = 0; iFormat < pAdapterFormatList->Size(); ++iFormat) {
    D3DFORMAT adapterFormat = *static_cast<D3DFORMAT*>(pAdapterFormatList->ItemAt(iFormat));
    for (D3DFORMAT backBufferFormat : backBufferFormatArray) {
      // The default minimum of 0 lets every back buffer format through; a minimum of 8 would leave
      // only D3DFMT_A8R8G8B8.
      if (AlphaBitsOf(backBufferFormat) < MinAlphaChannelBits) continue;
      for (bool isWindowed : isWindowedArray) {
        // Each flag removes one of the two passes. With both set no combination remains, so every
        // adapter is dropped and ScanAdapters still returns S_OK with an empty list.
        if (!isWindowed && RequiresWindowed) continue;
        if (isWindowed && RequiresFullscreen) continue;
        if (FAILED(Direct3D->CheckDeviceType(pDeviceInfo->AdapterOrdinal, pDeviceInfo->DeviceType,
                                             adapterFormat, backBufferFormat, isWindowed)))
          continue;

        DeviceCombo* pDeviceCombo = new (std::nothrow) DeviceCombo;
        if (pDeviceCombo == nullptr) return E_OUTOFMEMORY;
        pDeviceCombo->DepthStencilFormats = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(D3DFORMAT));
        pDeviceCombo->MultisampleTypes = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(D3DMULTISAMPLE_TYPE));
        pDeviceCombo->MultisampleQualities = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(DWORD));
        pDeviceCombo->Conflicts = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(DSMSConflict));
        pDeviceCombo->VertexProcessingTypes = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(VertexProcessingType));
        pDeviceCombo->PresentIntervals = new (std::nothrow) CGrowArray(GROW_BY_VALUE, sizeof(UINT));
        if (pDeviceCombo->DepthStencilFormats == nullptr || pDeviceCombo->MultisampleTypes == nullptr ||
            pDeviceCombo->MultisampleQualities == nullptr || pDeviceCombo->Conflicts == nullptr ||
            pDeviceCombo->VertexProcessingTypes == nullptr || pDeviceCombo->PresentIntervals == nullptr) {
          delete pDeviceCombo;
          return E_OUTOFMEMORY;
        }
        pDeviceCombo->AdapterOrdinal = pDeviceInfo->AdapterOrdinal;
        pDeviceCombo->DeviceType = pDeviceInfo->DeviceType;
        pDeviceCombo->AdapterFormat = adapterFormat;
        pDeviceCombo->BackBufferFormat = backBufferFormat;
        pDeviceCombo->IsWindowed = isWindowed;

        // When no depth buffer is wanted the format list stays empty, which is not a reason to
        // drop the combination, and ListConflicts then has nothing to compare. When one is wanted,
        // an empty list means the combination cannot be used.
        if (UsesDepthBuffer) {
          ListDepthStencilFormats(pDeviceCombo);
          if (pDeviceCombo->DepthStencilFormats->Size() == 0) {
            delete pDeviceCombo;
            continue;
          }
        }
        ListMultisampleTypes(pDeviceCombo);
        if (pDeviceCombo->MultisampleTypes->Size() == 0) {
          delete pDeviceCombo;
          continue;
        }
        ListConflicts(pDeviceCombo);
        ListVertexProcessingTypes(pDeviceInfo, pDeviceCombo);
        // This can be empty if the callback refuses every type. The conflict list needs no such
        // test, because having no conflicts is a good result.
        if (pDeviceCombo->VertexProcessingTypes->Size() == 0) {
          delete pDeviceCombo;
          continue;
        }
        ListPresentIntervals(pDeviceInfo, pDeviceCombo);
        // A record that cannot be appended is dropped; deleting it keeps it from leaking.
        if (FAILED(pDeviceInfo->Combos->Append(pDeviceCombo))) delete pDeviceCombo;
      }
    }
  }
  return S_OK;
}
