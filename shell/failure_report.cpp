// ReportFailure: one fixed message per failure code, in a message box
// captioned with the window title; a fatal report closes the application.
#include "shell/app_shell.h"

namespace {

// Codes without a case of their own get the generic text, so the result is never null.
const char* FailureMessage(HRESULT hr) {
  switch (hr) {
    case SHELLERR_DIRECT3D_UNAVAILABLE:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
             "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
             "was compiled with header files that match\nthe installed DirectX DLLs.";
    case SHELLERR_NO_USABLE_DEVICE:
      return "Could not find any compatible Direct3D\ndevices.";
    case SHELLERR_LEAKED_REFERENCES:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    // OpenDevice excludes this same code from its fall-back, so a missing file is reported as such
    // instead of causing a switch of device.
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
      return "Could not load required media.";
    case SHELLERR_DEVICE_RESET_FAILED:
      return "Could not reset the Direct3D device.";
    case SHELLERR_REDUCED_REF_DEVICE:
      return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\n"
             "computer only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK "
             "to get the full\nreference device.\n";
    case E_OUTOFMEMORY:
      return "Not enough memory.";
    case D3DERR_OUTOFVIDEOMEMORY:
      return "Not enough video memory.";
    default:
      return "Generic application error. Enable\ndebug output for detailed information.";
  }
}

const char kFatalLine[] = "\n\nThis sample will now exit.";
const char kFallbackRefLine[] =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

}  // namespace

HRESULT CD3DAppShell::ReportFailure(HRESULT hr, ReportMode mode) {
  // After a fatal report even notices and fall-back messages are dropped, but the code still goes
  // back, so callers can return the result directly.
  if (g_bFatalReported) return hr;

  CHAR strMsg[512];
  // Only this copy is bounded. The lstrcatA calls below check nothing, so a longer message or
  // closing line must still fit within 512 bytes together with its partner.
  lstrcpynA(strMsg, FailureMessage(hr), sizeof(strMsg));

  if (mode == REPORT_FATAL) {
    // Set before the box: its modal loop dispatches messages, and nested failures stay silent.
    g_bFatalReported = true;
    lstrcatA(strMsg, kFatalLine);
    MessageBoxA(nullptr, strMsg, m_pszTitle, MB_ICONERROR | MB_OK);
    // SendMessageA returns only after the window has handled WM_CLOSE, so the device and the
    // Direct3D object may be gone when control returns to the caller. OpenDevice checks
    // m_pDirect3D for this reason. Before the window exists there is nothing to close, and the
    // caller must act on the returned code.
    if (m_hAppWnd != nullptr) SendMessageA(m_hAppWnd, WM_CLOSE, 0, 0);
  } else {
    if (mode == REPORT_FALLBACK_REF) lstrcatA(strMsg, kFallbackRefLine);
    MessageBoxA(nullptr, strMsg, m_pszTitle, MB_ICONWARNING | MB_OK);
  }
  return hr;
}
