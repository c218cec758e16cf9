// The change cascade of CDeviceSettingsDialog: each handler stores its control's
// value and refills the controls below it, whose selections post the next notifications.
#include <cstdio>

#include "settings/display_names.h"
#include "settings/settings_dialog.h"

namespace {

// Keeps an edited set of Direct3D device settings consistent while the user changes one control at
// a time. A handler reads the selection of its own control, writes it into the windowed or
// fullscreen half of m_EditedChoice, and refills the lists that depend on it, preselecting the old
// value where it is still offered. Selecting an item posts a notification, so the next handler
// runs after the current one has returned; the mode handler is also called directly by the device
// handler. Values travel in the item data pointers of the combo boxes.
void* AsData(UINT_PTR value) { return reinterpret_cast<void*>(value); }
// Keeps the low 32 bits, enough for the formats, packed sizes, rates and enumerators stored here.
// Null, which SelectedData also returns when nothing is selected, reads as 0.
DWORD AsValue(void* data) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(data)); }

// Resolutions travel as width in the low 16 bits and height in the high 16 bits.
void* ResolutionData(UINT width, UINT height) { return AsData(static_cast<DWORD>(MAKELONG(width, height))); }

// Rate 0 gets words because Direct3D uses it for the adapter's default rate; 75 becomes "75 Hz".
// OnResolutionSelected drops duplicates by this text, so different rates must not format alike.
void FormatRefreshRate(CHAR* strRefreshRate, size_t cch, UINT rate) {
  if (rate == 0)
    snprintf(strRefreshRate, cch, "Default Rate");
  else
    snprintf(strRefreshRate, cch, "%d Hz", static_cast<int>(rate));
  // Written whatever the length of the text, so cch must be at least 1.
  strRefreshRate[cch - 1] = 0;
}

void FormatResolution(CHAR* strResolution, size_t cch, UINT width, UINT height) {
  snprintf(strResolution, cch, "%d by %d", static_cast<int>(width), static_cast<int>(height));
  strResolution[cch - 1] = 0;
}

}  // namespace

// Only the current half takes the new adapter here; the other half receives it in
// OnModeKindSelected if the user switches modes.
void CDeviceSettingsDialog::OnAdapterSelected() {
  AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(SelectedData(IDC_ADAPTER_COMBO));
  if (pAdapterInfo == nullptr) return;
  DeviceChoiceHalf& half = m_EditedChoice.IsWindowed ? m_EditedChoice.Windowed : m_EditedChoice.Fullscreen;
  half.Adapter = pAdapterInfo;

  ClearItems(IDC_DEVICE_COMBO);
  CGrowArray* pDevices = pAdapterInfo->Devices;
  for (UINT idi = 0; pDevices != nullptr && idi < pDevices->Size(); ++idi) {
    DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(pDevices->ItemAt(idi));
    AddItem(IDC_DEVICE_COMBO, pDeviceInfo, DeviceTypeText(pDeviceInfo->DeviceType));
    // The combination is still the one from before the change, so its device type finds the
    // matching device on the new adapter. The null test comes first because CurrentDeviceType
    // dereferences the combination.
    if (m_EditedChoice.CurrentCombo() != nullptr && pDeviceInfo->DeviceType == m_EditedChoice.CurrentDeviceType())
      SelectByData(IDC_DEVICE_COMBO, pDeviceInfo);
  }
  // Either selection posts the notification that leads on to OnDeviceSelected; an adapter without
  // devices posts none, and the chain ends here.
  SelectFirstIfNone(IDC_DEVICE_COMBO);
}

