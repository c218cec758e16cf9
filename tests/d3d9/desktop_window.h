// Desktop device tests: a test window made active before a fullscreen device goes on it.
#pragma once

#include <windows.h>

#include <prism_testing/window_hooks.h>

namespace d3d9_tests {

// Shows the window and lets the backend deliver the activation, as a real
// application's window has it before it goes fullscreen.
inline void ShowAndActivate(HWND window) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < 10000 && !prism::test::WindowHasFocus(window)) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

}  // namespace d3d9_tests
