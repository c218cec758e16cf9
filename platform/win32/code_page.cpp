// The ANSI code page of the layer: Windows-1252, a single-byte code page, so no
// byte leads a double-byte character.
#include <windows.h>

BOOL WINAPI IsDBCSLeadByte(BYTE) { return FALSE; }
