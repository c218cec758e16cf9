// ANSI string helpers of the kernel subset: lstr*, wsprintfA/wvsprintfA (the
// published 1024-character limit, no floating point) and MulDiv.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <strings.h>

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  std::memmove(lpString1, lpString2, std::strlen(lpString2) + 1);
  return lpString1;
}

// Copies at most iMaxLength - 1 characters and always terminates.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  std::memmove(lpString1 + std::strlen(lpString1), lpString2, std::strlen(lpString2) + 1);
  return lpString1;
}

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

static int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A null string sorts before every other; the result is -1, 0 or 1.
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return lpString1 ? 1 : lpString2 ? -1 : 0;
  return Sign(std::strcmp(lpString1, lpString2));
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return lpString1 ? 1 : lpString2 ? -1 : 0;
  return Sign(strcasecmp(lpString1, lpString2));
}

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  constexpr size_t kLimit = 1024;  // output buffer size the call may assume, terminator included
  if (!lpOut) return 0;
  if (!lpFmt) {
    lpOut[0] = 0;
    return 0;
  }
  // Fixed buffers: the call is made every frame (overlay text) and must not allocate.
  char out[kLimit];
  size_t n = 0;
  auto put = [&](const char* text, size_t count) {
    count = std::min(count, kLimit - 1 - n);
    std::memcpy(out + n, text, count);
    n += count;
  };
  va_list args;
  va_copy(args, arglist);
  for (const char* p = lpFmt; *p && n < kLimit - 1; ++p) {
    if (*p != '%') {
      out[n++] = *p;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out[n++] = '%';
      continue;
    }
    // Flags, width, precision as printf knows them; '*' is not supported by wsprintf.
    // The printf conversion is rebuilt in `conversion` (room for the length and type).
    char conversion[kLimit + 4];
    size_t c = 0;
    conversion[c++] = '%';
    auto keep = [&](char ch) {
      if (c < kLimit) conversion[c++] = ch;
    };
    while (*p == '-' || *p == '#' || *p == '0' || *p == '+' || *p == ' ') keep(*p++);
    while (std::isdigit(static_cast<unsigned char>(*p))) keep(*p++);
    if (*p == '.') {
      keep(*p++);
      while (std::isdigit(static_cast<unsigned char>(*p))) keep(*p++);
    }
    bool wide64 = false;
    if (*p == 'l' || *p == 'h') {
      ++p;  // 'l' is the 32-bit LONG of the published API; 'h' strings are ANSI
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      wide64 = true;
      p += 3;
    }
    auto finish = [&](const char* suffix) {
      while (*suffix) conversion[c++] = *suffix++;
      conversion[c] = 0;
      return conversion;
    };
    char piece[kLimit];
    piece[0] = 0;
    const char type[2] = {*p, 0};
    switch (*p) {
      case 'd':
      case 'i':
        if (wide64)
          std::snprintf(piece, sizeof(piece), finish("lld"), va_arg(args, long long));
        else
          std::snprintf(piece, sizeof(piece), finish("d"), va_arg(args, int));
        break;
      case 'u':
      case 'x':
      case 'X':
        if (wide64) {
          finish("ll");
          std::snprintf(piece, sizeof(piece), finish(type), va_arg(args, unsigned long long));
        } else {
          std::snprintf(piece, sizeof(piece), finish(type), va_arg(args, unsigned int));
        }
        break;
      case 'c':
      case 'C':
        std::snprintf(piece, sizeof(piece), finish("c"), va_arg(args, int));
        break;
      case 's':
      case 'S': {
        const char* s = va_arg(args, const char*);
        std::snprintf(piece, sizeof(piece), finish("s"), s ? s : "(null)");
        break;
      }
      case 'p':
        std::snprintf(piece, sizeof(piece), "%p", va_arg(args, void*));
        break;
      default:  // not a conversion: copied as it stands
        put(start, static_cast<size_t>(p - start) + (*p ? 1 : 0));
        if (!*p) --p;
        continue;
    }
    put(piece, std::strlen(piece));
  }
  va_end(args);
  out[n] = 0;
  std::memcpy(lpOut, out, n + 1);
  return static_cast<int>(n);
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintfA(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

// (nNumber * nNumerator) / nDenominator in 64 bits, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit 32 bits.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  long long product = static_cast<long long>(nNumber) * nNumerator;
  long long quotient = product / nDenominator;
  long long remainder = product % nDenominator;
  long long absRem = remainder < 0 ? -remainder : remainder;
  long long absDen = nDenominator < 0 ? -static_cast<long long>(nDenominator) : nDenominator;
  if (2 * absRem >= absDen) quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
  if (quotient > 0x7FFFFFFFLL || quotient < -0x80000000LL) return -1;
  return static_cast<int>(quotient);
}
