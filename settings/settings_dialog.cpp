// CDeviceSettingsDialog: construction, the modal run, the message dispatch with
// the adapter list's initialisation, OK and Cancel, and the combo-box operations.
#include "settings/settings_dialog.h"

#include "util/media_search.h"

// Runs a modal settings dialog over a private copy of the device choice. The constructor registers
// the object as the receiver of dialog messages, ShowModal blocks until OK or Cancel, and
// TakeChoice hands the edited copy out. Filling the adapter list starts the chain: its selection
// posts a notification, which the dispatcher passes to a change handler, and the combo-box helpers
// called there post the next one. The helpers work on m_hDlg, so they need the dialog window to
// exist.
CDeviceSettingsDialog* CDeviceSettingsDialog::s_pActiveDialog = nullptr;

namespace {
constexpr WORD kSettingsDialogResource = 144;
}  // namespace

CDeviceSettingsDialog::CDeviceSettingsDialog(CD3DEnumerator* pEnumerator, D3DDeviceChoice* pChoice)
    : m_hDlg(nullptr), m_pEnumerator(pEnumerator), m_EditedChoice(*pChoice) {
  s_pActiveDialog = this;
}

// Returns what EndDialog was given. The null module makes Windows look for the dialog resource in
// the program's executable.
int CDeviceSettingsDialog::ShowModal(HWND hParent) {
  return static_cast<int>(
      DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kSettingsDialogResource), hParent, StaticDialogProc, 0));
}

void CDeviceSettingsDialog::TakeChoice(D3DDeviceChoice* pChoice) { *pChoice = m_EditedChoice; }

// Windows calls a plain function without an object, so the static pointer leads back to the
// instance. FALSE leaves a message to the default dialog handling.
INT_PTR CALLBACK CDeviceSettingsDialog::StaticDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (s_pActiveDialog == nullptr) return FALSE;
  return s_pActiveDialog->HandleDialogMessage(hDlg, uMsg, wParam, lParam);
}

INT_PTR CDeviceSettingsDialog::HandleDialogMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_INITDIALOG) {
    // Must come first, because AddItem and the selection helpers find their controls through
    // m_hDlg.
    m_hDlg = hDlg;
    CGrowArray* pAdapters = m_pEnumerator->Adapters;
    UINT nAdapters = pAdapters != nullptr ? pAdapters->Size() : 0;
    for (UINT iai = 0; iai < nAdapters; ++iai) {
      AdapterInfo* pAdapterInfo = static_cast<AdapterInfo*>(pAdapters->ItemAt(iai));
      CHAR strDescription[512];
      CopyAnsiToText(strDescription, pAdapterInfo->Identifier.Description, 512);
      AddItem(IDC_ADAPTER_COMBO, pAdapterInfo, strDescription);
      // A choice without a combination (none was found) matches no adapter.
      if (m_EditedChoice.CurrentCombo() != nullptr &&
          pAdapterInfo->AdapterOrdinal == m_EditedChoice.CurrentAdapterOrdinal())
        SelectByData(IDC_ADAPTER_COMBO, pAdapterInfo);
    }
    // The posted selection is handled after initialisation has returned, and it fills the
    // remaining controls through OnAdapterSelected.
    SelectFirstIfNone(IDC_ADAPTER_COMBO);
    return TRUE;
  }

  if (uMsg == WM_COMMAND) {
    // Notifications posted by the selection helpers have the same form as those of the user, so
    // both take this path. Other combo-box notifications, such as focus changes, must not refill
    // lists.
    bool selChange = HIWORD(wParam) == CBN_SELCHANGE;
    switch (LOWORD(wParam)) {
      case IDOK: EndDialog(hDlg, IDOK); break;
      case IDCANCEL: EndDialog(hDlg, IDCANCEL); break;
      case IDC_ADAPTER_COMBO: if (selChange) OnAdapterSelected(); break;
      case IDC_DEVICE_COMBO: if (selChange) OnDeviceSelected(); break;
      case IDC_WINDOW:
      case IDC_FULLSCREEN: OnModeKindSelected(); break;
      case IDC_ADAPTERFORMAT_COMBO: if (selChange) OnAdapterFormatSelected(); break;
      case IDC_RESOLUTION_COMBO: if (selChange) OnResolutionSelected(); break;
      case IDC_REFRESHRATE_COMBO: if (selChange) OnRefreshRateSelected(); break;
      case IDC_BACKBUFFERFORMAT_COMBO: if (selChange) OnBackBufferFormatSelected(); break;
      case IDC_DEPTHSTENCILBUFFERFORMAT_COMBO: if (selChange) OnDepthStencilSelected(); break;
      case IDC_MULTISAMPLE_COMBO: if (selChange) OnMultisampleTypeSelected(); break;
      case IDC_MULTISAMPLE_QUALITY_COMBO: if (selChange) OnMultisampleQualitySelected(); break;
      case IDC_VERTEXPROCESSING_COMBO: if (selChange) OnVertexProcessingSelected(); break;
      case IDC_PRESENTINTERVAL_COMBO: if (selChange) OnPresentIntervalSelected(); break;
    }
    return TRUE;
  }
  return FALSE;
}

