// LocateMediaFile, GetSdkMediaFolder and CopyAnsiToText.
#include "util/media_search.h"

#include <cstring>

namespace {

// Resolves a file name by trying places in turn, using the caller's buffer as the work area for
// each candidate path. The bare name is saved in a local buffer early, because the later registry
// lookup overwrites the full path it was taken from. A candidate counts as found when it can be
// opened for reading.
const char kSdkKey[] = "Software\\Microsoft\\DirectX SDK";
const char kSdkValue[] = "DX9J3SDK Samples Path";
const char kMediaSuffix[] = "\\Media\\";

// The search only needs to know whether the file can be opened for reading.
bool CanOpenForReading(const CHAR* strPath) {
  // OPEN_EXISTING keeps the probe from creating a file, and without backup semantics a directory
  // fails to open.
  HANDLE hFile = CreateFileA(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return false;
  CloseHandle(hFile);
  return true;
}

// Needs cch of at least 1. strncpy adds no terminator when the source fills the buffer, so the
// last character is overwritten: "abcdef" with cch 4 becomes "abc".
void CopyCut(CHAR* strDst, const CHAR* strSrc, int cch) {
  std::strncpy(strDst, strSrc, static_cast<size_t>(cch));
  strDst[cch - 1] = 0;
}

}  // namespace

HRESULT CopyAnsiToText(CHAR* strDst, const CHAR* strSrc, int cch) {
  if (strDst == nullptr || strSrc == nullptr || cch < 1) return E_INVALIDARG;
  CopyCut(strDst, strSrc, cch);
  return S_OK;
}

HRESULT GetSdkMediaFolder(CHAR* strPath, int cch) {
  if (strPath == nullptr || cch < 1) return E_INVALIDARG;
  strPath[0] = 0;

  HKEY hKey;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSdkKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return E_FAIL;

  DWORD dwType;
  DWORD dwSize = static_cast<DWORD>(cch);
  LONG lResult = RegQueryValueExA(hKey, kSdkValue, nullptr, &dwType, reinterpret_cast<BYTE*>(strPath), &dwSize);
  // Registry strings may be stored without a terminator, so one is forced before the text is
  // measured.
  strPath[cch - 1] = 0;
  RegCloseKey(hKey);
  if (lResult != ERROR_SUCCESS) return E_FAIL;

  // The strict comparison leaves room for the terminator: a 6-character folder plus the
  // 7-character suffix needs cch of at least 14.
  if (lstrlenA(strPath) + lstrlenA(kMediaSuffix) < cch) {
    lstrcatA(strPath, kMediaSuffix);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT LocateMediaFile(CHAR* strDestPath, int cch, const CHAR* strFilename) {
  if (strFilename == nullptr || strDestPath == nullptr || cch < 1) return E_INVALIDARG;

  CHAR strShortName[MAX_PATH];
  strDestPath[0] = 0;
  strShortName[0] = 0;

  CHAR* strShortNameTmp = nullptr;
  DWORD nLength = GetFullPathNameA(strFilename, static_cast<DWORD>(cch), strDestPath, &strShortNameTmp);
  // On success the length excludes the terminator; for a short buffer it is the required size
  // including it. Both make cch or more a failure.
  if (nLength == 0 || nLength >= static_cast<DWORD>(cch)) {
    // A path that does not fit may have been partly written; the failure leaves empty text.
    strDestPath[0] = 0;
    return E_FAIL;
  }
  // The pointer refers into strDestPath and stays null when the path ends in a separator, leaving
  // the short name empty.
  if (strShortNameTmp != nullptr) lstrcpynA(strShortName, strShortNameTmp, MAX_PATH);

  if (CanOpenForReading(strDestPath)) return S_OK;

  if (CanOpenForReading(strShortName)) {
    CopyCut(strDestPath, strShortName, cch);
    return S_OK;
  }

  HRESULT hr = GetSdkMediaFolder(strDestPath, cch);
  if (FAILED(hr)) return hr;

  if (lstrlenA(strDestPath) + lstrlenA(strShortName) >= cch) return E_INVALIDARG;

  lstrcatA(strDestPath, strShortName);
  if (CanOpenForReading(strDestPath)) return S_OK;

  // Replaces the last candidate path with the name as the caller gave it, cut to fit.
  CopyCut(strDestPath, strFilename, cch);
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
