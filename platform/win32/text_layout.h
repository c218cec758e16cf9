// The line layout DrawText formats share, GDI's and the D3DX font's: mnemonic
// prefixes, lines split at line ends, broken between words to fit a width.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace prism::gdi {

// "&x" shows as "x" and "&&" as "&"; no underline is drawn.
std::string StripPrefixes(const std::string& text);

// The lines of text under the DT_ format: one line for DT_SINGLELINE, else
// split at "\r\n", "\r" and "\n" and, with DT_WORDBREAK, broken between
// words so that each piece is no wider than width where a word allows.
std::vector<std::string> BreakTextLines(const std::string& text, UINT format, int width,
                                        const std::function<int(const std::string&)>& measure);

}  // namespace prism::gdi
