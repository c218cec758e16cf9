// Window classes: RegisterClassA and friends. Class names compare without case;
// an atom (MAKEINTATOM) names its class too.
#include <windows.h>

#include <memory>
#include <strings.h>

#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Windows keep raw pointers to their class. Holding the classes through unique_ptr keeps those
// addresses fixed when the vector grows or an entry is erased.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}
// Counts up with successful registrations; unregistering a class does not give its number back.
ATOM g_nextAtom = 0xC000;

}  // namespace

// The argument may be an atom in pointer form, so IS_INTRESOURCE has to be asked before the name
// is read as a string.
const WindowClass* FindClass(LPCSTR name) {
  if (!name) return nullptr;
  for (const auto& c : Classes()) {
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                             : strcasecmp(c->name.c_str(), name) == 0)
      return c.get();
  }
  return nullptr;
}

}  // namespace prism::win32

using prism::win32::Classes;
using prism::win32::FindClass;
using prism::win32::WindowClass;

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
      !*lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc || lpWndClass->cbClsExtra < 0 ||
      lpWndClass->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(lpWndClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = lpWndClass->lpszClassName;
  c->info = *lpWndClass;
  // Both pointers belong to the caller and may not outlive the call. The class name has been
  // copied into c->name; the menu name is not kept.
  c->info.lpszClassName = nullptr;
  c->info.lpszMenuName = nullptr;
  c->atom = prism::win32::g_nextAtom++;
  // Read before the move below empties c.
  ATOM atom = c->atom;
  Classes().push_back(std::move(c));
  return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE /*hInstance*/) {
  const WindowClass* c = FindClass(lpClassName);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Erasing a class in use would leave the cls pointer of its windows dangling.
  for (HWND hwnd : prism::win32::AllWindows()) {
    if (prism::win32::WindowFromHandle(hwnd)->cls == c) {
      SetLastError(ERROR_INVALID_PARAMETER);  // still in use
      return FALSE;
    }
  }
  auto& all = Classes();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->get() == c) {
      all.erase(it);
      break;
    }
  }
  return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE /*hInstance*/, LPCSTR lpClassName, LPWNDCLASSA lpWndClass) {
  const WindowClass* c = FindClass(lpClassName);
  if (!c || !lpWndClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpWndClass = c->info;
  // The stored pointer was cleared at registration, so the caller gets its own argument back.
  lpWndClass->lpszClassName = lpClassName;
  return TRUE;
}
