// RunSettingsDialog (F2): the "Direct3D Settings" dialog on a copy of the
// choice, and a new device from the edited choice when the user presses OK.
#include "settings/settings_dialog.h"
#include "shell/app_shell.h"

HRESULT CD3DAppShell::RunSettingsDialog() {
  // The dialog always opens in a window.
  if (!m_bWindowedMode) {
    if (FAILED(SwitchWindowMode())) {
      ReportFailure(SHELLERR_DEVICE_RESET_FAILED, REPORT_FATAL);
      return E_FAIL;
    }
  }

  CDeviceSettingsDialog settingsDialog(&m_Enumerator, &m_Choice);
  if (settingsDialog.ShowModal(m_hAppWnd) != IDOK) return S_OK;

  RememberWindowedPlacement();
  settingsDialog.TakeChoice(&m_Choice);
  m_bWindowedMode = m_Choice.IsWindowed;

  // The device is always made anew, even when nothing was changed.
  CloseDevice();
  HRESULT hr = OpenDevice();
  if (FAILED(hr)) {
    if (hr != D3DERR_OUTOFVIDEOMEMORY) hr = SHELLERR_DEVICE_RESET_FAILED;
    if (!m_bWindowedMode) {
      m_bWindowedMode = true;
      m_Choice.IsWindowed = true;
      AdjustWindowForMode();
      PlaceWindowAtWindowRect();
    }
    return ReportFailure(hr, REPORT_FATAL);
  }
  return S_OK;
}
