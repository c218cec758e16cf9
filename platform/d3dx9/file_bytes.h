// Reads a whole file named the Win32 way ('\' or '/' separators) for the D3DX
// loaders (meshes, textures, effects and their includes).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace prism::d3dx9 {

// The most any loader reads or inflates from one file.
constexpr size_t kMaxReadBytes = size_t{1} << 30;

// S_OK; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the file does not
// exist; D3DXERR_INVALIDDATA when it exists but cannot be read (a folder, a
// FIFO or a device, no permission, larger than kMaxReadBytes). Never waits
// on a FIFO or a device: only a regular file is read.
//
// `startsWell`, when given, sees the first kHeadBytes of the file (all of it
// when shorter) before the rest is read: a file whose start cannot be of the
// loader's format is refused (D3DXERR_INVALIDDATA) without reading it whole.
using HeadCheck = bool (*)(const BYTE* head, size_t size);
constexpr size_t kHeadBytes = 4096;
HRESULT ReadFileBytes(const char* name, std::vector<BYTE>* bytes, HeadCheck startsWell = nullptr);
// The same, into text (effect sources), without a second copy of the file;
// only the first `maxBytes` bytes of a longer file are read.
HRESULT ReadFileBytes(const char* name, std::string* text, size_t maxBytes = kMaxReadBytes);

// Creates or replaces a regular file with the bytes. D3DERR_INVALIDCALL when
// it cannot be written (no such folder, no permission, a FIFO, a device or a
// folder of that name: never waits on one).
HRESULT WriteFileBytes(const char* name, const void* bytes, size_t size);

}  // namespace prism::d3dx9
