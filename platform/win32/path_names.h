// Path handling shared by the file functions: both '\' and '/' separate
// components (X files name their textures with backslashes).
#pragma once

#include <string>

namespace prism::win32 {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The name as the host file system spells it: every '\' becomes '/'.
std::string HostPath(const char* name);

}  // namespace prism::win32
