// Menus: LoadMenuA from the resource registry, menus attached to windows, the
// queries the system uses, and the menu loop messages.
#include <windows.h>

#include <memory>
#include <set>

#include "prism/resources.h"
#include "win32/backend.h"
#include "win32/handle_table.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Turns registered menu templates into Menu objects held in one handle table, and every menu call
// reaches them by looking its handle up there. A window and its top-level menu point at each other
// through w->menu and attachedTo, so SetMenu and DestroyMenu must keep both sides in step.
// Submenus are separate table entries named by their parent's items, which is why searching and
// destroying recurse. MenuLoopEntered and MenuLoopExited bracket a menu session, with a set of
// windows making repeated calls harmless.
HandleTable<Menu, kMenuTag>& Table() {
  static HandleTable<Menu, kMenuTag> table;
  return table;
}
std::set<HWND>& WindowsInMenuLoop() {
  static std::set<HWND> windows;
  return windows;
}

// Builds depth first: each child menu is already in the table when its handle is stored in the
// parent's item.
HMENU BuildMenu(const res::MenuItemTemplate* items, size_t count) {
  auto menu = std::make_unique<Menu>();
  for (size_t i = 0; i < count; ++i) {
    MenuItem item;
    item.text = items[i].text ? items[i].text : "";
    item.flags = items[i].flags;
    item.id = items[i].id;
    if ((items[i].flags & MF_POPUP) && items[i].children)
      item.submenu = BuildMenu(items[i].children, items[i].childCount);
    menu->items.push_back(item);
  }
  return reinterpret_cast<HMENU>(Table().Add(std::move(menu)));
}

const MenuItem* FindItem(HMENU hmenu, UINT idOrPos, UINT flags) {
  Menu* m = MenuFromHandle(hmenu);
  if (!m) return nullptr;
  // A position counts only within this menu, so the search never descends; a position past the end
  // gives null.
  if (flags & MF_BYPOSITION) return idOrPos < m->items.size() ? &m->items[idOrPos] : nullptr;
  for (const MenuItem& item : m->items) {
    // Popups and separators never match by id, but a popup's submenu is still searched, so a
    // command is found at any depth. The first match in item order wins.
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == idOrPos) return &item;
    if (item.submenu)
      if (const MenuItem* found = FindItem(item.submenu, idOrPos, flags)) return found;
  }
  return nullptr;
}

}  // namespace

Menu* MenuFromHandle(HMENU menu) { return Table().Get(reinterpret_cast<uintptr_t>(menu)); }

void DetachMenu(HMENU menu, HWND hwnd) {
  if (Menu* m = MenuFromHandle(menu))
    if (m->attachedTo == hwnd) m->attachedTo = nullptr;
}

void MenuLoopEntered(HWND hwnd) {
  // A failed insert means the window is already in its menu loop, so the messages go out once per
  // session.
  if (!WindowFromHandle(hwnd) || !WindowsInMenuLoop().insert(hwnd).second) return;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  // Looked up again because the WM_ENTERMENULOOP handler may have destroyed the window or changed
  // its menu.
  if (Window* w = WindowFromHandle(hwnd); w && w->menu)
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(w->menu), 0);
}

void MenuLoopExited(HWND hwnd, UINT chosenCommand) {
  // The erase comes first so that a window destroyed during the loop still leaves the set.
  if (!WindowsInMenuLoop().erase(hwnd) || !WindowFromHandle(hwnd)) return;
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  // Posted, not sent, so the command runs from the message loop after WM_EXITMENULOOP has been
  // handled. A zero command means nothing was chosen.
  if (chosenCommand) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(chosenCommand, 0), 0);
}

void RunMenuLoop(HWND hwnd, char mnemonic) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !w->menu || !MenuFromHandle(w->menu)) return;
  ActiveBackend().OpenMenuBar(*w, mnemonic);
}

}  // namespace prism::win32

using namespace prism::win32;

HMENU WINAPI LoadMenuA(HINSTANCE /*hInstance*/, LPCSTR lpMenuName) {
  WORD id;
  const prism::res::MenuTemplate* t = nullptr;
  // Only numeric names resolve; a string name or id 0 leaves t null and ends in the not-found
  // error.
  if (prism::res::ResourceIdFromName(lpMenuName, &id))
    t = prism::res::Find<prism::res::MenuTemplate>(prism::res::Kind::Menu, id);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Each call builds a new menu tree with its own handles, even for the same id.
  return BuildMenu(t->items, t->count);
}

HMENU WINAPI GetMenu(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  return w && !w->parent ? w->menu : nullptr;
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  Window* w = WindowFromHandle(hWnd);
  if (!w || w->parent) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hMenu && !MenuFromHandle(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (w->menu == hMenu) return TRUE;
  // The old menu is only detached and keeps its table entry, so the caller can attach it again or
  // must destroy it.
  if (w->menu) DetachMenu(w->menu, hWnd);
  w->menu = hMenu;
  if (hMenu) MenuFromHandle(hMenu)->attachedTo = hWnd;
  if (w->native) ActiveBackend().SyncStyle(*w);
  // The window keeps its rectangle; the client area gains or loses the menu bar.
  ApplyWindowRect(hWnd, w->windowRect, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  Menu* m = MenuFromHandle(hMenu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The submenu handles are copied out first because m must not be used once its table entry is
  // removed.
  std::vector<HMENU> subs;
  for (const MenuItem& item : m->items)
    if (item.submenu) subs.push_back(item.submenu);
  if (m->attachedTo) {
    // A menu destroyed while attached leaves the window without one.
    if (Window* w = WindowFromHandle(m->attachedTo); w && w->menu == hMenu) {
      w->menu = nullptr;
      if (w->native) ActiveBackend().SyncStyle(*w);
    }
  }
  Table().Remove(reinterpret_cast<uintptr_t>(hMenu));
  for (HMENU sub : subs) DestroyMenu(sub);
  return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hWnd) {
  Window* w = WindowFromHandle(hWnd);
  if (!w) return FALSE;
  if (w->native) ActiveBackend().SyncStyle(*w);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu) { return MenuFromHandle(hMenu) != nullptr; }

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  Menu* m = MenuFromHandle(hMenu);
  if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
  return m->items[nPos].submenu;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
  Menu* m = MenuFromHandle(hMenu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  Menu* m = MenuFromHandle(hMenu);
  if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& item = m->items[nPos];
  // A popup has no command id and gives -1, as a bad position does, while a separator gives 0.
  if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
  return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  const MenuItem* item = FindItem(hMenu, uIDItem, flags);
  if (!item) return 0;
  // Without a usable buffer the full text length is returned. Otherwise the result is the length
  // copied: "Open" with cchMax 3 stores "Op" and returns 2.
  if (!lpString || cchMax <= 0) return static_cast<int>(item->text.size());
  lstrcpynA(lpString, item->text.c_str(), cchMax);
  return lstrlenA(lpString);
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  const MenuItem* item = FindItem(hMenu, uId, uFlags);
  if (!item) return static_cast<UINT>(-1);
  UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  // The submenu's item count goes above the low byte of flags: a plain popup (0x10) with three
  // items gives 0x0310.
  if (item->submenu) state |= static_cast<UINT>(GetMenuItemCount(item->submenu)) << 8;
  return state;
}
