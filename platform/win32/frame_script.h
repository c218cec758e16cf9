// PRISM_FRAMES and PRISM_KEYS: what the layer does by presented-frame number.
#pragma once

#include <windows.h>

namespace prism::win32 {

// Called for every presented frame of a window.
void OnFramePresented(HWND hwnd);
long PresentedFrames();  // since the start or the last reset
void ResetFrameScript();  // tests: count from 0 again and re-read the environment

}  // namespace prism::win32