void CDeviceSettingsDialog::OnDeviceSelected() {
  DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(SelectedData(IDC_DEVICE_COMBO));
  if (pDeviceInfo == nullptr) return;
  DeviceChoiceHalf& half = m_EditedChoice.IsWindowed ? m_EditedChoice.Windowed : m_EditedChoice.Fullscreen;
  half.Device = pDeviceInfo;

  // One combination of a kind is enough to enable its button. For a device with fullscreen
  // combinations only, the check below falls on fullscreen even if the edited choice was windowed.
  bool hasWindowed = false, hasFullscreen = false;
  CGrowArray* pCombos = pDeviceInfo->Combos;
  for (UINT idc = 0; pCombos != nullptr && idc < pCombos->Size(); ++idc) {
    if (static_cast<DeviceCombo*>(pCombos->ItemAt(idc))->IsWindowed)
      hasWindowed = true;
    else
      hasFullscreen = true;
  }
  EnableWindow(GetDlgItem(m_hDlg, IDC_WINDOW), hasWindowed);
  EnableWindow(GetDlgItem(m_hDlg, IDC_FULLSCREEN), hasFullscreen);
  // Checking the buttons this way posts nothing; the mode handler runs at once.
  CheckRadioButton(m_hDlg, IDC_WINDOW, IDC_FULLSCREEN,
                   m_EditedChoice.IsWindowed && hasWindowed ? IDC_WINDOW : IDC_FULLSCREEN);
  // The button must already be checked, since the handler takes the mode from the button and then
  // overwrites IsWindowed with it.
  OnModeKindSelected();
}

// Makes the checked button's half the current one. Adapter and device are stored again because the
// earlier handlers wrote them to the half that was current then. The half left behind keeps its
// values, so switching back finds them.
void CDeviceSettingsDialog::OnModeKindSelected() {
  AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(SelectedData(IDC_ADAPTER_COMBO));
  DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(SelectedData(IDC_DEVICE_COMBO));
  if (pAdapterInfo == nullptr || pDeviceInfo == nullptr) return;

  if (IsDlgButtonChecked(m_hDlg, IDC_WINDOW)) {
    m_EditedChoice.IsWindowed = true;
    m_EditedChoice.Windowed.Adapter = pAdapterInfo;
    m_EditedChoice.Windowed.Device = pDeviceInfo;
    const D3DDISPLAYMODE& mode = m_EditedChoice.Windowed.DisplayMode;

    // In a window the display mode is the desktop's: one item each, disabled.
    ClearItems(IDC_ADAPTERFORMAT_COMBO);
    AddItem(IDC_ADAPTERFORMAT_COMBO, AsData(mode.Format), FormatText(mode.Format, true));
    // Even this single item is selected through SelectByIndex, because the notification it posts
    // makes OnAdapterFormatSelected refill the back buffer formats for windowed use.
    SelectByIndex(IDC_ADAPTERFORMAT_COMBO, 0);
    EnableWindow(GetDlgItem(m_hDlg, IDC_ADAPTERFORMAT_COMBO), FALSE);

    CHAR strResolution[50];
    FormatResolution(strResolution, sizeof(strResolution), mode.Width, mode.Height);
    ClearItems(IDC_RESOLUTION_COMBO);
    AddItem(IDC_RESOLUTION_COMBO, ResolutionData(mode.Width, mode.Height), strResolution);
    SelectByIndex(IDC_RESOLUTION_COMBO, 0);
    EnableWindow(GetDlgItem(m_hDlg, IDC_RESOLUTION_COMBO), FALSE);

    CHAR strRefreshRate[50];
    FormatRefreshRate(strRefreshRate, sizeof(strRefreshRate), mode.RefreshRate);
    ClearItems(IDC_REFRESHRATE_COMBO);
    AddItem(IDC_REFRESHRATE_COMBO, AsData(mode.RefreshRate), strRefreshRate);
    SelectByIndex(IDC_REFRESHRATE_COMBO, 0);
    EnableWindow(GetDlgItem(m_hDlg, IDC_REFRESHRATE_COMBO), FALSE);
    return;
  }

  m_EditedChoice.IsWindowed = false;
  m_EditedChoice.Fullscreen.Adapter = pAdapterInfo;
  m_EditedChoice.Fullscreen.Device = pDeviceInfo;

  // Every distinct adapter format of the device, windowed and fullscreen combos alike.
  ClearItems(IDC_ADAPTERFORMAT_COMBO);
  CGrowArray* pCombos = pDeviceInfo->Combos;
  for (UINT idc = 0; pCombos != nullptr && idc < pCombos->Size(); ++idc) {
    D3DFORMAT adapterFormat = static_cast<DeviceCombo*>(pCombos->ItemAt(idc))->AdapterFormat;
    const CHAR* strFormat = FormatText(adapterFormat, true);
    // Combinations sharing an adapter format can differ in the back buffer format, so the same
    // adapter format may come up repeatedly; it is listed once.
    if (HasItemText(IDC_ADAPTERFORMAT_COMBO, strFormat)) continue;
    AddItem(IDC_ADAPTERFORMAT_COMBO, AsData(adapterFormat), strFormat);
    if (adapterFormat == m_EditedChoice.Fullscreen.DisplayMode.Format)
      SelectByData(IDC_ADAPTERFORMAT_COMBO, AsData(adapterFormat));
  }
  SelectFirstIfNone(IDC_ADAPTERFORMAT_COMBO);

  // Reverses the disabling done by the windowed branch.
  EnableWindow(GetDlgItem(m_hDlg, IDC_ADAPTERFORMAT_COMBO), TRUE);
  EnableWindow(GetDlgItem(m_hDlg, IDC_RESOLUTION_COMBO), TRUE);
  EnableWindow(GetDlgItem(m_hDlg, IDC_REFRESHRATE_COMBO), TRUE);
}

