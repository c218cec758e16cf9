// The logging window procedure and window factory shared by the window-layer tests.
#include "message_log.h"

// Records the messages a test window receives and lets a test answer them before the default
// handling. The window procedure appends to one shared log, then tries this hook, and falls back
// to DefWindowProcA when the hook is empty or returns false. Log and hook are global, so tests
// must reset them to stay independent.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_reaction;

std::vector<LoggedMessage>& MessageLog() {
  static std::vector<LoggedMessage> log;
  return log;
}

// The result follows the log's order, not that of wanted, so comparing it with a list checks the
// sequence.
std::vector<UINT> LoggedCodes(std::initializer_list<UINT> wanted) {
  std::vector<UINT> out;
  for (const LoggedMessage& m : MessageLog())
    for (UINT w : wanted)
      if (m.message == w) out.push_back(m.message);
  return out;
}

LRESULT CALLBACK LoggingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logging before the hook runs puts an outer message ahead of those sent while handling it.
  MessageLog().push_back(LoggedMessage{hwnd, message, wParam, lParam});
  LRESULT result = 0;
  if (g_reaction && g_reaction(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateLoggedWindow(int clientWidth, int clientHeight, bool withMenu) {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoggingWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(101));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Prism Test Window";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  HMENU menu = withMenu ? LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(141)) : nullptr;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  RECT rc;
  SetRect(&rc, 0, 0, clientWidth, clientHeight);
  // The menu flag makes room for the menu bar outside the requested client area.
  AdjustWindowRect(&rc, style, menu != nullptr);
  return CreateWindowExA(0, "Prism Test Window", "Prism", style, CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left,
                         rc.bottom - rc.top, nullptr, menu, GetModuleHandleA(nullptr), nullptr);
}
