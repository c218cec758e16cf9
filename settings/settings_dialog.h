// CDeviceSettingsDialog: the modal "Direct3D Settings" dialog (resource 144).
// It edits a copy of the choice record; the caller takes it back on OK.
#pragma once

#include <windows.h>

#include "enumeration/device_enumerator.h"
#include "settings/device_choice.h"

class CDeviceSettingsDialog {
 public:
  // Becomes the dialog that receives the messages; copies the whole choice.
  CDeviceSettingsDialog(CD3DEnumerator* pEnumerator, D3DDeviceChoice* pChoice);
  // Runs the dialog modal to hParent: IDOK, IDCANCEL, or the failure of showing it.
  INT_PTR ShowModal(HWND hParent);
  // Copies the edited record whole into pChoice.
  void TakeChoice(D3DDeviceChoice* pChoice);

 private:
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

  // The change cascade, control by control from the adapter downwards.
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
