// CDeviceSettingsDialog: the modal "Direct3D Settings" dialog (resource 144).
// It edits a copy of the choice record; the caller takes it back on OK.
#pragma once

#include <windows.h>

#include "enumeration/device_enumerator.h"
#include "settings/device_choice.h"

// Control ids of dialog resource 144.
enum : int {
  IDC_DEVICE_COMBO = 1000,
  IDC_ADAPTER_COMBO = 1002,
  IDC_ADAPTERFORMAT_COMBO = 1003,
  IDC_RESOLUTION_COMBO = 1004,
  IDC_MULTISAMPLE_COMBO = 1005,
  IDC_REFRESHRATE_COMBO = 1006,
  IDC_BACKBUFFERFORMAT_COMBO = 1007,
  IDC_DEPTHSTENCILBUFFERFORMAT_COMBO = 1008,
  IDC_VERTEXPROCESSING_COMBO = 1009,
  IDC_PRESENTINTERVAL_COMBO = 1010,
  IDC_MULTISAMPLE_QUALITY_COMBO = 1011,
  IDC_WINDOW = 1016,
  IDC_FULLSCREEN = 1018,
};

class CDeviceSettingsDialog {
 public:
  // Becomes the dialog that receives the messages; copies the whole choice.
  CDeviceSettingsDialog(CD3DEnumerator* pEnumerator, D3DDeviceChoice* pChoice);
  // Runs the dialog modal to hParent: IDOK, IDCANCEL, or the failure of showing it.
  int ShowModal(HWND hParent);
  // Copies the edited record whole into pChoice.
  void TakeChoice(D3DDeviceChoice* pChoice);

 private:
  friend struct SettingsDialogProbe;  // tests reach the combo-box operations

  static INT_PTR CALLBACK StaticDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleDialogMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Combo-box operations on the controls of m_hDlg.
  void AddItem(int id, void* pData, const CHAR* pstrDesc);
  void SelectByData(int id, void* pData);
  void SelectByIndex(int id, UINT index);
  void* SelectedData(int id);
  bool HasSelection(int id);
  UINT ItemCount(int id);
  void ClearItems(int id);
  bool HasItemText(int id, const CHAR* pstrText);
  // The fallback that ends every list fill: no selection but items -> index 0.
  void SelectFirstIfNone(int id);

  // The change cascade, control by control from the adapter downwards. Each
  // handler stores its control's value in m_EditedChoice and refills the controls
  // below it; their selections post the next notifications, handled in order.
  void OnAdapterSelected();
  void OnDeviceSelected();
  void OnModeKindSelected();
  void OnAdapterFormatSelected();
  void OnResolutionSelected();
  void OnRefreshRateSelected();
  void OnBackBufferFormatSelected();
  void OnDepthStencilSelected();
  void OnMultisampleTypeSelected();
  void OnMultisampleQualitySelected();
  void OnVertexProcessingSelected();
  void OnPresentIntervalSelected();

  HWND m_hDlg;
  CD3DEnumerator* m_pEnumerator;
  D3DDeviceChoice m_EditedChoice;

  static CDeviceSettingsDialog* s_pActiveDialog;
};
