// What drives a headless modal dialog from outside (tests): the handler run each
// time the dialog has settled, and the observer of what its procedure receives.
#include "win32/dialog_system.h"

namespace prism::win32 {
namespace {

std::function<bool(HWND)>& SettleHandler() {
  static std::function<bool(HWND)> handler;
  return handler;
}
std::function<void(HWND, UINT, WPARAM, LPARAM)>& Observer() {
  static std::function<void(HWND, UINT, WPARAM, LPARAM)> observer;
  return observer;
}

}  // namespace

void SetDialogSettleHandler(std::function<bool(HWND dialog)> handler) { SettleHandler() = std::move(handler); }

void SetDialogMessageObserver(std::function<void(HWND, UINT, WPARAM, LPARAM)> observer) {
  Observer() = std::move(observer);
}

int RunDialogHook(HWND dialog) {
  if (!SettleHandler()) return -1;
  // A copy: the handler may replace itself.
  std::function<bool(HWND)> handler = SettleHandler();
  return handler(dialog) ? 1 : 0;
}

void ObserveDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Observer()) Observer()(dialog, msg, wParam, lParam);
}

}  // namespace prism::win32
