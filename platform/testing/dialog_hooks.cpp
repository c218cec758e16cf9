// The test interface of modal dialogs: script a dialog, act on its controls as a
// user would, watch what its procedure receives.
#include "prism_testing/dialog_hooks.h"

#include "win32/dialog_system.h"
#include "win32/window_system.h"

namespace prism::test {

void SetDialogHook(std::function<bool(HWND)> hook) { win32::SetDialogSettleHandler(std::move(hook)); }

void SetDialogMessageObserver(std::function<void(HWND, UINT, WPARAM, LPARAM)> observer) {
  win32::SetDialogMessageObserver(std::move(observer));
}

bool UserSelectItem(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  return combo && win32::UserSelectItem(combo, index);
}

bool UserClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && win32::UserClickButton(button);
}

HWND ActiveDialog() { return win32::InnermostDialog(); }

SIZE DialogBaseUnitsOf(HWND dialog) {
  win32::DialogState* d = win32::DialogOf(dialog);
  return d ? d->baseUnits : SIZE{0, 0};
}

}  // namespace prism::test
