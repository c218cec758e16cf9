// Failure trace: one line per failed call on the debugger output (standard
// error here), and the symbolic names of result codes.
#pragma once

#include <windows.h>

// Writes "file(line): text (hr=NAME (0xXXXXXXXX))" and a line break; the file
// prefix is left out when pszFile is null, the text when pszText is null.
// Returns hr unchanged, so a caller can trace and return in one statement.
HRESULT TraceFailure(const CHAR* pszFile, LONG nLine, HRESULT hr, const CHAR* pszText);

// The published symbolic name of hr (Win32 errors also in their HRESULT form),
// or "Unknown".
const CHAR* ResultCodeName(HRESULT hr);
