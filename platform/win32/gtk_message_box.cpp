// Message boxes on the desktop: a GTK message dialog driven by the layer's own
// modal loop, which keeps dispatching window messages as the real one does.
#include "win32/gtk_backend.h"

namespace prism::win32::gtk {
namespace {

struct BoxState {
  bool done = false;
  int response = GTK_RESPONSE_NONE;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* state = static_cast<BoxState*>(data);
  state->done = true;
  state->response = response;
}

int ButtonId(int response, UINT type) {
  switch (response) {
    case GTK_RESPONSE_OK: return IDOK;
    case GTK_RESPONSE_YES: return IDYES;
    case GTK_RESPONSE_NO: return IDNO;
    case GTK_RESPONSE_CANCEL: return IDCANCEL;
    case 3: return IDABORT;
    case 4: return IDRETRY;
    case 5: return IDIGNORE;
  }
  // Closed without a button: Cancel where there is one, else OK.
  UINT buttons = type & MB_TYPEMASK;
  if (buttons == MB_OK) return IDOK;
  if (buttons == MB_YESNO) return IDNO;
  if (buttons == MB_ABORTRETRYIGNORE) return IDABORT;
  return IDCANCEL;
}

}  // namespace

int RunMessageBox(GtkWindow* owner, const std::string& text, const std::string& caption, UINT type) {
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONASTERISK: kind = GTK_MESSAGE_INFO; break;
  }
  GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", Utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Utf8(caption).c_str());
  GtkDialog* d = GTK_DIALOG(dialog);
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      gtk_dialog_add_buttons(d, "OK", GTK_RESPONSE_OK, "Cancel", GTK_RESPONSE_CANCEL, nullptr);
      break;
    case MB_ABORTRETRYIGNORE:
      gtk_dialog_add_buttons(d, "_Abort", 3, "_Retry", 4, "_Ignore", 5, nullptr);
      break;
    case MB_YESNOCANCEL:
      gtk_dialog_add_buttons(d, "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO, "Cancel", GTK_RESPONSE_CANCEL,
                             nullptr);
      break;
    case MB_YESNO:
      gtk_dialog_add_buttons(d, "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO, nullptr);
      break;
    case MB_RETRYCANCEL:
      gtk_dialog_add_buttons(d, "_Retry", 4, "Cancel", GTK_RESPONSE_CANCEL, nullptr);
      break;
    default:
      gtk_dialog_add_buttons(d, "OK", GTK_RESPONSE_OK, nullptr);
      break;
  }
  // Enter answers with the first button, as the real box's default button does.
  static const int kFirstResponse[] = {GTK_RESPONSE_OK, GTK_RESPONSE_OK, 3, GTK_RESPONSE_YES, GTK_RESPONSE_YES, 4};
  UINT buttons = type & MB_TYPEMASK;
  gtk_dialog_set_default_response(d, buttons <= MB_RETRYCANCEL ? kFirstResponse[buttons] : GTK_RESPONSE_OK);
  BoxState state;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &state);
  gtk_widget_show_all(dialog);
  ReleaseAllKeys();  // the box takes the keyboard; releases would not reach the window
  bool quit = false;
  while (!state.done && !quit) {
    ActiveBackend().ProcessEvents(true);
    // WM_QUIT ends the box and stays queued for the outer loop.
    quit = !DispatchPendingMessages();
  }
  gtk_widget_destroy(dialog);
  return quit && !state.done ? IDCANCEL : ButtonId(state.response, type);
}

}  // namespace prism::win32::gtk