// In fullscreen this rebuilds the resolutions first; both modes then rebuild the back buffer
// formats. With both lists filled, OnResolutionSelected is notified before
// OnBackBufferFormatSelected, and the refresh rate notification it posts queues up behind them.
void CDeviceSettingsDialog::OnAdapterFormatSelected() {
  if (!IsDlgButtonChecked(m_hDlg, IDC_WINDOW)) {
    AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(SelectedData(IDC_ADAPTER_COMBO));
    D3DFORMAT adapterFormat = static_cast<D3DFORMAT>(AsValue(SelectedData(IDC_ADAPTERFORMAT_COMBO)));
    D3DDISPLAYMODE& chosen = m_EditedChoice.Fullscreen.DisplayMode;
    // Stored before the lists are filled, because the back buffer part below reads this format
    // through CurrentDisplayMode.
    chosen.Format = adapterFormat;

    // Each size once, in the sorted order of the mode list.
    ClearItems(IDC_RESOLUTION_COMBO);
    CGrowArray* pModes = pAdapterInfo != nullptr ? pAdapterInfo->DisplayModes : nullptr;
    for (UINT idm = 0; pModes != nullptr && idm < pModes->Size(); ++idm) {
      const D3DDISPLAYMODE* pMode = static_cast<const D3DDISPLAYMODE*>(pModes->ItemAt(idm));
      if (pMode->Format != adapterFormat) continue;
      CHAR strResolution[50];
      FormatResolution(strResolution, sizeof(strResolution), pMode->Width, pMode->Height);
      // The same size can occur at several refresh rates: 800 by 600 at 60 Hz and at 75 Hz gives
      // one item here, and OnResolutionSelected lists the two rates.
      if (HasItemText(IDC_RESOLUTION_COMBO, strResolution)) continue;
      // 1024 by 768 is packed as 0x03000400.
      void* pData = ResolutionData(pMode->Width, pMode->Height);
      AddItem(IDC_RESOLUTION_COMBO, pData, strResolution);
      if (chosen.Width == pMode->Width && chosen.Height == pMode->Height) SelectByData(IDC_RESOLUTION_COMBO, pData);
    }
    SelectFirstIfNone(IDC_RESOLUTION_COMBO);
  }

  DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(SelectedData(IDC_DEVICE_COMBO));
  if (pDeviceInfo == nullptr) return;

  ClearItems(IDC_BACKBUFFERFORMAT_COMBO);
  D3DFORMAT displayFormat = m_EditedChoice.CurrentDisplayMode().Format;
  CGrowArray* pCombos = pDeviceInfo->Combos;
  for (UINT idc = 0; pCombos != nullptr && idc < pCombos->Size(); ++idc) {
    DeviceCombo* pCombo = static_cast<DeviceCombo*>(pCombos->ItemAt(idc));
    if (pCombo->IsWindowed != m_EditedChoice.IsWindowed || pCombo->AdapterFormat != displayFormat) continue;
    const CHAR* strFormat = FormatText(pCombo->BackBufferFormat, true);
    if (HasItemText(IDC_BACKBUFFERFORMAT_COMBO, strFormat)) continue;
    AddItem(IDC_BACKBUFFERFORMAT_COMBO, AsData(pCombo->BackBufferFormat), strFormat);
    // CurrentCombo is not replaced until OnBackBufferFormatSelected runs, so it still tells the
    // former back buffer format.
    if (m_EditedChoice.CurrentCombo() != nullptr &&
        pCombo->BackBufferFormat == m_EditedChoice.CurrentBackBufferFormat())
      SelectByData(IDC_BACKBUFFERFORMAT_COMBO, AsData(pCombo->BackBufferFormat));
  }
  SelectFirstIfNone(IDC_BACKBUFFERFORMAT_COMBO);
}

