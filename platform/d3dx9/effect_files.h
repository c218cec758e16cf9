// Effect source files on disk: the effect itself and the files it includes,
// read with the loaders' size limit, with include names matched without
// regard to case when the exact name is missing.
#pragma once

#include <windows.h>

#include <string>

namespace prism::d3dx9 {

// S_OK with the file's contents, or the loaders' failure code (not found,
// not readable); a folder, a FIFO or a device counts as not found. Of a file
// longer than the preprocessor takes, one byte more than it takes is read.
HRESULT ReadEffectFile(const std::string& path, std::string& contents);

// The file an #include names, relative to the folder of the file that
// includes it (or to the current folder): the exact path if it exists,
// otherwise the one path whose every component matches ignoring case (files
// written on a case-insensitive file system); an absolute name is only
// taken exactly. Empty when there is none.
std::string FindIncludeFile(const std::string& includer, const std::string& name);

}  // namespace prism::d3dx9
