// The desktop view of a modal dialog: GTK widgets placed on a GtkFixed from the
// controls' rectangles. The control model stays the truth; the widgets mirror it.

// Keys reach the model as window messages (the top-level swallows them), mouse
// actions on the widgets become the model's user actions, and model changes are
// copied to the widgets on Flush.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "win32/dialog_system.h"
#include "win32/gtk_backend.h"

namespace prism::win32 {
namespace {

// A compact look close to the system's dialogs: the dialog font, small paddings,
// so a list of 12 dialog units fits the rows of the template.
constexpr char kCss[] =
    ".prism-dialog, .prism-dialog * { font-family: \"Liberation Sans\"; font-size: 8pt; }\n"
    ".prism-dialog button { min-height: 0; min-width: 0; padding: 1px 6px; }\n"
    ".prism-dialog combobox button { padding: 0px 4px; }\n"
    // A drop-down list opens below the control and scrolls, rather than as a
    // menu over it.
    ".prism-dialog combobox { -GtkComboBox-appears-as-list: true; }\n"
    ".prism-dialog combobox arrow { min-height: 10px; min-width: 10px; }\n"
    ".prism-dialog radiobutton { padding: 0; min-height: 0; }\n"
    ".prism-dialog frame > border { border-radius: 0; }\n"
    // A group box's title sits a little in from the frame's corner.
    ".prism-dialog frame > label { margin-left: 6px; padding: 0 2px; }\n"
    // The default push button carries a dark outline.
    ".prism-dialog button.prism-default { border-color: #202020; box-shadow: inset 0 0 0 1px #202020; }\n"
    // The open list of a drop-down list, in the dialog's font.
    ".prism-dialog-list, .prism-dialog-list * { font-family: \"Liberation Sans\"; font-size: 8pt; }\n"
    // Its items one line of text tall, touching, as the system's lists draw them.
    ".prism-dialog-list treeview { -GtkTreeView-vertical-separator: 0; }\n";

void InstallCss() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// "&Back Buffer" -> "_Back Buffer"; "&&" -> "&"; "_" -> "__".
std::string GtkMnemonicText(const std::string& text, bool keepMnemonic) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (keepMnemonic) {
        out += '_';
      }
      continue;
    }
    if (c == '_' && keepMnemonic) out += '_';
    out += c;
  }
  return gtk::Utf8(out);
}

class GtkDialogView final : public DialogView {
 public:
  explicit GtkDialogView(HWND dialog) : m_dialog(dialog) {}

  ~GtkDialogView() override {
    for (auto& [hwnd, widget] : m_widgets) g_signal_handlers_disconnect_by_data(widget, this);
    for (GtkWidget* anchor : m_anchors) {
      gtk_widget_destroy(anchor);
      g_object_unref(anchor);
    }
    if (m_window) {
      g_signal_handlers_disconnect_by_data(m_window, this);
      gtk_window_set_modal(GTK_WINDOW(m_window), FALSE);
      gtk_widget_hide(m_window);
      // Gone from the screen now, not when the loop next runs: the caller may be
      // busy for a while (a new device) before it does.
      gdk_display_flush(gtk_widget_get_display(m_window));
    }
    if (GtkWindow* owner = OwnerWindow()) gtk_window_present(owner);
  }

  void Build() override {
    Window* w = WindowFromHandle(m_dialog);
    gtk::NativeWindow* n = w ? gtk::Native(*w) : nullptr;
    if (!n) return;
    InstallCss();
    m_window = n->window;
    GtkWindow* win = GTK_WINDOW(m_window);
    gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "prism-dialog");
    gtk_widget_set_no_show_all(n->client, TRUE);
    gtk_widget_hide(n->client);
    m_fixed = gtk_fixed_new();
    int clientWidth = w->clientRect.right - w->clientRect.left, clientHeight = w->clientRect.bottom - w->clientRect.top;
    gtk_widget_set_size_request(m_fixed, clientWidth, clientHeight);
    gtk_box_pack_start(GTK_BOX(n->box), m_fixed, TRUE, TRUE, 0);
    gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(win, TRUE);
    gtk_window_set_resizable(win, FALSE);
    if (GtkWindow* owner = OwnerWindow()) gtk_window_set_transient_for(win, owner);
    gtk_window_set_modal(win, TRUE);
    gtk_window_set_mnemonics_visible(win, TRUE);
    g_signal_connect(m_window, "set-focus", G_CALLBACK(OnSetFocus), this);
    // The system's dialogs always underline their mnemonics; GTK hides them on focus changes.
    g_signal_connect(m_window, "notify::mnemonics-visible", G_CALLBACK(OnMnemonicsVisible), this);

