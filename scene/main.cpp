// The program's entry routine: one CSceneApp, created and run; the exit code
// is 0 when start-up fails, otherwise the quit message's value.
#include <windows.h>

#include "scene/scene.h"

INT WINAPI WinMain(HINSTANCE hInst, HINSTANCE /*hPrevInst*/, LPSTR /*lpCmdLine*/, INT /*nCmdShow*/) {
  CSceneApp d3dApp;

  InitCommonControls();
  if (FAILED(d3dApp.Create(hInst))) return 0;

  return d3dApp.Run();
}

// The process starts here and enters the GUI entry routine with the
// executable's instance handle; no command line is read.
int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, 0); }
