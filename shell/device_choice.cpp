// The start-up device choice: the best windowed and fullscreen settings from the
// enumeration, and the presentation parameters built from the current half.
#include "shell/app_shell.h"

// Each selector fills its own half of m_Choice and, on success, sets IsWindowed to match, so the
// order of the calls decides the starting mode. Both run whatever the other returns, so each half
// is filled whenever a fitting combination exists.
HRESULT CD3DAppShell::PickStartupSettings() {
  bool bFullscreenFound = SelectFullscreenChoice(false, false);
  // Runs second, so a windowed choice, when there is one, is the one in force.
  bool bWindowedFound = SelectWindowedChoice(false, false);
  if (!bWindowedFound && bFullscreenFound) m_Choice.IsWindowed = false;
  return (bWindowedFound || bFullscreenFound) ? S_OK : SHELLERR_NO_USABLE_DEVICE;
}

namespace {

// With both flags false every device passes, as at start-up; OpenDevice sets bRequireRef for its
// fall-back. Setting both rejects everything, since a device has a single type.
bool PassesDeviceFilter(const DeviceInfo* pDeviceInfo, bool bRequireHal, bool bRequireRef) {
  if (bRequireHal && pDeviceInfo->DeviceType != D3DDEVTYPE_HAL) return false;
  if (bRequireRef && pDeviceInfo->DeviceType != D3DDEVTYPE_REF) return false;
  return true;
}

// Reads element 0 without a check, so the array must hold at least one entry and T must be the
// type actually stored in it.
template <class T>
T FirstOf(CGrowArray* pArray) {
  return *static_cast<T*>(pArray->ItemAt(0));
}

// One half of the choice from the winning combination: its first depth format
// (when the application asks for depth), multisample type and vertex processing.
void TakeCombo(DeviceChoiceHalf& half, AdapterInfo* pAdapterInfo, DeviceInfo* pDeviceInfo, DeviceCombo* pDeviceCombo,
               const D3DDISPLAYMODE& displayMode, bool usesDepthBuffer) {
  // The half only borrows these pointers from the enumeration tree, so it must not be used after
  // m_Enumerator is gone. PresentInterval is left to the caller, because the two modes choose it
  // differently.
  half.Adapter = pAdapterInfo;
  half.Device = pDeviceInfo;
  half.Combo = pDeviceCombo;
  half.DisplayMode = displayMode;
  // Without a depth buffer the previous format stays in place; FillPresentParams does not read it
  // in that case.
  if (usesDepthBuffer) half.DepthStencilFormat = FirstOf<D3DFORMAT>(pDeviceCombo->DepthStencilFormats);
  half.MultisampleType = FirstOf<D3DMULTISAMPLE_TYPE>(pDeviceCombo->MultisampleTypes);
  half.MultisampleQuality = 0;
  half.VertexProcessing = FirstOf<VertexProcessingType>(pDeviceCombo->VertexProcessingTypes);
}

}  // namespace

// A HAL combination with equal back-buffer and adapter formats wins outright; failing that the
// first HAL combination, and failing that the first of any type that passes the filter. When
// nothing fits, m_Choice is left untouched, so OpenDevice can skip its fall-back and return the
// original error.
bool CD3DAppShell::SelectWindowedChoice(bool bRequireHal, bool bRequireRef) {
  D3DDISPLAYMODE primaryDesktopDisplayMode = {};
  m_pDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &primaryDesktopDisplayMode);

  AdapterInfo* pBestAdapterInfo = nullptr;
  DeviceInfo* pBestDeviceInfo = nullptr;
  DeviceCombo* pBestDeviceCombo = nullptr;

  CGrowArray* pAdapters = m_Enumerator.Adapters;
  UINT nAdapters = pAdapters != nullptr ? pAdapters->Size() : 0;
  for (UINT iai = 0; iai < nAdapters; ++iai) {
    AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(pAdapters->ItemAt(iai));
    for (UINT idi = 0; idi < pAdapterInfo->Devices->Size(); ++idi) {
      DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(pAdapterInfo->Devices->ItemAt(idi));
      if (!PassesDeviceFilter(pDeviceInfo, bRequireHal, bRequireRef)) continue;
      for (UINT idc = 0; idc < pDeviceInfo->Combos->Size(); ++idc) {
        DeviceCombo* pDeviceCombo = static_cast<DeviceCombo*>(pDeviceInfo->Combos->ItemAt(idc));
        if (!pDeviceCombo->IsWindowed) continue;
        // A windowed device shares the screen with the desktop, so only combinations in the
        // desktop's current format qualify.
        if (pDeviceCombo->AdapterFormat != primaryDesktopDisplayMode.Format) continue;
        bool bSameFormats = pDeviceCombo->BackBufferFormat == pDeviceCombo->AdapterFormat;
        bool bIsHal = pDeviceCombo->DeviceType == D3DDEVTYPE_HAL;
        // Example: a REF combination is taken because nothing is held yet, a HAL one with
        // differing formats replaces it, a second HAL of that kind is passed over, and a HAL one
        // with equal formats replaces the first and ends the search.
        if (pBestDeviceCombo == nullptr || (pBestDeviceCombo->DeviceType != D3DDEVTYPE_HAL && bIsHal) ||
            (bIsHal && bSameFormats)) {
          pBestAdapterInfo = pAdapterInfo;
          pBestDeviceInfo = pDeviceInfo;
          pBestDeviceCombo = pDeviceCombo;
          if (bIsHal && bSameFormats) goto EndWindowedSearch;
        }
      }
    }
  }
