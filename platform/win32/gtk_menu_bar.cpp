// The menu bar of a desktop window, built from the window's menu: mnemonics from
// '&', the "\t" shortcut label right-aligned; opening and closing it reports the
// menu loop, and a chosen item posts its command after the loop.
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

gboolean ExitMenuLoop(gpointer data) {
  HWND hwnd = static_cast<HWND>(data);
  Window* w = WindowFromHandle(hwnd);
  NativeWindow* n = w ? Native(*w) : nullptr;
  if (!n) return G_SOURCE_REMOVE;
  n->menuExitIdle = 0;
  UINT command = n->chosenCommand;
  n->chosenCommand = 0;
  MenuLoopExited(hwnd, command);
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

// Esc in a menu of the bar closes that menu only: the bar stays in menu mode
// with its item marked, and a second Esc (taken by the bar) leaves it.
gboolean OnMenuKey(GtkWidget* menu, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(menu));
  GtkWidget* bar = item ? gtk_widget_get_parent(item) : nullptr;
  // Only a bar that holds the menu mode itself (opened from the bar) stays in it.
  if (!bar || !GTK_IS_MENU_BAR(bar) || !gtk_widget_has_grab(bar)) return FALSE;
  gtk_menu_popdown(GTK_MENU(menu));
  gtk_widget_set_state_flags(item, GTK_STATE_FLAG_PRELIGHT, FALSE);
  return TRUE;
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
        if (bar) g_signal_connect(sub, "key-press-event", G_CALLBACK(OnMenuKey), nullptr);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
      } else {
        g_object_set_data(G_OBJECT(widget), "prism-command", GUINT_TO_POINTER(item.id));
        g_signal_connect(widget, "activate", G_CALLBACK(OnItemActivated), &n);
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
  }
  if (bar) g_signal_connect(shell, "deactivate", G_CALLBACK(OnMenuDeactivated), &n);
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

void OpenMenuBarForKeyboard(NativeWindow& n) {
  if (!n.menuBar) return;
  GList* items = gtk_container_get_children(GTK_CONTAINER(n.menuBar));
  GtkWidget* first = items ? GTK_WIDGET(items->data) : nullptr;
  g_list_free(items);
  GtkWidget* sub = first ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(first)) : nullptr;
  if (!sub) return;
  // The menu opens from a key press of the message loop, not from a GTK
  // signal: give GTK a key event on the menu bar as the trigger it asks for.
  GdkEvent* trigger = gdk_event_new(GDK_KEY_PRESS);
  trigger->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(first)));
  trigger->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(trigger, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(first))));
  gtk_menu_popup_at_widget(GTK_MENU(sub), first, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  gtk_menu_shell_select_first(GTK_MENU_SHELL(sub), TRUE);
}

}  // namespace prism::win32::gtk
