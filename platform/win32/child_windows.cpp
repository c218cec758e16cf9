// Dialog-item calls that work on any window with children: controls are found
// by the id they were created with.
#include <windows.h>

#include "win32/window_system.h"

using namespace prism::win32;

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!WindowFromHandle(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND child : ChildrenOf(hDlg))
    if (WindowFromHandle(child)->id == nIDDlgItem) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w && w->parent ? w->id : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString) : FALSE;
}
