// Modal dialogs: DialogBoxParamA builds a dialog from its template and runs its own
// loop (dispatching the owner's messages too) until EndDialog; the default dialog handling.
#include <windows.h>

#include <algorithm>
#include <map>

#include "prism/dialog_template.h"
#include "prism/resources.h"
#include "win32/backend.h"
#include "win32/dialog_system.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Runs a modal dialog from its template to its result. DialogBoxParamA owns a DialogState, creates
// the frame and controls, sends WM_INITDIALOG and pumps messages, normally until EndDialog sets
// the ended flag. Once the dialog has started, DialogWndProc offers messages to the dialog
// procedure first and leaves what it declines to DefDlgProcA. The map behind Dialogs ties a window
// to its state without owning it, so the entry must be gone before DialogBoxParamA returns and
// frees that state.
constexpr char kDialogClass[] = "#32770";

std::map<HWND, DialogState*>& Dialogs() {
  static std::map<HWND, DialogState*> dialogs;
  return dialogs;
}
// Kept in opening order, so when one dialog opens another the last entry is the innermost.
std::vector<HWND>& OpenDialogs() {
  static std::vector<HWND> open;
  return open;
}

void RestoreFocus(DialogState& d) {
  HWND target = d.focus;
  // The controls record d.focus when they gain the focus. That control may since have been
  // destroyed, disabled or hidden, in which case the first tab stop takes over.
  if (!target || !IsDescendant(d.hwnd, target) || !IsWindowEnabled(target) || !IsWindowVisible(target))
    target = FirstTabStop(d.hwnd);
  if (target) SetFocus(target);
}

// Sends the command a click on Cancel would send. A disabled Cancel button blocks it; a dialog
// without such a button still gets the command, with a null lParam.
void SendCancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

// Results a dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
  return msg == WM_INITDIALOG || (msg >= 0x0132 && msg <= 0x0138) /* WM_CTLCOLOR* */ || msg == 0x0037 /* WM_QUERYDRAGICON */;
}

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state pointer travels in the creation parameters and is registered this early so that
  // DialogOf can find it for the messages that follow.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (cs && cs->lpCreateParams) {
      auto* d = static_cast<DialogState*>(cs->lpCreateParams);
      d->hwnd = hwnd;
      Dialogs()[hwnd] = d;
    }
  }
  DialogState* d = DialogOf(hwnd);
  // Messages that arrive while the windows are still being built skip the dialog procedure:
  // started is set just before WM_INITDIALOG, which is therefore the first one it sees.
  if (d && d->started && d->proc) {
    ObserveDialogMessage(hwnd, msg, wParam, lParam);
    DLGPROC proc = d->proc;
    INT_PTR handled = proc(hwnd, msg, wParam, lParam);
    // A nonzero return only says "handled"; the message's real result is then read from the
    // DWLP_MSGRESULT slot, except for the messages whose return value is itself the result.
    if (handled) return ReturnsDirectly(msg) ? handled : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    d = DialogOf(hwnd);
  }
  return DefDlgProcA(hwnd, msg, wParam, lParam);
}

void RegisterDialogClass() {
  if (FindClass(kDialogClass)) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DialogWndProc;
  wc.lpszClassName = kDialogClass;
  RegisterClassA(&wc);
}

POINT DialogOrigin(const res::DialogTemplate& t, HWND owner, SIZE base, int width, int height) {
  // Centres on the owner's monitor, not on the owner. On a 1920 by 1080 monitor at 0,0 a dialog of
  // 400 by 300 lands at 760,390.
  if (t.style & DS_CENTER) {
    Window* o = WindowFromHandle(owner);
    bridge::MonitorInfo m{};
    if (!ActiveBackend().GetMonitor(o ? ActiveBackend().MonitorOfWindow(*o) : 0, &m)) ActiveBackend().GetMonitor(0, &m);
    return POINT{m.x + (m.width - width) / 2, m.y + (m.height - height) / 2};
  }
  POINT origin{0, 0};
  if (owner) ClientToScreen(owner, &origin);
  // The template position is in dialog units, counted from the owner's client area, or from the
  // screen origin without an owner.
  RECT at = DialogUnitsToPixels(base, t.x, t.y, 0, 0);
  return POINT{origin.x + at.left, origin.y + at.top};
}

