// Test interface of modal dialogs: script a dialog opened deep inside the code
// under test, act on its controls as a user would, and watch what its procedure sees.
#pragma once

#include <windows.h>

#include <functional>

namespace prism::test {

// Headless: called each time an open modal dialog has settled (WM_INITDIALOG and
// every message it posted have been handled and nothing is queued). The hook may
// read the controls and act (select, click, inject keys). Return true to be called
// again after the next settle, false when done. A dialog still open when the hook
// is done (or without a hook) is closed as by its close box (WM_CLOSE, which the
// default dialog handling turns into IDCANCEL); if that does not end it, it ends
// with IDCANCEL. So an unattended headless run changes nothing.
void SetDialogHook(std::function<bool(HWND dialog)> hook);
// Called with every message the dialog procedure is about to receive.
void SetDialogMessageObserver(std::function<void(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)> observer);

// What a user does: pick item `index` of a drop-down list (CBN_SELCHANGE when the
// selection changes), click a button (auto radio buttons check themselves first).
// False when the control is missing or disabled, or the index is out of range.
bool UserSelectItem(HWND dialog, int id, int index);
bool UserClickButton(HWND dialog, int id);

// The modal dialog open now (the innermost), or null.
HWND ActiveDialog();
// The dialog's base units in pixels (dialog-unit conversion), {0,0} for other windows.
SIZE DialogBaseUnitsOf(HWND dialog);

}  // namespace prism::test
