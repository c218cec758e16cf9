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

// Escape and the window manager's close: the box answers as closed without a
// button and stays ours to destroy.
gboolean OnDeleteBox(GtkWidget*, GdkEvent*, gpointer data) {
  auto* state = static_cast<BoxState*>(data);
  state->done = true;
  state->response = GTK_RESPONSE_DELETE_EVENT;
  return TRUE;
}

// The icon of the box's type at the left of its text, as the system's boxes
// show it (GTK's message dialogs show none of their own).
void AddIcon(GtkMessageDialog* dialog, UINT type) {
  const char* name = nullptr;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: name = "dialog-error"; break;
    case MB_ICONQUESTION: name = "dialog-question"; break;
    case MB_ICONEXCLAMATION: name = "dialog-warning"; break;
    case MB_ICONASTERISK: name = "dialog-information"; break;
  }
  GtkWidget* row = name ? gtk_widget_get_parent(gtk_message_dialog_get_message_area(dialog)) : nullptr;
  if (!row || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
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
  g_object_ref_sink(dialog);  // ours until the end, whatever closes it
  gtk_window_set_title(GTK_WINDOW(dialog), Utf8(caption).c_str());
  AddIcon(GTK_MESSAGE_DIALOG(dialog), type);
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
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDeleteBox), &state);
  // A modal frame as the system's boxes have it: caption and close box only.
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_widget_realize(dialog);
  if (GdkWindow* gdk = gtk_widget_get_window(dialog)) {
    gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  }
  // The buttons keep the system's width (75 dialog units of 8-point text, about
  // 88 pixels), centred, rather than filling the row.
  GtkWidget* first = gtk_dialog_get_widget_for_response(d, buttons <= MB_RETRYCANCEL ? kFirstResponse[buttons] : GTK_RESPONSE_OK);
  GtkWidget* row = first ? gtk_widget_get_parent(first) : nullptr;
  if (row && GTK_IS_BUTTON_BOX(row)) {
    gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_CENTER);
    GList* children = gtk_container_get_children(GTK_CONTAINER(row));
    for (GList* c = children; c; c = c->next) gtk_widget_set_size_request(GTK_WIDGET(c->data), 88, -1);
    g_list_free(children);
  }
  gtk_widget_show_all(dialog);
  ReleaseAllKeys();  // the box takes the keyboard; releases would not reach the window
  bool quit = false;
  while (!state.done && !quit) {
    ActiveBackend().ProcessEvents(true);
    // WM_QUIT ends the box and stays queued for the outer loop.
    quit = !DispatchPendingMessages();
  }
  g_signal_handlers_disconnect_by_data(dialog, &state);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return quit && !state.done ? IDCANCEL : ButtonId(state.response, type);
}

}  // namespace prism::win32::gtk
