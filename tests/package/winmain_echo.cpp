// A program that starts at WinMain, as Win32 GUI programs do: prints what
// its entry point was handed, for the test of Prism's main.
#include <windows.h>

#include <cstdio>

INT WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, INT nCmdShow) {
  std::printf("instance=%s previous=%s show=%d line=[%s]\n", hInstance == GetModuleHandleA(nullptr) ? "module" : "other",
              hPrevInstance == nullptr ? "null" : "set", nCmdShow, lpCmdLine);
  return 7;
}
