// Internal model of dialogs and controls shared by the dialog_* sources: control
// classes and state, modal dialog state, keyboard navigation, dialog units, the view.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace prism::res {
struct DialogTemplate;
}

namespace prism::win32 {

// Controls (dialog_controls.cpp).
enum class ControlKind { Button, Static, ComboBox, Other };
struct ComboItem {
  std::string text;
  LONG_PTR data = 0;
};
struct ControlState {
  ControlKind kind = ControlKind::Other;
  std::vector<ComboItem> items;  // combo boxes, in the order added
  int selection = CB_ERR;
  int check = BST_UNCHECKED;     // radio buttons
};
void RegisterControlClasses();
ControlState* ControlOf(HWND control);  // null for windows that are not controls
ControlKind KindOf(HWND control);
DWORD ButtonType(HWND button);           // BS_* type bits, 0 for other windows
bool IsPushButton(HWND control);
bool IsAutoRadio(HWND control);
// What a user does, with the notifications it sends: false when the control
// is missing, disabled or (for a combo) the index is out of range.
bool UserSelectItem(HWND combo, int index);
bool UserClickButton(HWND button);

// The view a backend shows a dialog through (headless: none).
class DialogView {
 public:
  virtual ~DialogView() = default;
  // The controls exist and WM_INITDIALOG has run; the dialog is about to show.
  virtual void Build() = 0;
  // A control's items, selection, check, enabled state or text changed.
  virtual void MarkDirty(HWND control) = 0;
  virtual void FocusChanged(HWND control) = 0;
  // Brings the widgets up to date (called before the modal loop waits).
  virtual void Flush() = 0;
  virtual void OpenDropDown(HWND combo) = 0;
};
std::unique_ptr<DialogView> CreateGtkDialogView(HWND dialog);

// Modal dialogs (dialog_box.cpp).
struct DialogState {
  HWND hwnd = nullptr;
  DLGPROC proc = nullptr;
  const res::DialogTemplate* tmpl = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  HWND focus = nullptr;  // the control to give the focus back to on activation
  SIZE baseUnits{};      // pixels per 4 horizontal and 8 vertical dialog units
  bool started = false;  // WM_INITDIALOG sent: the procedure sees the messages from here on
  std::unique_ptr<DialogView> view;
};
DialogState* DialogOf(HWND dialog);             // null for windows that are not dialogs
DialogState* DialogOfControl(HWND control);     // the dialog a control lives in
void ControlChanged(HWND control);              // tells the dialog's view
HWND InnermostDialog();                         // the modal dialog open now, or null

// Keyboard navigation (dialog_keys.cpp): Tab, arrows, Enter, Esc and mnemonics.
// True when the message was taken.
bool HandleDialogKey(HWND dialog, const MSG& msg);
HWND FirstTabStop(HWND dialog);
HWND NextTabStop(HWND dialog, HWND from, bool backwards);
// The default push button's id (IDOK when there is none).
int DefaultButtonId(HWND dialog);
// The mnemonic character of a control text ("&Windowed" gives 'w'), 0 for none.
char MnemonicOf(const std::string& text);

// Dialog units (dialog_units.cpp): base units of a font, in pixels.
SIZE DialogBaseUnits(const char* fontName, int pointSize);
RECT DialogUnitsToPixels(SIZE baseUnits, int x, int y, int cx, int cy);

// What drives a headless dialog from outside (dialog_hooks.cpp). The settle
// handler runs on a settled headless dialog; RunDialogHook gives -1 without one,
// else 1 when it acted (call again after the next settle) or 0 when it is done.
void SetDialogSettleHandler(std::function<bool(HWND dialog)> handler);
void SetDialogMessageObserver(std::function<void(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)> observer);
int RunDialogHook(HWND dialog);
void ObserveDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace prism::win32