void CDeviceSettingsDialog::OnResolutionSelected() {
  // A window keeps the desktop mode, which must not be overwritten from the disabled lists.
  if (m_EditedChoice.IsWindowed) return;
  AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(SelectedData(IDC_ADAPTER_COMBO));
  if (pAdapterInfo == nullptr) return;

  // Item data 0x03000400 yields width 0x0400, or 1024, and height 0x0300, or 768. Each dimension
  // therefore has to fit in 16 bits.
  DWORD resolution = AsValue(SelectedData(IDC_RESOLUTION_COMBO));
  UINT width = LOWORD(resolution), height = HIWORD(resolution);
  D3DDISPLAYMODE& chosen = m_EditedChoice.Fullscreen.DisplayMode;
  chosen.Width = width;
  chosen.Height = height;
  D3DFORMAT adapterFormat = static_cast<D3DFORMAT>(AsValue(SelectedData(IDC_ADAPTERFORMAT_COMBO)));

  ClearItems(IDC_REFRESHRATE_COMBO);
  CGrowArray* pModes = pAdapterInfo->DisplayModes;
  for (UINT idm = 0; pModes != nullptr && idm < pModes->Size(); ++idm) {
    const D3DDISPLAYMODE* pMode = static_cast<const D3DDISPLAYMODE*>(pModes->ItemAt(idm));
    if (pMode->Format != adapterFormat || pMode->Width != width || pMode->Height != height) continue;
    CHAR strRefreshRate[50];
    FormatRefreshRate(strRefreshRate, sizeof(strRefreshRate), pMode->RefreshRate);
    if (HasItemText(IDC_REFRESHRATE_COMBO, strRefreshRate)) continue;
    AddItem(IDC_REFRESHRATE_COMBO, AsData(pMode->RefreshRate), strRefreshRate);
    // The old rate is still in place here; OnRefreshRateSelected replaces it once the posted
    // notification arrives.
    if (chosen.RefreshRate == pMode->RefreshRate) SelectByData(IDC_REFRESHRATE_COMBO, AsData(pMode->RefreshRate));
  }
  SelectFirstIfNone(IDC_REFRESHRATE_COMBO);
}

void CDeviceSettingsDialog::OnRefreshRateSelected() {
  if (!m_EditedChoice.IsWindowed)
    m_EditedChoice.Fullscreen.DisplayMode.RefreshRate = AsValue(SelectedData(IDC_REFRESHRATE_COMBO));
}