void CDeviceSettingsDialog::AddItem(int id, void* pData, const CHAR* pstrDesc) {
  HWND hwndCtrl = GetDlgItem(m_hDlg, id);
  // The returned index is used for the item data because a sorting combo box may insert the text
  // somewhere other than at the end.
  LRESULT index = SendMessageA(hwndCtrl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pstrDesc));
  SendMessageA(hwndCtrl, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(pData));
}

// Selects the first item whose data equals pData. Without a match it changes nothing and posts
// nothing, which leaves the fallback to SelectFirstIfNone.
void CDeviceSettingsDialog::SelectByData(int id, void* pData) {
  HWND hwndCtrl = GetDlgItem(m_hDlg, id);
  UINT count = static_cast<UINT>(SendMessageA(hwndCtrl, CB_GETCOUNT, 0, 0));
  for (UINT iItem = 0; iItem < count; ++iItem) {
    LRESULT data = SendMessageA(hwndCtrl, CB_GETITEMDATA, iItem, 0);
    if (reinterpret_cast<void*>(data) == pData) {
      SendMessageA(hwndCtrl, CB_SETCURSEL, iItem, 0);
      // CB_SETCURSEL does not notify the parent itself. Posting instead of sending lets the
      // running handler finish filling its lists first.
      PostMessageA(m_hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwndCtrl));
      return;
    }
  }
}

void CDeviceSettingsDialog::SelectByIndex(int id, UINT index) {
  HWND hwndCtrl = GetDlgItem(m_hDlg, id);
  SendMessageA(hwndCtrl, CB_SETCURSEL, index, 0);
  PostMessageA(m_hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwndCtrl));
}

void* CDeviceSettingsDialog::SelectedData(int id) {
  HWND hwndCtrl = GetDlgItem(m_hDlg, id);
  LRESULT index = SendMessageA(hwndCtrl, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected. The null returned then looks the same as an
  // item whose data is 0.
  if (index < 0) return nullptr;
  return reinterpret_cast<void*>(SendMessageA(hwndCtrl, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

bool CDeviceSettingsDialog::HasSelection(int id) {
  return SendMessageA(GetDlgItem(m_hDlg, id), CB_GETCURSEL, 0, 0) >= 0;
}

UINT CDeviceSettingsDialog::ItemCount(int id) {
  return static_cast<UINT>(SendMessageA(GetDlgItem(m_hDlg, id), CB_GETCOUNT, 0, 0));
}

// Resetting also drops the selection, so HasSelection is false until the refill selects an item.
void CDeviceSettingsDialog::ClearItems(int id) { SendMessageA(GetDlgItem(m_hDlg, id), CB_RESETCONTENT, 0, 0); }

bool CDeviceSettingsDialog::HasItemText(int id, const CHAR* pstrText) {
  HWND hwndCtrl = GetDlgItem(m_hDlg, id);
  CHAR strItem[200];
  UINT count = static_cast<UINT>(SendMessageA(hwndCtrl, CB_GETCOUNT, 0, 0));
  for (UINT iItem = 0; iItem < count; ++iItem) {
    // Longer texts would not fit the buffer; they are never reported.
    if (SendMessageA(hwndCtrl, CB_GETLBTEXTLEN, iItem, 0) >= 200) continue;
    // Up to 199 characters and the terminating zero fit in the buffer.
    SendMessageA(hwndCtrl, CB_GETLBTEXT, iItem, reinterpret_cast<LPARAM>(strItem));
    if (lstrcmpA(strItem, pstrText) == 0) return true;
  }
  return false;
}

// An empty list stays unselected and posts nothing, so the handlers depending on it are not
// started from here.
void CDeviceSettingsDialog::SelectFirstIfNone(int id) {
  if (!HasSelection(id) && ItemCount(id) > 0) SelectByIndex(id, 0);
}
