// A window procedure that records every message it gets, for the window-layer tests.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message the logging procedure received, in order.
std::vector<LoggedMessage>& MessageLog();
// Messages of the log with one of the given codes, in order.
std::vector<UINT> LoggedCodes(std::initializer_list<UINT> wanted);
// Optional reaction before the default handling; return true to skip DefWindowProcA
// and answer with *result.
extern std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_reaction;

LRESULT CALLBACK LoggingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the logging class "Prism Test Window" once and creates a visible
// overlapped window with menu 141 whose client area is clientWidth x clientHeight.
HWND CreateLoggedWindow(int clientWidth = 500, int clientHeight = 375, bool withMenu = true);