    GSList* radioGroup = nullptr;
    for (HWND control : ChildrenOf(m_dialog)) {
      Window* c = WindowFromHandle(control);
      GtkWidget* widget = MakeWidget(control, *c, &radioGroup);
      if (!widget) continue;
      m_widgets[control] = widget;
      int x = c->windowRect.left - w->clientRect.left, y = c->windowRect.top - w->clientRect.top;
      int width = c->windowRect.right - c->windowRect.left;
      int height = c->windowRect.bottom - c->windowRect.top;
      // A drop-down list's template height includes its open list; closed it is one row.
      gtk_widget_set_size_request(widget, width, KindOf(control) == ControlKind::ComboBox ? -1 : height);
      gtk_fixed_put(GTK_FIXED(m_fixed), widget, x, y);
      m_dirty.insert(control);
    }
    if (m_defaultButton) gtk_widget_grab_default(m_defaultButton);
    m_focusDirty = true;
    m_focus = GetFocus();
    Flush();
    gtk_widget_show_all(m_fixed);
    // A modal frame: caption, system menu and close box; no sizing, no minimise or maximise.
    gtk_widget_realize(m_window);
    if (GdkWindow* gdk = gtk_widget_get_window(m_window)) {
      gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
      gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    }
  }

  void MarkDirty(HWND control) override { m_dirty.insert(control); }

  void FocusChanged(HWND control) override {
    m_focus = control;
    m_focusDirty = true;
  }

  void Flush() override {
    if (!m_fixed) return;
    ++m_syncing;
    std::set<HWND> dirty;
    dirty.swap(m_dirty);
    for (HWND control : dirty) Sync(control);
    if (m_focusDirty) {
      m_focusDirty = false;
      auto it = m_widgets.find(m_focus);
      if (it != m_widgets.end() && gtk_widget_get_sensitive(it->second)) gtk_widget_grab_focus(it->second);
    }
    --m_syncing;
  }

  // The native events may end the dialog and this view: nothing of it is used after.
  void AwaitInput() override { ActiveBackend().ProcessEvents(true); }

  void OpenDropDown(HWND combo) override {
    Flush();
    auto it = m_widgets.find(combo);
    if (it != m_widgets.end()) gtk_combo_box_popup(GTK_COMBO_BOX(it->second));
  }

 private:
  GtkWindow* OwnerWindow() const {
    Window* w = WindowFromHandle(m_dialog);
    return w && w->owner ? gtk::GtkWindowOf(w->owner) : nullptr;
  }

  GtkWidget* MakeWidget(HWND control, const Window& c, GSList** radioGroup) {
    ControlKind kind = KindOf(control);
    if (kind == ControlKind::Static) {
      GtkWidget* label = gtk_label_new(nullptr);
      gtk_label_set_text_with_mnemonic(GTK_LABEL(label), GtkMnemonicText(c.title, true).c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
      return label;
    }
    if (kind == ControlKind::ComboBox) {
      GtkWidget* combo = gtk_combo_box_text_new();
      // A long item (an adapter's description) is cut at the list's width, never widens it; no padding
      // above and below the text, so the open list's items touch as the system's do.
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
      for (GList* cell = cells; cell; cell = cell->next) g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "ypad", 0, nullptr);
      g_list_free(cells);
      g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), this);
      g_signal_connect(combo, "notify::popup-shown", G_CALLBACK(OnPopupShown), this);
      return combo;
    }
    if (kind != ControlKind::Button) return nullptr;
    DWORD type = ButtonType(control);
    if (type == BS_GROUPBOX) {
      GtkWidget* frame = gtk_frame_new(GtkMnemonicText(c.title, false).c_str());
      gtk_frame_set_label_align(GTK_FRAME(frame), 0.0f, 0.5f);
      return frame;
    }
    if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
      if ((c.style & WS_GROUP) || !*radioGroup) {
        // A hidden first member stands for "none checked", which GTK's groups cannot show otherwise.
        GtkWidget* none = gtk_radio_button_new(nullptr);
        g_object_ref_sink(none);
        m_anchors.push_back(none);
        *radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(none));
      }
      GtkWidget* radio = gtk_radio_button_new_with_mnemonic(*radioGroup, GtkMnemonicText(c.title, true).c_str());
      *radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
      m_radioAnchor[control] = m_anchors.back();
      g_signal_connect(radio, "toggled", G_CALLBACK(OnRadioToggled), this);
      return radio;
    }
    GtkWidget* button = gtk_button_new_with_mnemonic(GtkMnemonicText(c.title, true).c_str());
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), this);
    if (type == BS_DEFPUSHBUTTON) {
      gtk_widget_set_can_default(button, TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(button), "prism-default");
      m_defaultButton = button;
    }
    return button;
  }

  void Sync(HWND control) {
    auto it = m_widgets.find(control);
    Window* c = WindowFromHandle(control);
    if (it == m_widgets.end() || !c) return;
    GtkWidget* widget = it->second;
    gtk_widget_set_sensitive(widget, IsWindowEnabled(control));
    ControlState* s = ControlOf(control);
    if (!s) return;
    if (s->kind == ControlKind::ComboBox) {
      std::vector<std::string>& shown = m_shownItems[control];
      bool same = shown.size() == s->items.size();
      for (size_t i = 0; same && i < shown.size(); ++i) same = shown[i] == s->items[i].text;
      GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
      if (!same) {
        gtk_combo_box_text_remove_all(combo);
        shown.clear();
        for (const ComboItem& item : s->items) {
          gtk_combo_box_text_append_text(combo, gtk::Utf8(item.text).c_str());
          shown.push_back(item.text);
        }
      }
      if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != s->selection)
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), s->selection);
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
      if (s->check == BST_CHECKED)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
      else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_radioAnchor[control]), TRUE);
    } else if (GTK_IS_LABEL(widget)) {
      gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), GtkMnemonicText(c->title, true).c_str());
    }
  }

  HWND ControlOfWidget(GtkWidget* widget) const {
    for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at))
      for (const auto& [hwnd, w] : m_widgets)
        if (w == at) return hwnd;
    return nullptr;
  }

  static void OnComboChanged(GtkComboBox* combo, gpointer data) {
    auto* self = static_cast<GtkDialogView*>(data);
    if (self->m_syncing) return;
    HWND control = self->ControlOfWidget(GTK_WIDGET(combo));
    int index = gtk_combo_box_get_active(combo);
    if (control && index >= 0) UserSelectItem(control, index);
  }

  // The open list takes the keyboard: releases would not reach the dialog, so
  // no key may stay down meanwhile.
  static void OnPopupShown(GObject* combo, GParamSpec*, gpointer) {
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    if (!shown) return;
    ReleaseAllKeys();
    // The list's own window is not inside the dialog's: give it the dialog's look.
    AtkObject* list = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
    GtkWidget* view = list && GTK_IS_ACCESSIBLE(list) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(list)) : nullptr;
    if (GtkWidget* popup = view ? gtk_widget_get_toplevel(view) : nullptr)
      gtk_style_context_add_class(gtk_widget_get_style_context(popup), "prism-dialog-list");
  }

  static void OnRadioToggled(GtkToggleButton* button, gpointer data) {
    auto* self = static_cast<GtkDialogView*>(data);
    if (self->m_syncing || !gtk_toggle_button_get_active(button)) return;
    if (HWND control = self->ControlOfWidget(GTK_WIDGET(button))) UserClickButton(control);
  }

  static void OnButtonClicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<GtkDialogView*>(data);
    if (self->m_syncing) return;
    if (HWND control = self->ControlOfWidget(GTK_WIDGET(button))) UserClickButton(control);
  }

  static void OnMnemonicsVisible(GObject* window, GParamSpec*, gpointer) {
    if (!gtk_window_get_mnemonics_visible(GTK_WINDOW(window))) gtk_window_set_mnemonics_visible(GTK_WINDOW(window), TRUE);
  }

  // A click moved the GTK focus: the model's focus follows.
  static void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data) {
    auto* self = static_cast<GtkDialogView*>(data);
    if (self->m_syncing || !widget) return;
    HWND control = self->ControlOfWidget(widget);
    if (control && GetFocus() != control) SetFocus(control);
  }

  HWND m_dialog;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_fixed = nullptr;
  GtkWidget* m_defaultButton = nullptr;
  std::map<HWND, GtkWidget*> m_widgets;
  std::map<HWND, std::vector<std::string>> m_shownItems;
  std::vector<GtkWidget*> m_anchors;           // the hidden "none checked" member of each radio group
  std::map<HWND, GtkWidget*> m_radioAnchor;
  std::set<HWND> m_dirty;
  HWND m_focus = nullptr;
  bool m_focusDirty = false;
  int m_syncing = 0;
};

}  // namespace

std::unique_ptr<DialogView> CreateGtkDialogView(HWND dialog) { return std::make_unique<GtkDialogView>(dialog); }

}  // namespace prism::win32
