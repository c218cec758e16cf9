// The five per-combination lists of the enumeration: depth/stencil formats,
// multisample types with their qualities, conflicts, vertex processing, present intervals.
#include "enumeration/device_enumerator.h"
#include "enumeration/format_bits.h"

// Fills the lists of one device combination by asking Direct3D, or the device caps, what the
// combination supports. The methods append to arrays the caller has already created. ListConflicts
// reads the depth/stencil and multisample lists, so it must run after the two methods that fill
// them. A refused entry is simply left out, and an empty list is not reported here: ScanCombos
// looks at the sizes and decides whether to drop the combination.
void CD3DEnumerator::ListDepthStencilFormats(DeviceCombo* pDeviceCombo) {
  const D3DFORMAT depthStencilFormatArray[] = {D3DFMT_D16,  D3DFMT_D15S1,   D3DFMT_D24X8,
                                               D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  for (D3DFORMAT depthStencilFmt : depthStencilFormatArray) {
    if (DepthBitsOf(depthStencilFmt) < MinDepthBits) continue;
    if (StencilBitsOf(depthStencilFmt) < MinStencilBits) continue;
    if (FAILED(Direct3D->CheckDeviceFormat(pDeviceCombo->AdapterOrdinal, pDeviceCombo->DeviceType,
                                           pDeviceCombo->AdapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, depthStencilFmt)))
      continue;
    // A format the device supports by itself can still be unusable with this back buffer under
    // this adapter format, so the pairing is asked separately.
    if (FAILED(Direct3D->CheckDepthStencilMatch(pDeviceCombo->AdapterOrdinal, pDeviceCombo->DeviceType,
                                                pDeviceCombo->AdapterFormat, pDeviceCombo->BackBufferFormat,
                                                depthStencilFmt)))
      continue;
    pDeviceCombo->DepthStencilFormats->Append(&depthStencilFmt);
  }
}

void CD3DEnumerator::ListMultisampleTypes(DeviceCombo* pDeviceCombo) {
  // The loop starts at D3DMULTISAMPLE_NONE, so plain rendering gets an entry of its own. The
  // counter is a UINT because an enum has no built-in increment.
  for (UINT nType = D3DMULTISAMPLE_NONE; nType <= D3DMULTISAMPLE_16_SAMPLES; ++nType) {
    D3DMULTISAMPLE_TYPE msType = static_cast<D3DMULTISAMPLE_TYPE>(nType);
    DWORD dwQualityLevels = 0;
    if (SUCCEEDED(Direct3D->CheckDeviceMultiSampleType(pDeviceCombo->AdapterOrdinal, pDeviceCombo->DeviceType,
                                                       pDeviceCombo->BackBufferFormat, pDeviceCombo->IsWindowed,
                                                       msType, &dwQualityLevels))) {
      // Both arrays grow together, so index i in one belongs to index i in the other. The stored
      // number is a count of levels: 4 means qualities 0 to 3.
      pDeviceCombo->MultisampleTypes->Append(&msType);
      pDeviceCombo->MultisampleQualities->Append(&dwQualityLevels);
    }
  }
}

void CD3DEnumerator::ListConflicts(DeviceCombo* pDeviceCombo) {
  for (UINT iDepth = 0; iDepth < pDeviceCombo->DepthStencilFormats->Size(); ++iDepth) {
    D3DFORMAT depthStencilFmt = *static_cast<D3DFORMAT*>(pDeviceCombo->DepthStencilFormats->ItemAt(iDepth));
    for (UINT iType = 0; iType < pDeviceCombo->MultisampleTypes->Size(); ++iType) {
      D3DMULTISAMPLE_TYPE msType =
          *static_cast<D3DMULTISAMPLE_TYPE*>(pDeviceCombo->MultisampleTypes->ItemAt(iType));
      // The type was accepted for the back buffer, and a depth buffer used with it needs the same
      // type, so the query is repeated with the depth format. A refused pair is recorded while
      // both members stay in their own lists, since each may work with other partners.
      if (FAILED(Direct3D->CheckDeviceMultiSampleType(pDeviceCombo->AdapterOrdinal, pDeviceCombo->DeviceType,
                                                      depthStencilFmt, pDeviceCombo->IsWindowed, msType,
                                                      nullptr))) {
        DSMSConflict conflict = {depthStencilFmt, msType};
        pDeviceCombo->Conflicts->Append(&conflict);
      }
    }
  }
}

bool CD3DEnumerator::Accepts(DeviceInfo* pDeviceInfo, VertexProcessingType type, D3DFORMAT backBufferFormat) {
  // Without a callback every type is accepted, and the short circuit keeps the null pointer from
  // being called.
  return ConfirmDeviceCallback == nullptr || ConfirmDeviceCallback(&pDeviceInfo->Caps, type, backBufferFormat);
}

void CD3DEnumerator::ListVertexProcessingTypes(DeviceInfo* pDeviceInfo, DeviceCombo* pDeviceCombo) {
  DWORD dwDevCaps = pDeviceInfo->Caps.DevCaps;
  D3DFORMAT backBufferFormat = pDeviceCombo->BackBufferFormat;
  CGrowArray* pTypes = pDeviceCombo->VertexProcessingTypes;
  VertexProcessingType type;

  // The three types below need hardware transform and lighting. With that bit and the pure device
  // bit set, no callback and mixed processing off, the list becomes pure, hardware, software.
  if (dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
    if ((dwDevCaps & D3DDEVCAPS_PUREDEVICE) && Accepts(pDeviceInfo, PURE_HARDWARE_VP, backBufferFormat)) {
      type = PURE_HARDWARE_VP;
      pTypes->Append(&type);
    }
    if (Accepts(pDeviceInfo, HARDWARE_VP, backBufferFormat)) {
      type = HARDWARE_VP;
      pTypes->Append(&type);
    }
    if (UsesMixedVertexProcessing && Accepts(pDeviceInfo, MIXED_VP, backBufferFormat)) {
      type = MIXED_VP;
      pTypes->Append(&type);
    }
  }
  // Software processing depends on no caps bit, so only the callback can keep it out.
  if (Accepts(pDeviceInfo, SOFTWARE_VP, backBufferFormat)) {
    type = SOFTWARE_VP;
    pTypes->Append(&type);
  }
}

void CD3DEnumerator::ListPresentIntervals(DeviceInfo* pDeviceInfo, DeviceCombo* pDeviceCombo) {
  const UINT piArray[] = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                          D3DPRESENT_INTERVAL_TWO,       D3DPRESENT_INTERVAL_THREE,   D3DPRESENT_INTERVAL_FOUR};
  for (UINT interval : piArray) {
    if (pDeviceCombo->IsWindowed &&
        (interval == D3DPRESENT_INTERVAL_TWO || interval == D3DPRESENT_INTERVAL_THREE ||
         interval == D3DPRESENT_INTERVAL_FOUR))
      continue;
    // D3DPRESENT_INTERVAL_DEFAULT is zero, so the caps mask below could never match it. It is
    // added without that test, in windowed and fullscreen combinations alike.
    if (interval == D3DPRESENT_INTERVAL_DEFAULT) {
      pDeviceCombo->PresentIntervals->Append(&interval);
      continue;
    }
    if (pDeviceInfo->Caps.PresentationIntervals & interval) pDeviceCombo->PresentIntervals->Append(&interval);
  }
}
