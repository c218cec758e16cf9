// MessageBoxA: recorded for tests, then shown by the backend (headless: caption
// and text on standard error, answered IDOK or by the test hook).
#include <windows.h>

#include <string>

#include "prism/test_hooks.h"
#include "win32/backend.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {
std::vector<test::MessageBoxRecord>& Log() {
  static std::vector<test::MessageBoxRecord> log;
  return log;
}
}  // namespace

void RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Log().push_back(test::MessageBoxRecord{owner, caption ? caption : "Error", text ? text : "", type});
}

}  // namespace prism::win32

namespace prism::test {
const std::vector<MessageBoxRecord>& MessageBoxes() { return prism::win32::Log(); }
void ClearMessageBoxes() { prism::win32::Log().clear(); }
}  // namespace prism::test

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
