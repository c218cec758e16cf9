// A window of the shell's class with menu 141 and accelerator table 113, run by
// the desktop test: it prints the messages the test looks for, one per line, and
// paints a test pattern into its client area through the window bridge.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "prism_testing/window_hooks.h"

namespace {

// The format may use up to three %ld fields; arguments it does not name are ignored by printf. The
// flush matters because stdout is fully buffered when it goes to a pipe, so a waiting reader would
// not see the line until the buffer filled.
void Log(const char* format, long a = 0, long b = 0, long c = 0) {
  std::printf(format, a, b, c);
  std::printf("\n");
  std::fflush(stdout);
}

// A minimized window has an empty client area, so both sizes are raised to at least 1. That keeps
// the divisions below valid and the pixel buffer non-empty.
void ShowPattern(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = rc.right > 0 ? rc.right : 1, h = rc.bottom > 0 ? rc.bottom : 1;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // Integer division keeps the ramp below 255: at w = 500, column 250 gives 127 and the last
      // column, 499, gives 254.
      p[0] = static_cast<unsigned char>(255 * x / w);  // blue rises to the right
      p[1] = static_cast<unsigned char>(255 * y / h);  // green rises downwards
      p[2] = 64;
      p[3] = 255;
    }
  prism::test::ShowFrame(hwnd, px.data(), w, h, w * 4);
}

HMENU g_menu = nullptr;
bool g_fullscreen = false;
bool g_inBox = false;
RECT g_windowed{};

void LogClient(const char* what, HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  std::printf("%s %ld %ld\n", what, static_cast<long>(rc.right), static_cast<long>(rc.bottom));
  std::fflush(stdout);
}

// Alt+Enter as the shell does it: style and menu, then the fullscreen window and back.
void SwitchMode(HWND hwnd) {
  if (!g_fullscreen) {
    // The rectangle has to be saved before the style and size change, since the way back restores
    // the window from it.
    GetWindowRect(hwnd, &g_windowed);
    SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
    // SetMenu with null detaches the menu without destroying it, so g_menu can be attached again
    // on return.
    SetMenu(hwnd, nullptr);
    prism::test::EnterFullscreen(hwnd, 0);
    LogClient("FULLSCREEN", hwnd);
  } else {
    prism::test::LeaveFullscreen(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(hwnd, g_menu);
    SetWindowPos(hwnd, HWND_NOTOPMOST, g_windowed.left, g_windowed.top, g_windowed.right - g_windowed.left,
                 g_windowed.bottom - g_windowed.top, SWP_SHOWWINDOW);
    LogClient("WINDOWED", hwnd);
  }
  // Flipped only after the switch, so messages handled during it still see the old mode.
  g_fullscreen = !g_fullscreen;
  ShowPattern(hwnd);
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // The low word is the command id for menu items and accelerators alike; the high word tells
      // them apart and is ignored here.
      Log("WM_COMMAND %ld", LOWORD(wParam));
      if (LOWORD(wParam) == 40003) SwitchMode(hwnd);
      if (LOWORD(wParam) == 40002) {
        // A message box keeps window messages flowing while it is open.
        PostMessageA(hwnd, WM_USER, 0, 0);
        // Set before the box opens, because the WM_USER posted above is dispatched by the box's
        // own message loop, inside the MessageBoxA call.
        g_inBox = true;
        // Each box shows the next icon: warning, error, information.
        static const UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION};
        static int boxes = 0;
        // The box has no owner, so the probe window stays enabled behind it. The counter wraps:
        // the fourth box shows the warning icon again.
        int answer = MessageBoxA(nullptr, "The probe's message box.", "Probe Box", kIcons[boxes++ % 3] | MB_OK);
        g_inBox = false;
        Log("BOX %ld", answer);
      }
      return 0;
    case WM_USER:
      Log(g_inBox ? "WM_USER inside the box" : "WM_USER after the box");
      return 0;
    case WM_ENTERSIZEMOVE:
      Log("WM_ENTERSIZEMOVE");
      break;
    case WM_EXITSIZEMOVE:
      Log("WM_EXITSIZEMOVE");
      break;
    case WM_SIZE:
      Log("WM_SIZE %ld %ld %ld", static_cast<long>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_ENTERMENULOOP:
      Log("WM_ENTERMENULOOP");
      break;
    case WM_EXITMENULOOP:
      Log("WM_EXITMENULOOP");
      break;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{100, 100};
      break;
    case WM_PAINT:
      // ShowPattern does not validate the update region. Breaking out to DefWindowProcA does, and
      // without that WM_PAINT would keep coming.
      ShowPattern(hwnd);
      break;
    case WM_CLOSE:
      Log("WM_CLOSE");
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "D3D Window";
  RegisterClassA(&wc);
  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(141));
  g_menu = menu;
  RECT rc;
  SetRect(&rc, 0, 0, 500, 375);
  // Grows the 500 x 375 client area to the outer window size, with room for a menu bar only if the
  // menu loaded.
  AdjustWindowRect(&rc, style, menu != nullptr);
  HWND hwnd = CreateWindowExA(0, "D3D Window", "Prism", style, CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left,
                              rc.bottom - rc.top, nullptr, menu, instance, nullptr);
  if (!hwnd) return 1;
  RECT client;
  GetClientRect(hwnd, &client);
  // Messages sent during CreateWindowExA, such as WM_SIZE, can be logged before this line.
  Log("READY %ld %ld", client.right, client.bottom);
  HACCEL accel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // A translated key has already been sent to ProbeProc as WM_COMMAND, so it must not be
    // dispatched a second time.
    if (accel && TranslateAcceleratorA(hwnd, accel, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyAcceleratorTable(accel);
  return static_cast<int>(msg.wParam);
}
