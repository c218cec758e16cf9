// The menu bar of a desktop window, built from the window's menu: mnemonics from
// '&', the "\t" shortcut label right-aligned; opening and closing it reports the
// menu loop, and a chosen item posts its command after the loop. From the
// keyboard (Alt alone, F10) the bar enters menu mode with its first item
// marked and no drop-down open.
#include <cctype>
#include <string>

#include "win32/gtk_backend.h"

namespace prism::win32::gtk {
namespace {

// "E&xit" -> "E_xit": '&' marks the mnemonic, "&&" is a literal '&', '_' is doubled.
std::string Mnemonic(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// The mnemonic letter of an item text, lower case, or 0.
char MnemonicLetter(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

gboolean ExitMenuLoop(gpointer data) {
  HWND hwnd = static_cast<HWND>(data);
  Window* w = WindowFromHandle(hwnd);
  NativeWindow* n = w ? Native(*w) : nullptr;
  if (!n) return G_SOURCE_REMOVE;
  n->menuExitIdle = 0;
  UINT command = n->chosenCommand;
  n->chosenCommand = 0;
  MenuLoopExited(hwnd, command);
  // The loop ended inside a wait for messages: wake it, so a resumed
  // application goes on producing frames.
  if (WindowFromHandle(hwnd)) PostMessageA(hwnd, WM_NULL, 0, 0);
  return G_SOURCE_REMOVE;
}

void OnMenuShown(GtkWidget*, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  // The open menu takes the keyboard: releases would not reach the window, so
  // no key may stay down meanwhile.
  ReleaseAllKeys();
  MenuLoopEntered(n->hwnd);
}

// The shell deactivates before the chosen item activates: leave the loop once both are done.
void OnMenuDeactivated(GtkMenuShell*, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  if (!n->menuExitIdle) n->menuExitIdle = g_idle_add(ExitMenuLoop, n->hwnd);
}

// Closes a drop-down of the bar and leaves its item marked: the bar stays in
// menu mode and takes the keys.
void CloseDropDown(GtkWidget* menu, GtkWidget* item) {
  gtk_menu_popdown(GTK_MENU(menu));
  gtk_widget_set_state_flags(item, GTK_STATE_FLAG_PRELIGHT, FALSE);
}

// Alt and F10 leave menu mode, whatever is open; their release is not
// reported. True when the key did so.
bool LeaveMenuModeOnKey(NativeWindow& n, GtkWidget* bar, const GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Meta_L: case GDK_KEY_Meta_R: case GDK_KEY_F10:
      n.swallowRelease = event->keyval;
      gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
      return true;
  }
  return false;
}

// Esc in a drop-down of the bar closes that menu only: the bar stays in menu
// mode with its item marked, and a second Esc (taken by the bar) leaves it.
gboolean OnMenuKey(GtkWidget* menu, GdkEventKey* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(menu));
  GtkWidget* bar = item ? gtk_widget_get_parent(item) : nullptr;
  // Only a bar that holds the menu mode itself stays in it.
  if (!bar || !GTK_IS_MENU_BAR(bar) || !gtk_widget_has_grab(bar)) return FALSE;
  if (LeaveMenuModeOnKey(*n, bar, event)) return TRUE;
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  CloseDropDown(menu, item);
  return TRUE;
}

// Keys of the bar in menu mode with no drop-down open, before its own bindings
// (Left, Right, Down, Enter, Esc and the mnemonics).
gboolean OnBarKey(GtkWidget* bar, GdkEventKey* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  if (LeaveMenuModeOnKey(*n, bar, event)) return TRUE;
  if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up) {
    // Up opens the marked item's drop-down, as Down does.
    g_signal_emit_by_name(bar, "move-current", GTK_MENU_DIR_CHILD);
    return TRUE;
  }
  return FALSE;
}

void OnItemActivated(GtkMenuItem* item, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  n->chosenCommand = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "prism-command"));
}

GtkWidget* MakeItem(const MenuItem& item) {
  size_t tab = item.text.find('\t');
  std::string label = Utf8(Mnemonic(item.text.substr(0, tab)));
  GtkWidget* widget = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
  GtkWidget* text = gtk_label_new_with_mnemonic(label.c_str());
  gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  if (tab != std::string::npos) {
    GtkWidget* shortcut = gtk_label_new(Utf8(item.text.substr(tab + 1)).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), "accelerator");
    gtk_box_pack_end(GTK_BOX(box), shortcut, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(widget), box);
  gtk_label_set_mnemonic_widget(GTK_LABEL(text), widget);
  gtk_widget_set_sensitive(widget, !(item.flags & (MF_GRAYED | MF_DISABLED)));
  return widget;
}

