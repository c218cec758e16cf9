// Failure codes and report modes of the application shell, and the command and
// resource ids of its window.
#pragma once

#include <windows.h>

constexpr HRESULT SHELLERR_DIRECT3D_UNAVAILABLE = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT SHELLERR_NO_USABLE_DEVICE = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT SHELLERR_LEAKED_REFERENCES = static_cast<HRESULT>(0x8200000au);
constexpr HRESULT SHELLERR_DEVICE_RESET_FAILED = static_cast<HRESULT>(0x8200000cu);
constexpr HRESULT SHELLERR_REDUCED_REF_DEVICE = static_cast<HRESULT>(0x8200000du);

// The second argument of ReportFailure: what line is added and what follows the box.
enum ReportMode : DWORD {
  REPORT_NOTICE = 0,        // warning icon, nothing afterwards
  REPORT_FATAL = 1,         // error icon; closes the application; silences later reports
  REPORT_FALLBACK_REF = 2,  // warning icon with the reference-rasterizer line
};

// Menu commands (menu 141 and accelerator table 113).
constexpr UINT SHELL_CMD_SETTINGS = 40002;           // "Direct3D Settings" dialog (F2)
constexpr UINT SHELL_CMD_TOGGLE_FULLSCREEN = 40003;  // Alt+Enter
constexpr UINT SHELL_CMD_EXIT = 40006;               // Esc, Alt+X, "E&xit"

// Resources of the executable the shell loads.
constexpr WORD SHELL_RES_ICON = 101;
constexpr WORD SHELL_RES_ACCELERATORS = 113;
constexpr WORD SHELL_RES_MENU = 141;
