// Win32 kernel, advapi32 and winmm subset: clocks, debugger output, paths and
// files, the read-only registry, ANSI string helpers. Published names and values.
#pragma once

#include <cstdarg>

#include "win32/types.h"

// Clocks.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// A raw count means nothing without the frequency: elapsed seconds are (end - start) / frequency.
// At 10,000,000 ticks a second a difference of 5,000,000 is half a second, which plain integer
// division turns into 0, so scale before dividing or use floating point.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
// The 32-bit millisecond count wraps after about 49.7 days. Subtract two DWORD readings instead of
// comparing them: 0x00000010 - 0xFFFFFFF0 is 0x20, the right 32 ms across the wrap.
DWORD WINAPI timeGetTime(void);
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD dwMilliseconds);
#define INFINITE 0xFFFFFFFF

// Debugger output (standard error here).
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

// Errors.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// Modules.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// The program's own entry point, defined by the program.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Paths and files.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// The dispositions are plain numbers, not bits, so pass exactly one: CREATE_NEW | CREATE_ALWAYS
// would equal OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
// This value has every bit set, so a FILE_ATTRIBUTE_DIRECTORY test on a failed lookup comes out
// true. Compare with it before testing a bit.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
// Failure is reported as INVALID_HANDLE_VALUE, not null, so a plain null test misses it.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPVOID lpOverlapped);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI CloseHandle(HANDLE hObject);

// Registry (read only).
typedef LONG LSTATUS;
typedef DWORD REGSAM;
// The cast to LONG makes the value negative first, so widening on a 64-bit build gives
// 0xFFFFFFFF80000000. A predefined key must be compared in this sign-extended form.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
// Combines the query, enumerate and notify bits with 0x20000: 0x0001 + 0x0008 + 0x0010 is 0x19.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// lpcbData works both ways: it holds the buffer size in bytes on entry and the data size on
// return, so reset it before reusing it for another value.
LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData);
LSTATUS WINAPI RegCloseKey(HKEY hKey);

// ANSI strings.
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int WINAPI lstrlenA(LPCSTR lpString);
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

// Memory helpers.
#define ZeroMemory(dst, len) std::memset((dst), 0, (len))
#define CopyMemory(dst, src, len) std::memcpy((dst), (src), (len))
// The length comes before the fill byte here, the reverse of memset's order.
#define FillMemory(dst, len, fill) std::memset((dst), (fill), (len))
