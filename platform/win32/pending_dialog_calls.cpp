// Weak stand-ins for the modal dialog calls until the dialog code provides them:
// a missing dialog shows as the published failure (DialogBoxParamA returns -1).
// The dialog code replaces this whole file; weak definitions in a static library
// do not reliably yield to strong ones in other members of the same archive.
#include <windows.h>

#include "win32/window_system.h"

using namespace prism::win32;

__attribute__((weak)) INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return -1;
}

__attribute__((weak)) BOOL WINAPI EndDialog(HWND, INT_PTR) {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

__attribute__((weak)) BOOL WINAPI CheckRadioButton(HWND hDlg, int first, int last, int check) {
  if (!WindowFromHandle(hDlg)) return FALSE;
  for (int id = first; id <= last; ++id) SendDlgItemMessageA(hDlg, id, BM_SETCHECK, id == check ? BST_CHECKED : 0, 0);
  return TRUE;
}

__attribute__((weak)) BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

__attribute__((weak)) UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

__attribute__((weak)) LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hDlg, Msg, wParam, lParam);
}
