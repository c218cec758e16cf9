// The generic names of the ANSI functions, macros and types, as a program
// built without UNICODE sees them: CreateWindow is CreateWindowA,
// WNDCLASS is WNDCLASSA, TCHAR is char. The wide (W) forms are not provided.
#pragma once

#ifdef UNICODE
#error "Prism provides the ANSI (A) functions only; build without UNICODE"
#endif

typedef CHAR TCHAR, *PTCHAR;
typedef LPSTR LPTSTR, PTSTR;
typedef LPCSTR LPCTSTR, PCTSTR;
#define TEXT(quote) quote
#define __TEXT(quote) quote

typedef WNDCLASSA WNDCLASS;
typedef PWNDCLASSA PWNDCLASS;
typedef LPWNDCLASSA LPWNDCLASS;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;
typedef LOGFONTA LOGFONT;
typedef PLOGFONTA PLOGFONT;
typedef LPLOGFONTA LPLOGFONT;
typedef TEXTMETRICA TEXTMETRIC;
typedef PTEXTMETRICA PTEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

#define CallWindowProc CallWindowProcA
#define CreateAcceleratorTable CreateAcceleratorTableA
#define CreateFile CreateFileA
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define CreateWindow CreateWindowA
#define CreateWindowEx CreateWindowExA
#define DefDlgProc DefDlgProcA
#define DefWindowProc DefWindowProcA
#define DialogBox DialogBoxA
#define DialogBoxParam DialogBoxParamA
#define DispatchMessage DispatchMessageA
#define DrawText DrawTextA
#define ExtTextOut ExtTextOutA
#define GetClassInfo GetClassInfoA
#define GetCurrentDirectory GetCurrentDirectoryA
#define GetFileAttributes GetFileAttributesA
#define GetFullPathName GetFullPathNameA
#define GetMenuString GetMenuStringA
#define GetMessage GetMessageA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandle GetModuleHandleA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextFace GetTextFaceA
#define GetTextMetrics GetTextMetricsA
#define GetWindowLong GetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define LoadAccelerators LoadAcceleratorsA
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA
#define LoadMenu LoadMenuA
#define lstrcat lstrcatA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrlen lstrlenA
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define MessageBox MessageBoxA
#define OutputDebugString OutputDebugStringA
#define PeekMessage PeekMessageA
#define PostMessage PostMessageA
#define RegisterClass RegisterClassA
#define RegOpenKeyEx RegOpenKeyExA
#define RegQueryValueEx RegQueryValueExA
#define SendDlgItemMessage SendDlgItemMessageA
#define SendMessage SendMessageA
#define SetDlgItemText SetDlgItemTextA
#define SetWindowLong SetWindowLongA
#define SetWindowLongPtr SetWindowLongPtrA
#define SetWindowText SetWindowTextA
#define TextOut TextOutA
#define TranslateAccelerator TranslateAcceleratorA
#define UnregisterClass UnregisterClassA
#define wsprintf wsprintfA
