// Data-file search (the given name, the bare name in the current directory,
// the SDK media folder) and the bounded copy into fixed text buffers.
// Every capacity cch counts characters including the terminator.
#pragma once

#include <windows.h>

// Copies at most cch - 1 characters, zero-fills the rest of the cch, always terminates.
HRESULT CopyAnsiToText(CHAR* strDst, const CHAR* strSrc, int cch);
// The SDK samples folder from the registry plus "\Media\".
HRESULT GetSdkMediaFolder(CHAR* strPath, int cch);
// Finds strFilename; on every path the text left in strDestPath is part of the
// result (the found path, or the name itself when nothing was found).
HRESULT LocateMediaFile(CHAR* strDestPath, int cch, const CHAR* strFilename);
