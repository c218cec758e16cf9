// CD3DAppShell: construction, the base hooks, Create, the window procedure and
// the enumeration's caps callback.
#include "shell/app_shell.h"

#include "util/frame_timer.h"

// Brings up a Direct3D 9 application: the constructor sets neutral defaults and pauses the shell,
// and Create then scans the adapters, makes the window, picks settings, prepares the scene and
// opens the device before it lifts the pause. A failing step after the Direct3D object exists
// releases that object and reports a fatal error. g_pAppShell links the plain callback functions,
// the window procedure and the caps check, to the one shell object they serve.
CD3DAppShell* g_pAppShell = nullptr;
INT g_nPauseDepth = 0;
FLOAT g_fLastRateTime = 0.0f;
DWORD g_dwFramesSinceRate = 0;
bool g_bFatalReported = false;
// Create goes through this pointer, so another creation function can be put in place before it
// runs.
IDirect3D9*(WINAPI* g_pfnCreateDirect3D)(UINT sdkVersion) = Direct3DCreate9;

namespace {
const char kWindowClassName[] = "D3D Window";
}

CD3DAppShell::CD3DAppShell() {
  // Set first, since ShellWndProc and ForwardCapsCheck reach the object through this pointer.
  g_pAppShell = this;

  m_pDirect3D = nullptr;
  m_pDevice = nullptr;
  m_hAppWnd = nullptr;
  m_hFocusWindow = nullptr;
  m_hDetachedMenu = nullptr;

  m_bWindowedMode = true;
  m_bRunning = false;
  m_bLostDevice = false;
  m_bIconic = false;
  m_bZoomed = false;
  m_bSuppressResize = false;
  m_bDeviceObjectsCreated = false;
  m_bVolatileObjectsReady = false;
  m_dwBehaviorFlags = 0;

  m_fAppTime = 0.0f;
  m_fFrameDelta = 0.0f;
  m_fFrameRate = 0.0f;
  m_szDeviceDesc[0] = 0;
  m_szFrameLine[0] = 0;
  m_pszTitle = "D3D9 Application";
  m_dwInitialWidth = 400;
  m_dwInitialHeight = 300;

  // Members the Parts leave unset until first use start out zeroed here.
  m_Choice = {};
  m_PresentParams = {};
  m_DeviceCaps = {};
  m_BackBufferDesc = {};
  m_dwWindowedStyle = 0;
  m_rcWindowRect = {};
  m_rcClientRect = {};

  // Matched by SetPaused(false) at the end of Create; a failed Create returns before reaching it.
  SetPaused(true);
}

CD3DAppShell::~CD3DAppShell() = default;

