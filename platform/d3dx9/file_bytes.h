// Reads a whole file named the Win32 way ('\' or '/' separators) for the D3DX
// loaders.
#pragma once

#include <windows.h>

#include <vector>

namespace prism::d3dx9 {

// S_OK; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the file does not
// exist; D3DXERR_INVALIDDATA when it exists but cannot be read (a directory,
// no permission, larger than the loaders accept).
HRESULT ReadFileBytes(const char* name, std::vector<BYTE>* bytes);

}  // namespace prism::d3dx9