GtkWidget* BuildMenu(NativeWindow& n, HMENU handle, bool bar) {
  Menu* menu = MenuFromHandle(handle);
  GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
  if (!menu) return shell;
  for (const MenuItem& item : menu->items) {
    GtkWidget* widget;
    if (item.flags & MF_SEPARATOR) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = MakeItem(item);
      if (item.submenu) {
        GtkWidget* sub = BuildMenu(n, item.submenu, false);
        g_signal_connect(sub, "show", G_CALLBACK(OnMenuShown), &n);
        g_signal_connect(sub, "deactivate", G_CALLBACK(OnMenuDeactivated), &n);
        if (bar) {
          g_signal_connect(sub, "key-press-event", G_CALLBACK(OnMenuKey), &n);
          g_object_set_data(G_OBJECT(widget), "prism-mnemonic", GINT_TO_POINTER(MnemonicLetter(item.text)));
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
      } else {
        g_object_set_data(G_OBJECT(widget), "prism-command", GUINT_TO_POINTER(item.id));
        g_signal_connect(widget, "activate", G_CALLBACK(OnItemActivated), &n);
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
  }
  if (bar) {
    g_signal_connect(shell, "deactivate", G_CALLBACK(OnMenuDeactivated), &n);
    g_signal_connect(shell, "key-press-event", G_CALLBACK(OnBarKey), &n);
  }
  return shell;
}

}  // namespace

void RebuildMenuBar(NativeWindow& n, HMENU menu) {
  if (n.menuBar && n.builtMenu == menu && menu) return;
  if (n.menuBar) {
    gtk_widget_destroy(n.menuBar);
    n.menuBar = nullptr;
  }
  n.builtMenu = menu;
  if (!menu) return;
  n.menuBar = BuildMenu(n, menu, true);
  gtk_box_pack_start(GTK_BOX(n.box), n.menuBar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(n.box), n.menuBar, 0);
  gtk_widget_show_all(n.menuBar);
}

bool MenuBarKey(NativeWindow& n, GdkEventKey* event) {
  if (!n.menuBar || !gtk_widget_has_grab(n.menuBar)) return false;
  if (event->type == GDK_KEY_RELEASE && event->keyval == n.swallowRelease) n.swallowRelease = 0;
  return true;  // every key is the menu mode's, never the window's
}

void OpenMenuBarForKeyboard(NativeWindow& n, char mnemonic) {
  // Already in menu mode (the keys are the bar's): nothing more to open.
  if (!n.menuBar || !gtk_widget_get_window(n.window) || gtk_widget_has_grab(n.menuBar)) return;
  GList* items = gtk_container_get_children(GTK_CONTAINER(n.menuBar));
  GtkWidget* target = nullptr;
  for (GList* l = items; l && !target; l = l->next) {
    char letter = static_cast<char>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->data), "prism-mnemonic")));
    if (!mnemonic || (letter && letter == std::tolower(static_cast<unsigned char>(mnemonic)))) target = GTK_WIDGET(l->data);
  }
  g_list_free(items);
  GdkDisplay* display = gtk_widget_get_display(n.menuBar);
  if (!target) {
    gdk_display_beep(display);  // no item has that mnemonic
    return;
  }
  // GTK's own menu-bar key makes the bar take the menu mode and the grab, as a
  // click on it does. It is handed to the window as a key event of its own, so
  // the drop-down it opens has its trigger event.
  gchar* accel = nullptr;
  g_object_get(gtk_widget_get_settings(n.window), "gtk-menu-bar-accel", &accel, nullptr);
  guint keyval = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  if (accel && *accel) gtk_accelerator_parse(accel, &keyval, &mods);
  g_free(accel);
  if (!keyval) return;  // the menu-bar key is switched off in the GTK settings
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(n.window)));
  key->key.send_event = TRUE;
  key->key.time = GDK_CURRENT_TIME;
  key->key.keyval = keyval;
  key->key.state = mods;
  // A display without a seat (a headless compositor) has no keyboard to name.
  GdkSeat* seat = gdk_display_get_default_seat(display);
  gdk_event_set_device(key, seat ? gdk_seat_get_keyboard(seat) : nullptr);
  n.menuBarKeyForGtk = true;
  gtk_main_do_event(key);
  n.menuBarKeyForGtk = false;
  gdk_event_free(key);
  GtkWidget* shown = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(n.menuBar));
  GtkWidget* sub = shown ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(shown)) : nullptr;
  if (!gtk_widget_has_grab(n.menuBar) || !sub) return;
  if (!mnemonic || shown != target) CloseDropDown(sub, shown);
  if (mnemonic && shown != target) gtk_widget_mnemonic_activate(target, FALSE);
  if (mnemonic && shown == target) gtk_menu_shell_select_first(GTK_MENU_SHELL(sub), TRUE);
}

}  // namespace prism::win32::gtk