// Success means the combination is accepted, so this base version rejects nothing during the scan.
HRESULT CD3DAppShell::ValidateDeviceCaps(D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DAppShell::InitScene() { return S_OK; }
HRESULT CD3DAppShell::InitDeviceObjects() { return S_OK; }
HRESULT CD3DAppShell::RestoreVolatileObjects() { return S_OK; }
HRESULT CD3DAppShell::StepFrame() { return S_OK; }
HRESULT CD3DAppShell::RenderFrame() { return S_OK; }
HRESULT CD3DAppShell::ReleaseVolatileObjects() { return S_OK; }
HRESULT CD3DAppShell::DestroyDeviceObjects() { return S_OK; }
HRESULT CD3DAppShell::ShutdownScene() { return S_OK; }

HRESULT CD3DAppShell::Create(HINSTANCE hInstance) {
  m_pDirect3D = g_pfnCreateDirect3D(D3D_SDK_VERSION);
  if (m_pDirect3D == nullptr) return ReportFailure(SHELLERR_DIRECT3D_UNAVAILABLE, REPORT_FATAL);

  // The scan runs before the window exists, so a fatal report here closes nothing.
  m_Enumerator.SetDirect3D(m_pDirect3D);
  // Has to be set before ScanAdapters so that the scan can consult ValidateDeviceCaps.
  m_Enumerator.ConfirmDeviceCallback = ForwardCapsCheck;
  HRESULT hr = m_Enumerator.ScanAdapters();
  if (FAILED(hr)) {
    ReleaseDirect3D();
    return ReportFailure(hr, REPORT_FATAL);
  }

  // A window handle that is already set is kept, and class registration and creation are skipped.
  if (m_hAppWnd == nullptr) {
    WNDCLASSA wndClass = {0,
                          ShellWndProc,
                          0,
                          0,
                          hInstance,
                          LoadIconA(hInstance, MAKEINTRESOURCEA(SHELL_RES_ICON)),
                          LoadCursorA(nullptr, IDC_ARROW),
                          static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                          nullptr,
                          kWindowClassName};
    RegisterClassA(&wndClass);

    m_dwWindowedStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    HMENU hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(SHELL_RES_MENU));

    RECT rc;
    SetRect(&rc, 0, 0, static_cast<int>(m_dwInitialWidth), static_cast<int>(m_dwInitialHeight));
    // Grows the wanted client area to the outer window size. Left and top can become negative, so
    // the size is taken as a difference: a result of (-8, -51, 408, 308) gives 416 by 359 for a
    // 400 by 300 client area.
    AdjustWindowRect(&rc, m_dwWindowedStyle, hMenu != nullptr ? TRUE : FALSE);

    // Messages such as WM_CREATE reach HandleMessage during this call, before its result is
    // assigned to m_hAppWnd.
    m_hAppWnd = CreateWindowExA(0, kWindowClassName, m_pszTitle, m_dwWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                rc.right - rc.left, rc.bottom - rc.top, nullptr, hMenu, hInstance, nullptr);
  }

  if (m_hFocusWindow == nullptr) m_hFocusWindow = m_hAppWnd;

  // Read back from the window, because the actual style can differ from the one requested and an
  // existing window brings its own.
  m_dwWindowedStyle = static_cast<DWORD>(GetWindowLongA(m_hAppWnd, GWL_STYLE));
  GetWindowRect(m_hAppWnd, &m_rcWindowRect);
  GetClientRect(m_hAppWnd, &m_rcClientRect);

  hr = PickStartupSettings();
  if (FAILED(hr)) {
    ReleaseDirect3D();
    return ReportFailure(hr, REPORT_FATAL);
  }

  FrameTimer(ResumeClock);

  hr = InitScene();
  if (FAILED(hr)) {
    ReleaseDirect3D();
    return ReportFailure(hr, REPORT_FATAL);
  }

  hr = OpenDevice();
  if (FAILED(hr)) {
    ReleaseDirect3D();
    return ReportFailure(hr, REPORT_FATAL);
  }

  SetPaused(false);
  return S_OK;
}

// A fatal report inside OpenDevice may already have closed the window and
// released the object, so every release step checks first.
void CD3DAppShell::ReleaseDirect3D() {
  if (m_pDirect3D != nullptr) {
    m_pDirect3D->Release();
    // Clearing the pointer makes a second call do nothing.
    m_pDirect3D = nullptr;
  }
}

LRESULT CALLBACK ShellWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Without a shell object, messages get the default window handling.
  if (g_pAppShell == nullptr) return DefWindowProcA(hWnd, uMsg, wParam, lParam);
  return g_pAppShell->HandleMessage(hWnd, uMsg, wParam, lParam);
}

DWORD BehaviorFlagsOf(VertexProcessingType vertexProcessing) {
  switch (vertexProcessing) {
    case SOFTWARE_VP: return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    case MIXED_VP: return D3DCREATE_MIXED_VERTEXPROCESSING;
    case HARDWARE_VP: return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // Direct3D accepts a pure device only together with hardware vertex processing, so both flags
    // are set.
    case PURE_HARDWARE_VP: return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    default: return 0;
  }
}

// Translates the enumeration's vertex-processing type into device creation flags and the hook's
// HRESULT into accept or reject. With no shell object, each combination is accepted.
bool ForwardCapsCheck(D3DCAPS9* pCaps, VertexProcessingType vertexProcessing, D3DFORMAT backBufferFormat) {
  if (g_pAppShell == nullptr) return true;
  return SUCCEEDED(g_pAppShell->ValidateDeviceCaps(pCaps, BehaviorFlagsOf(vertexProcessing), backBufferFormat));
}
