// Accelerator tables: loaded from the resource registry or built from entries;
// TranslateAcceleratorA turns a matching key message into WM_COMMAND sent to the window.
#include <windows.h>

#include <memory>
#include <vector>

#include "prism/resources.h"
#include "win32/handle_table.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

struct AcceleratorTable {
  std::vector<ACCEL> entries;
};

HandleTable<AcceleratorTable, kAccelTag>& Table() {
  static HandleTable<AcceleratorTable, kAccelTag> table;
  return table;
}

HACCEL NewTable(const ACCEL* entries, size_t count) {
  auto t = std::make_unique<AcceleratorTable>();
  t->entries.assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(Table().Add(std::move(t)));
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Does the entry match the key message with the modifiers held when it was retrieved?
bool Matches(const ACCEL& a, const MSG& msg) {
  if (a.fVirt & FVIRTKEY) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (msg.wParam != a.key) return false;
    bool alt = (msg.lParam & (1L << 29)) != 0 || Down(VK_MENU);
    return alt == ((a.fVirt & FALT) != 0) && Down(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) &&
           Down(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0);
  }
  // Character entries match WM_CHAR (or WM_SYSCHAR with FALT).
  bool alt = (a.fVirt & FALT) != 0;
  if (msg.message != (alt ? WM_SYSCHAR : WM_CHAR)) return false;
  return msg.wParam == a.key;
}

}  // namespace
}  // namespace prism::win32

using namespace prism::win32;

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE /*hInstance*/, LPCSTR lpTableName) {
  WORD id;
  const prism::res::AcceleratorTemplate* t = nullptr;
  if (prism::res::ResourceIdFromName(lpTableName, &id))
    t = prism::res::Find<prism::res::AcceleratorTemplate>(prism::res::Kind::Accelerator, id);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return NewTable(t->entries, t->count);
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
  if (!paccel || cAccel <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewTable(paccel, static_cast<size_t>(cAccel));
}

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  AcceleratorTable* t = Table().Get(reinterpret_cast<uintptr_t>(hAccTable));
  if (!t || !lpMsg || !WindowFromHandle(hWnd)) {
    SetLastError(!t ? ERROR_INVALID_ACCEL_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (const ACCEL& a : t->entries) {
    if (!Matches(a, *lpMsg)) continue;
    // High word 1: the command came from an accelerator.
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
  if (!Table().Remove(reinterpret_cast<uintptr_t>(hAccel))) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  return TRUE;
}