EndWindowedSearch:
  if (pBestDeviceCombo == nullptr) return false;

  DeviceChoiceHalf& half = m_Choice.Windowed;
  TakeCombo(half, pBestAdapterInfo, pBestDeviceInfo, pBestDeviceCombo, primaryDesktopDisplayMode,
            m_Enumerator.UsesDepthBuffer);
  m_Choice.IsWindowed = true;
  half.PresentInterval = FirstOf<UINT>(pBestDeviceCombo->PresentIntervals);
  return true;
}

// Works in two stages: find the best combination, judging each adapter against its own desktop
// format, then pick a display mode of the winning adapter close to its desktop. m_Choice is
// written only after a combination has been found.
bool CD3DAppShell::SelectFullscreenChoice(bool bRequireHal, bool bRequireRef) {
  D3DDISPLAYMODE adapterDesktopDisplayMode = {};
  D3DDISPLAYMODE bestAdapterDesktopDisplayMode = {};
  D3DDISPLAYMODE bestDisplayMode = {};

  AdapterInfo* pBestAdapterInfo = nullptr;
  DeviceInfo* pBestDeviceInfo = nullptr;
  DeviceCombo* pBestDeviceCombo = nullptr;

  CGrowArray* pAdapters = m_Enumerator.Adapters;
  UINT nAdapters = pAdapters != nullptr ? pAdapters->Size() : 0;
  for (UINT iai = 0; iai < nAdapters; ++iai) {
    AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(pAdapters->ItemAt(iai));
    m_pDirect3D->GetAdapterDisplayMode(pAdapterInfo->AdapterOrdinal, &adapterDesktopDisplayMode);
    for (UINT idi = 0; idi < pAdapterInfo->Devices->Size(); ++idi) {
      DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(pAdapterInfo->Devices->ItemAt(idi));
      if (!PassesDeviceFilter(pDeviceInfo, bRequireHal, bRequireRef)) continue;
      for (UINT idc = 0; idc < pDeviceInfo->Combos->Size(); ++idc) {
        DeviceCombo* pDeviceCombo = static_cast<DeviceCombo*>(pDeviceInfo->Combos->ItemAt(idc));
        bool bSameFormats = pDeviceCombo->BackBufferFormat == pDeviceCombo->AdapterFormat;
        bool bDesktopFormat = pDeviceCombo->AdapterFormat == adapterDesktopDisplayMode.Format;
        if (pDeviceCombo->IsWindowed) continue;
        bool bIsHal = pDeviceCombo->DeviceType == D3DDEVTYPE_HAL;
        // The third rule compares with the desktop format of the adapter being
        // examined, not with that of the best combination's adapter.
        if (pBestDeviceCombo == nullptr ||
            (pBestDeviceCombo->DeviceType != D3DDEVTYPE_HAL && pDeviceInfo->DeviceType == D3DDEVTYPE_HAL) ||
            (bIsHal && pBestDeviceCombo->AdapterFormat != adapterDesktopDisplayMode.Format && bDesktopFormat) ||
            (bIsHal && bDesktopFormat && bSameFormats)) {
          // Saved with the winner because the next adapter's pass overwrites
          // adapterDesktopDisplayMode, while the mode search below needs the desktop size and rate
          // of the winning adapter.
          bestAdapterDesktopDisplayMode = adapterDesktopDisplayMode;
          pBestAdapterInfo = pAdapterInfo;
          pBestDeviceInfo = pDeviceInfo;
          pBestDeviceCombo = pDeviceCombo;
          if (pDeviceInfo->DeviceType == D3DDEVTYPE_HAL && bDesktopFormat && bSameFormats)
            goto EndFullscreenSearch;
        }
      }
    }
  }
EndFullscreenSearch:
  if (pBestDeviceCombo == nullptr) return false;

  for (UINT idm = 0; idm < pBestAdapterInfo->DisplayModes->Size(); ++idm) {
    D3DDISPLAYMODE* pMode = static_cast<D3DDISPLAYMODE*>(pBestAdapterInfo->DisplayModes->ItemAt(idm));
    if (pMode->Format != pBestDeviceCombo->AdapterFormat) continue;
    // With a desktop of 1024x768 at 60 Hz and the modes 800x600 at 60, 1024x768 at 75 and 1024x768
    // at 60, the first is taken as a stopgap, the second replaces it for its size, and the third
    // matches exactly and ends the loop.
    if (pMode->Width == bestAdapterDesktopDisplayMode.Width && pMode->Height == bestAdapterDesktopDisplayMode.Height &&
        pMode->RefreshRate == bestAdapterDesktopDisplayMode.RefreshRate) {
      bestDisplayMode = *pMode;
      break;
    } else if (pMode->Width == bestAdapterDesktopDisplayMode.Width &&
               pMode->Height == bestAdapterDesktopDisplayMode.Height &&
               pMode->RefreshRate > bestDisplayMode.RefreshRate) {
      bestDisplayMode = *pMode;
    } else if (pMode->Width == bestAdapterDesktopDisplayMode.Width) {
      bestDisplayMode = *pMode;
    } else if (bestDisplayMode.Width == 0) {
      // Width 0 means nothing has been picked yet, so the first mode in the right format serves
      // until one with the desktop width appears.
      bestDisplayMode = *pMode;
    }
  }

  DeviceChoiceHalf& half = m_Choice.Fullscreen;
  TakeCombo(half, pBestAdapterInfo, pBestDeviceInfo, pBestDeviceCombo, bestDisplayMode, m_Enumerator.UsesDepthBuffer);
  m_Choice.IsWindowed = false;
  half.PresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
  return true;
}