HWND CreateDialogWindows(const res::DialogTemplate& t, HINSTANCE instance, HWND owner, DialogState* d) {
  d->baseUnits = DialogBaseUnits((t.style & DS_SETFONT) ? t.fontName : nullptr, (t.style & DS_SETFONT) ? t.pointSize : 8);
  // The dialog is created hidden and shown after WM_INITDIALOG, so the procedure can fill the
  // controls before the user sees them.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  // The template gives the size of the client area; the frame is added around it to get the window
  // size.
  RECT frame = DialogUnitsToPixels(d->baseUnits, 0, 0, t.cx, t.cy);
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT at = DialogOrigin(t, owner, d->baseUnits, width, height);
  HWND dialog = CreateWindowExA(exStyle, kDialogClass, t.caption, style, at.x, at.y, width, height, owner, nullptr,
                                instance, d);
  if (!dialog) return nullptr;
  for (size_t i = 0; i < t.count; ++i) {
    const res::DialogItemTemplate& item = t.items[i];
    RECT r = DialogUnitsToPixels(d->baseUnits, item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowExA(0, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
    if (!control) {
      // Destroying the half-built dialog also drops its map entry through WM_NCDESTROY, before the
      // caller frees the state.
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  return dialog;
}

// The dialog's own loop. A WM_QUIT ends it and stays queued for the outer loop.
void RunModalLoop(DialogState& d) {
  HWND dialog = d.hwnd;
  while (DialogOf(dialog) && !d.ended) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_QUIT) {
        d.result = IDCANCEL;
        break;
      }
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      // Dialog keys are tried first; a key taken there must not be translated or dispatched as
      // well.
      if (!HandleDialogKey(dialog, msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      continue;
    }
    // Without a view there is nothing to wait on, so the loop ends instead of spinning; the result
    // is then IDCANCEL.
    if (!d.view) break;
    d.view->Flush();
    d.view->AwaitInput();
  }
}

}  // namespace

DialogState* DialogOf(HWND dialog) {
  auto it = Dialogs().find(dialog);
  return it == Dialogs().end() || !WindowFromHandle(dialog) ? nullptr : it->second;
}

DialogState* DialogOfControl(HWND control) {
  Window* w = WindowFromHandle(control);
  return w && w->parent ? DialogOf(w->parent) : nullptr;
}

void ControlChanged(HWND control) {
  DialogState* d = DialogOfControl(control);
  if (d && d->view) d->view->MarkDirty(control);
}

HWND InnermostDialog() {
  auto& open = OpenDialogs();
  return open.empty() ? nullptr : open.back();
}

}  // namespace prism::win32

using namespace prism::win32;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  WORD id = 0;
  const prism::res::DialogTemplate* t = nullptr;
  if (prism::res::ResourceIdFromName(lpTemplateName, &id))
    t = prism::res::Find<prism::res::DialogTemplate>(prism::res::Kind::Dialog, id);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  if (hWndParent && !WindowFromHandle(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  HWND owner = hWndParent ? TopLevelOf(hWndParent) : nullptr;
  RegisterControlClasses();
  RegisterDialogClass();

  // The state outlives the window: RunModalLoop and the lines after it still read it when a
  // handler has destroyed the dialog.
  auto d = std::make_unique<DialogState>();
  d->proc = lpDialogFunc;
  d->tmpl = t;
  HWND dialog = CreateDialogWindows(*t, hInstance, owner, d.get());
  if (!dialog) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  SetWindowLongPtrA(dialog, 8 /* DWLP_DLGPROC on the 64-bit layout */, reinterpret_cast<LONG_PTR>(lpDialogFunc));
  d->view = ActiveBackend().CreateDialogView(dialog);
  OpenDialogs().push_back(dialog);

  // Modal: the owner takes no input until the dialog ends.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  // Only an owner that was enabled is disabled here and enabled again later. One that was already
  // disabled, perhaps by another dialog, stays as it was.
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  HWND first = FirstTabStop(dialog);
  d->started = true;
  // A nonzero answer asks for the default focus on the first tab stop; zero means the procedure
  // has placed the focus itself.
  LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), dwInitParam);
  // EndDialog may be called during WM_INITDIALOG. The dialog is then never shown by this function,
  // and its result is still returned.
  if (DialogOf(dialog) && !d->ended) {
    if (setFocus && first && IsWindow(first)) SetFocus(first);
    if (d->view) d->view->Build();
    ShowWindow(dialog, SW_SHOW);
    RunModalLoop(*d);
  }
  // Leaving without EndDialog, through WM_QUIT or a destroyed window, counts as a cancel.
  INT_PTR result = d->ended ? d->result : IDCANCEL;

  // The owner is enabled before the dialog goes, so the activation returns to it.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  auto& open = OpenDialogs();
  open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
  if (DialogOf(dialog)) DestroyWindow(dialog);
  Dialogs().erase(dialog);
  if (owner && IsWindow(owner)) SetActiveTopLevel(owner, true);
  return result;
}

// Records the result and raises the flag, nothing more. The window stays valid for the rest of the
// calling handler; DialogBoxParamA destroys it once the loop has seen the flag.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* d = DialogOf(hDlg);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  d->ended = true;
  d->result = nResult;
  return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  DialogState* d = DialogOf(hDlg);
  if (!d) return DefWindowProcA(hDlg, Msg, wParam, lParam);
  switch (Msg) {
    case WM_CLOSE:
      SendCancel(hDlg);  // the close box is the Cancel button
      return 0;
    case WM_SYSCOMMAND:
      // DefWindowProcA answers with WM_CLOSE, which comes back to this window and ends in
      // SendCancel, so Alt+F4 and the close box share one path.
      if ((wParam & 0xFFF0) == SC_CLOSE) return DefWindowProcA(hDlg, Msg, wParam, lParam);
      return 0;  // no menu, no sizing: the keyboard menu and the rest do nothing
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) RestoreFocus(*d);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(*d);
      return 0;
    case WM_DESTROY:
      d->view.reset();  // the widgets go with the native window
      return 0;
    case WM_NCDESTROY:
      Dialogs().erase(hDlg);
      return 0;
  }
  return DefWindowProcA(hDlg, Msg, wParam, lParam);
}

// Both ends of the id range are included: with 10, 12 and 11, button 11 is checked while 10 and 12
// are cleared. Ids outside the range are left alone.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!WindowFromHandle(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Checking this way posts no notification.
  for (HWND child : ChildrenOf(hDlg)) {
    int id = WindowFromHandle(child)->id;
    if (id >= nIDFirstButton && id <= nIDLastButton)
      SendMessageA(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing control gives 0, the same value as an unchecked button.
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}
