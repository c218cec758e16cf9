// The test interface of modal dialogs (prism/dialog_test_hooks.h).
#include "prism/dialog_test_hooks.h"

#include "win32/dialog_system.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// A function-local static is built on first use, so a hook can be set even during another file's
// static initialisation.
std::function<bool(HWND)>& Hook() {
  static std::function<bool(HWND)> hook;
  return hook;
}
std::function<void(HWND, UINT, WPARAM, LPARAM)>& Observer() {
  static std::function<void(HWND, UINT, WPARAM, LPARAM)> observer;
  return observer;
}

}  // namespace

int RunDialogHook(HWND dialog) {
  // -1 means no hook is set, which keeps it apart from the 0 of a hook that ran and returned
  // false.
  if (!Hook()) return -1;
  // A copy: the hook may replace itself.
  std::function<bool(HWND)> hook = Hook();
  return hook(dialog) ? 1 : 0;
}

void ObserveDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs the stored observer in place, without a copy, so an observer must not replace itself
  // during the call.
  if (Observer()) Observer()(dialog, msg, wParam, lParam);
}

}  // namespace prism::win32

namespace prism::test {

// Passing an empty function removes the hook, and RunDialogHook gives -1 again.
void SetDialogHook(std::function<bool(HWND)> hook) { prism::win32::Hook() = std::move(hook); }

void SetDialogMessageObserver(std::function<void(HWND, UINT, WPARAM, LPARAM)> observer) {
  prism::win32::Observer() = std::move(observer);
}

bool UserSelectItem(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  // An id the dialog lacks gives false before the model is touched.
  return combo && prism::win32::UserSelectItem(combo, index);
}

bool UserClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && prism::win32::UserClickButton(button);
}

HWND ActiveDialog() { return prism::win32::InnermostDialog(); }

SIZE DialogBaseUnitsOf(HWND dialog) {
  prism::win32::DialogState* d = prism::win32::DialogOf(dialog);
  // A handle that is not a dialog gives 0 by 0, so check before dividing by it.
  return d ? d->baseUnits : SIZE{0, 0};
}

}  // namespace prism::test