// The mode is read from two places: m_Choice.IsWindowed sets the Windowed flag, while
// m_bWindowedMode decides where the size comes from. They must agree before the call, as
// OpenDevice arranges, and m_rcClientRect must be current for a windowed device.
void CD3DAppShell::FillPresentParams() {
  bool bUsesDepthBuffer = m_Enumerator.UsesDepthBuffer;

  m_PresentParams.Windowed = m_Choice.IsWindowed ? TRUE : FALSE;
  m_PresentParams.BackBufferCount = 1;
  m_PresentParams.MultiSampleType = m_Choice.CurrentMultisampleType();
  m_PresentParams.MultiSampleQuality = m_Choice.CurrentMultisampleQuality();
  // Direct3D 9 permits multisampling only with this swap effect. The back buffer is undefined
  // after Present, so a frame cannot build on the pixels of the previous one.
  m_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  m_PresentParams.EnableAutoDepthStencil = bUsesDepthBuffer ? TRUE : FALSE;
  m_PresentParams.hDeviceWindow = m_hAppWnd;
  if (bUsesDepthBuffer) {
    m_PresentParams.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    m_PresentParams.AutoDepthStencilFormat = m_Choice.CurrentDepthStencilFormat();
  } else {
    m_PresentParams.Flags = 0;
  }

  if (m_bWindowedMode) {
    m_PresentParams.BackBufferWidth = static_cast<UINT>(m_rcClientRect.right - m_rcClientRect.left);
    m_PresentParams.BackBufferHeight = static_cast<UINT>(m_rcClientRect.bottom - m_rcClientRect.top);
    // Direct3D requires a refresh rate of zero for a windowed device.
    m_PresentParams.FullScreen_RefreshRateInHz = 0;
  } else {
    D3DDISPLAYMODE mode = m_Choice.CurrentDisplayMode();
    m_PresentParams.BackBufferWidth = mode.Width;
    m_PresentParams.BackBufferHeight = mode.Height;
    m_PresentParams.FullScreen_RefreshRateInHz = m_Choice.Fullscreen.DisplayMode.RefreshRate;
  }
  m_PresentParams.BackBufferFormat = m_Choice.CurrentBackBufferFormat();
  m_PresentParams.PresentationInterval = m_Choice.CurrentPresentInterval();
}
