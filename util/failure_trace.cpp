// TraceFailure: formats the pieces of the line into bounded buffers and writes
// them to the debugger output one after another.
#include "util/failure_trace.h"

#include <cstdio>

namespace {

constexpr int kLineTextSize = 128;
constexpr int kOutputTextSize = 3000;
constexpr int kCodeTextSize = 256;

}  // namespace

HRESULT TraceFailure(const CHAR* pszFile, LONG nLine, HRESULT hr, const CHAR* pszText) {
  char szLine[kLineTextSize];
  char szOutput[kOutputTextSize];
  char szCode[kCodeTextSize];

  std::snprintf(szLine, sizeof szLine, "%ld", static_cast<long>(nLine));
  if (pszFile != nullptr) {
    std::snprintf(szOutput, sizeof szOutput, "%s(%s): ", pszFile, szLine);
    OutputDebugStringA(szOutput);
  }
  if (pszText != nullptr) OutputDebugStringA(pszText);

  std::snprintf(szCode, sizeof szCode, "%s (0x%.8x)", ResultCodeName(hr), static_cast<unsigned>(hr));
  std::snprintf(szOutput, sizeof szOutput, " (hr=%s)", szCode);
  OutputDebugStringA(szOutput);
  OutputDebugStringA("\n");
  return hr;
}
