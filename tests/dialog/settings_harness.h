// Runs the "Direct3D Settings" dialog on the headless backend for a test: records
// the notifications its procedure handles and lets the test act once it settles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "prism_testing/dialog_hooks.h"
#include "prism_testing/window_hooks.h"
#include "settings/settings_dialog.h"

namespace dialog_test {

struct ComboView {
  std::vector<std::string> texts;
  std::vector<LONG_PTR> data;
  int selection = CB_ERR;
  bool enabled = false;
  std::string Selected() const { return selection >= 0 ? texts[selection] : "(none)"; }
};

inline ComboView ReadCombo(HWND dialog, int id) {
  ComboView v;
  HWND combo = GetDlgItem(dialog, id);
  int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string text(static_cast<size_t>(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0)), '\0');
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    v.texts.push_back(text);
    v.data.push_back(SendMessageA(combo, CB_GETITEMDATA, i, 0));
  }
  v.selection = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  v.enabled = IsWindowEnabled(combo) != FALSE;
  return v;
}

struct SettingsRun {
  std::vector<int> notifications;  // ids of the WM_COMMANDs the procedure received, in order
  int answer = 0;
  D3DDeviceChoice edited{};        // the dialog's record when it closed
};

// Opens the dialog on `choice` over `owner`; `act` runs each time the dialog has
// settled (the first time once the opening cascade is done) and returns true to
// run again after the next settle. Without an answer the dialog is closed (IDCANCEL).
inline SettingsRun RunSettings(CD3DEnumerator* enumerator, D3DDeviceChoice choice,
                               std::function<bool(HWND, SettingsRun&)> act, HWND owner = nullptr) {
  SettingsRun run;
  prism::test::SetDialogMessageObserver([&](HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) run.notifications.push_back(LOWORD(wParam));
  });
  prism::test::SetDialogHook([&](HWND dialog) { return act ? act(dialog, run) : false; });
  CDeviceSettingsDialog dialog(enumerator, &choice);
  run.answer = dialog.ShowModal(owner);
  dialog.TakeChoice(&run.edited);
  prism::test::SetDialogHook(nullptr);
  prism::test::SetDialogMessageObserver(nullptr);
  return run;
}

}  // namespace dialog_test
