// MessageBoxA: handed to the recorder (tests), then shown by the backend (headless: caption
// and text on standard error, answered IDOK or by the test hook).
#include <windows.h>

#include <string>

#include "win32/backend.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {
MessageBoxRecorder& Recorder() {
  static MessageBoxRecorder recorder;
  return recorder;
}
}  // namespace

void SetMessageBoxRecorder(MessageBoxRecorder recorder) { Recorder() = std::move(recorder); }

void RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (Recorder()) Recorder()(owner, caption ? caption : "Error", text ? text : "", type);
}

}  // namespace prism::win32

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  using namespace prism::win32;
  if (hWnd && !WindowFromHandle(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  RecordMessageBox(hWnd, lpText, lpCaption, uType);
  // A null caption is shown as "Error", as published.
  return ActiveBackend().MessageBox(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType);
}
