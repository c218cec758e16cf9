// TraceFailure's line on the debugger output (standard error here) and the
// names ResultCodeName gives.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <string>

#include "util/failure_trace.h"

namespace {

// Captures standard error only around the one call, so the text returned is what TraceFailure
// wrote. The code it gave back goes out through the pointer, since the return value is taken.
std::string Trace(const char* file, LONG line, HRESULT hr, const char* text, HRESULT* returned) {
  testing::internal::CaptureStderr();
  *returned = TraceFailure(file, line, hr, text);
  return testing::internal::GetCapturedStderr();
}

TEST(TraceFailure, WritesOneLineInTheFixedFormatAndReturnsTheCode) {
  // 304 characters long, to show that a long file name is written whole. It is a named variable
  // because the case keeps only a pointer to its characters.
  const std::string longFile = std::string(300, 'f') + ".cpp";
  struct Case {
    const char* file;
    LONG line;
    HRESULT hr;
    const char* text;
    // A null file drops the whole "file(line): " prefix, even when a line number is given. A null
    // text counts as empty but keeps the space before the bracket, hence the two spaces after
    // "a.cpp(3):".
    std::string expected;
  } cases[] = {
      {"scene_setup.cpp", 72, E_FAIL, "Load Object", "scene_setup.cpp(72): Load Object (hr=E_FAIL (0x80004005))\n"},
      {nullptr, 72, E_FAIL, "Load Object", "Load Object (hr=E_FAIL (0x80004005))\n"},
      {"a.cpp", 3, E_FAIL, nullptr, "a.cpp(3):  (hr=E_FAIL (0x80004005))\n"},
      {nullptr, 0, E_FAIL, nullptr, " (hr=E_FAIL (0x80004005))\n"},
      {"s.cpp", -5, static_cast<HRESULT>(0x82000001), "x", "s.cpp(-5): x (hr=Unknown (0x82000001))\n"},
      {"s.cpp", 1, S_OK, "ok", "s.cpp(1): ok (hr=S_OK (0x00000000))\n"},
      {"s.cpp", 9, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "CreateEffectFromFile",
       "s.cpp(9): CreateEffectFromFile (hr=ERROR_FILE_NOT_FOUND (0x80070002))\n"},
      {longFile.c_str(), 12, D3DERR_INVALIDCALL, "m_pFont->InitDeviceObjects",
       longFile + "(12): m_pFont->InitDeviceObjects (hr=D3DERR_INVALIDCALL (0x8876086c))\n"},
  };
  for (const Case& c : cases) {
    // Starts at 0, which differs from every case's code but S_OK, so a result that was never
    // written would show.
    HRESULT returned = 0;
    EXPECT_EQ(Trace(c.file, c.line, c.hr, c.text, &returned), c.expected);
    EXPECT_EQ(returned, c.hr);
  }
}

// HRESULT_FROM_WIN32 puts the error in the low 16 bits under 0x80070000, so ERROR_FILE_NOT_FOUND
// is accepted both as 2 and as 0x80070002. The value 1 is S_FALSE and must get that name.
TEST(ResultCodeName, NamesPublishedCodesAndWin32ErrorsInBothForms) {
  struct Case {
    HRESULT hr;
    // Codes without a name give the text "Unknown", not null. 0x8007FFFF shows that the Win32 form
    // alone is not enough: the error inside must be known too.
    const char* name;
  } cases[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_FAIL, "E_FAIL"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
      {D3DXERR_INVALIDMESH, "D3DXERR_INVALIDMESH"},
      {D3DXERR_CANNOTATTRSORT, "D3DXERR_CANNOTATTRSORT"},
      {D3DXERR_CANNOTREMOVELASTITEM, "D3DXERR_CANNOTREMOVELASTITEM"},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "ERROR_FILE_NOT_FOUND"},
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "ERROR_PATH_NOT_FOUND"},
      {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER"},
      {HRESULT_FROM_WIN32(ERROR_MORE_DATA), "ERROR_MORE_DATA"},
      {HRESULT_FROM_WIN32(ERROR_CLASS_ALREADY_EXISTS), "ERROR_CLASS_ALREADY_EXISTS"},
      {HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), "ERROR_INVALID_WINDOW_HANDLE"},
      {HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND), "ERROR_RESOURCE_NAME_NOT_FOUND"},
      // Shell codes are the program's own and have no published name.
      {static_cast<HRESULT>(0x82000001), "Unknown"},
      {static_cast<HRESULT>(0x8200000c), "Unknown"},
      {static_cast<HRESULT>(0x8007FFFF), "Unknown"},
      {static_cast<HRESULT>(0x12345678), "Unknown"},
  };
  // Compares the characters, not the pointers, and prints the code in hex so that a failing case
  // can be found in the table.
  for (const Case& c : cases) EXPECT_STREQ(ResultCodeName(c.hr), c.name) << std::hex << static_cast<unsigned>(c.hr);
}

}  // namespace