// Turns the selections back into one DeviceCombo, whose lists supply the controls below. Mode,
// adapter format and back buffer format are matched together, because combinations may share some
// of them.
void CDeviceSettingsDialog::OnBackBufferFormatSelected() {
  DeviceInfo* pDeviceInfo = static_cast<DeviceInfo*>(SelectedData(IDC_DEVICE_COMBO));
  D3DFORMAT adapterFormat = static_cast<D3DFORMAT>(AsValue(SelectedData(IDC_ADAPTERFORMAT_COMBO)));
  D3DFORMAT backBufferFormat = static_cast<D3DFORMAT>(AsValue(SelectedData(IDC_BACKBUFFERFORMAT_COMBO)));
  if (pDeviceInfo == nullptr) return;

  DeviceCombo* pCombo = nullptr;
  CGrowArray* pCombos = pDeviceInfo->Combos;
  for (UINT idc = 0; pCombos != nullptr && idc < pCombos->Size(); ++idc) {
    DeviceCombo* pCandidate = static_cast<DeviceCombo*>(pCombos->ItemAt(idc));
    if (pCandidate->IsWindowed == m_EditedChoice.IsWindowed && pCandidate->AdapterFormat == adapterFormat &&
        pCandidate->BackBufferFormat == backBufferFormat) {
      pCombo = pCandidate;
      break;
    }
  }
  // No such combination: the lists below and the half's combination stay as they are.
  if (pCombo == nullptr) return;
  DeviceChoiceHalf& half = m_EditedChoice.IsWindowed ? m_EditedChoice.Windowed : m_EditedChoice.Fullscreen;
  // Stored before the depth-stencil selection is handled, since OnDepthStencilSelected and
  // OnMultisampleTypeSelected take their lists from the current combination.
  half.Combo = pCombo;

  ClearItems(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
  if (m_pEnumerator->UsesDepthBuffer) {
    CGrowArray* pFormats = pCombo->DepthStencilFormats;
    for (UINT ifmt = 0; pFormats != nullptr && ifmt < pFormats->Size(); ++ifmt) {
      // The array hands out a pointer to the format. The value is copied out so that the item data
      // holds the format itself, not an address.
      D3DFORMAT format = *static_cast<D3DFORMAT*>(pFormats->ItemAt(ifmt));
      AddItem(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, AsData(format), FormatText(format, true));
      if (format == m_EditedChoice.CurrentDepthStencilFormat())
        SelectByData(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, AsData(format));
    }
    SelectFirstIfNone(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
  } else {
    EnableWindow(GetDlgItem(m_hDlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO), FALSE);
    // The placeholder is selected like a real item because its notification is still needed:
    // OnDepthStencilSelected fills the multisample list even when no depth buffer is used.
    AddItem(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, nullptr, "(not used)");
    SelectByIndex(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, 0);
  }

  // Vertex processing types and present intervals depend on the combination alone, so they are
  // filled here and not further down the chain.
  ClearItems(IDC_VERTEXPROCESSING_COMBO);
  CGrowArray* pTypes = pCombo->VertexProcessingTypes;
  for (UINT ivpt = 0; pTypes != nullptr && ivpt < pTypes->Size(); ++ivpt) {
    VertexProcessingType type = *static_cast<VertexProcessingType*>(pTypes->ItemAt(ivpt));
    AddItem(IDC_VERTEXPROCESSING_COMBO, AsData(type), VertexProcessingText(type));
    if (type == m_EditedChoice.CurrentVertexProcessing()) SelectByData(IDC_VERTEXPROCESSING_COMBO, AsData(type));
  }
  SelectFirstIfNone(IDC_VERTEXPROCESSING_COMBO);

  ClearItems(IDC_PRESENTINTERVAL_COMBO);
  CGrowArray* pIntervals = pCombo->PresentIntervals;
  for (UINT ipi = 0; pIntervals != nullptr && ipi < pIntervals->Size(); ++ipi) {
    UINT interval = *static_cast<UINT*>(pIntervals->ItemAt(ipi));
    AddItem(IDC_PRESENTINTERVAL_COMBO, AsData(interval), PresentIntervalText(interval));
    if (interval == m_EditedChoice.CurrentPresentInterval()) SelectByData(IDC_PRESENTINTERVAL_COMBO, AsData(interval));
  }
  SelectFirstIfNone(IDC_PRESENTINTERVAL_COMBO);
}

void CDeviceSettingsDialog::OnDepthStencilSelected() {
  D3DFORMAT depthStencilFormat = static_cast<D3DFORMAT>(AsValue(SelectedData(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO)));
  // Without a depth buffer the selection is the placeholder's 0, and the stored format is left as
  // it was.
  if (m_pEnumerator->UsesDepthBuffer) m_EditedChoice.SetCurrentDepthStencilFormat(depthStencilFormat);
  DeviceCombo* pCombo = m_EditedChoice.CurrentCombo();
  if (pCombo == nullptr) return;

  ClearItems(IDC_MULTISAMPLE_COMBO);
  CGrowArray* pTypes = pCombo->MultisampleTypes;
  CGrowArray* pConflicts = pCombo->Conflicts;
  for (UINT ims = 0; pTypes != nullptr && ims < pTypes->Size(); ++ims) {
    D3DMULTISAMPLE_TYPE type = *static_cast<D3DMULTISAMPLE_TYPE*>(pTypes->ItemAt(ims));
    // A conflict rules out one pair, not a whole type. If D3DFMT_D16 is paired with four samples,
    // that type is missing while D16 is selected and is offered again for a format without such an
    // entry.
    bool conflicts = false;
    for (UINT iConf = 0; pConflicts != nullptr && iConf < pConflicts->Size(); ++iConf) {
      const DSMSConflict* pConflict = static_cast<const DSMSConflict*>(pConflicts->ItemAt(iConf));
      if (pConflict->DepthStencilFormat == depthStencilFormat && pConflict->MultisampleType == type) {
        conflicts = true;
        break;
      }
    }
    if (conflicts) continue;
    AddItem(IDC_MULTISAMPLE_COMBO, AsData(type), MultisampleTypeText(type));
    if (type == m_EditedChoice.CurrentMultisampleType()) SelectByData(IDC_MULTISAMPLE_COMBO, AsData(type));
  }
  SelectFirstIfNone(IDC_MULTISAMPLE_COMBO);
}

void CDeviceSettingsDialog::OnMultisampleTypeSelected() {
  D3DMULTISAMPLE_TYPE type = static_cast<D3DMULTISAMPLE_TYPE>(AsValue(SelectedData(IDC_MULTISAMPLE_COMBO)));
  m_EditedChoice.SetCurrentMultisampleType(type);
  DeviceCombo* pCombo = m_EditedChoice.CurrentCombo();
  if (pCombo == nullptr) return;

  DWORD maxQuality = 0;
  CGrowArray* pTypes = pCombo->MultisampleTypes;
  for (UINT ims = 0; pTypes != nullptr && ims < pTypes->Size(); ++ims) {
    if (*static_cast<D3DMULTISAMPLE_TYPE*>(pTypes->ItemAt(ims)) == type) {
      // MultisampleQualities runs parallel to MultisampleTypes, so the type's index also finds its
      // level count; both arrays must keep the same order.
      maxQuality = *static_cast<DWORD*>(pCombo->MultisampleQualities->ItemAt(ims));
      break;
    }
  }

  ClearItems(IDC_MULTISAMPLE_QUALITY_COMBO);
  // The number is a count and levels start at 0: a count of 4 offers 0, 1, 2 and 3.
  for (DWORD quality = 0; quality < maxQuality; ++quality) {
    CHAR strQuality[100];
    snprintf(strQuality, sizeof(strQuality), "%d", static_cast<int>(quality));
    AddItem(IDC_MULTISAMPLE_QUALITY_COMBO, AsData(quality), strQuality);
    if (quality == m_EditedChoice.CurrentMultisampleQuality())
      SelectByData(IDC_MULTISAMPLE_QUALITY_COMBO, AsData(quality));
  }
  // A former quality outside the new range matches no item: with 6 stored and 4 levels, the first
  // item is selected instead.
  SelectFirstIfNone(IDC_MULTISAMPLE_QUALITY_COMBO);
}

void CDeviceSettingsDialog::OnMultisampleQualitySelected() {
  m_EditedChoice.SetCurrentMultisampleQuality(AsValue(SelectedData(IDC_MULTISAMPLE_QUALITY_COMBO)));
}

// Stores without refilling, as no other list depends on this value.
void CDeviceSettingsDialog::OnVertexProcessingSelected() {
  m_EditedChoice.SetCurrentVertexProcessing(
      static_cast<VertexProcessingType>(AsValue(SelectedData(IDC_VERTEXPROCESSING_COMBO))));
}

void CDeviceSettingsDialog::OnPresentIntervalSelected() {
  m_EditedChoice.SetCurrentPresentInterval(AsValue(SelectedData(IDC_PRESENTINTERVAL_COMBO)));
}
