// The headless view of a modal dialog: nothing to show; while the dialog waits,
// the test's script acts on it, and a dialog nobody answers is closed.
#include "win32/dialog_system.h"

namespace prism::win32 {
namespace {

class ScriptedDialogView final : public DialogView {
 public:
  explicit ScriptedDialogView(HWND dialog) : m_dialog(dialog) {}

  void Build() override {}
  void MarkDirty(HWND) override {}
  void FocusChanged(HWND) override {}
  void Flush() override {}
  void OpenDropDown(HWND) override {}

  void AwaitInput() override {
    HWND dialog = m_dialog;
    if (RunDialogHook(dialog) > 0) return;
    // The script may have ended the dialog, or destroyed it and this view with it.
    DialogState* d = DialogOf(dialog);
    if (!d || d->ended) return;
    // Nobody answers: closed as by the close box, so an unattended run changes nothing.
    if (m_unanswered++ == 0) {
      SendMessageA(dialog, WM_CLOSE, 0, 0);
    } else {
      d->ended = true;
      d->result = IDCANCEL;
    }
  }

 private:
  HWND m_dialog;
  int m_unanswered = 0;  // closings sent without the dialog ending
};

}  // namespace

std::unique_ptr<DialogView> CreateScriptedDialogView(HWND dialog) {
  return std::make_unique<ScriptedDialogView>(dialog);
}

}  // namespace prism::win32
