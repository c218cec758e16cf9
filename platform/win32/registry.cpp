// The read-only registry: one key, HKLM "Software\Microsoft\DirectX SDK", whose
// value "DX9J3SDK Samples Path" is the setting PRISM_SDK_ROOT. Without the
// setting the key does not exist, as on a machine without the SDK.
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <strings.h>

namespace {

// Answers registry reads for a single key whose one value comes from an environment setting.
// RegOpenKeyExA issues a made-up handle and records it in OpenKeys, RegQueryValueExA accepts only
// recorded handles, and RegCloseKey removes them. The setting is read anew on each call, so an
// open key does not preserve its value.
constexpr const char kSdkKey[] = "Software\\Microsoft\\DirectX SDK";
constexpr const char kSdkValue[] = "DX9J3SDK Samples Path";
constexpr const char kSdkSetting[] = "PRISM_SDK_ROOT";

std::set<uintptr_t>& OpenKeys() {
  static std::set<uintptr_t> keys;
  return keys;
}
// Handles count up in steps of 4 (0x6100, then 0x6104), so a closed one is not soon issued again.
uintptr_t g_nextKey = 0x6100;

bool SameKeyName(const char* a, const char* b) {
  // Key names compare without case; either separator is accepted.
  for (; *a && *b; ++a, ++b) {
    char ca = *a == '/' ? '\\' : *a, cb = *b == '/' ? '\\' : *b;
    if (std::tolower(static_cast<unsigned char>(ca)) != std::tolower(static_cast<unsigned char>(cb))) return false;
  }
  // True only if both strings ended together; a mere prefix does not match.
  return *a == *b;
}

const char* SdkRoot() {
  const char* root = std::getenv(kSdkSetting);
  // An empty setting counts as unset.
  return root && *root ? root : nullptr;
}

}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (hKey != HKEY_LOCAL_MACHINE) return hKey ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  if (!lpSubKey || !SameKeyName(lpSubKey, kSdkKey) || !SdkRoot()) return ERROR_FILE_NOT_FOUND;
  // Checked after existence, so asking for write access to an absent key reports not found.
  if (samDesired & (KEY_SET_VALUE | 0x0004 /* KEY_CREATE_SUB_KEY */)) return ERROR_ACCESS_DENIED;
  uintptr_t key = g_nextKey;
  g_nextKey += 4;
  OpenKeys().insert(key);
  *phkResult = reinterpret_cast<HKEY>(key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
  if (!OpenKeys().count(reinterpret_cast<uintptr_t>(hKey))) return ERROR_INVALID_HANDLE;
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  const char* root = SdkRoot();
  if (!lpValueName || strcasecmp(lpValueName, kSdkValue) != 0 || !root) return ERROR_FILE_NOT_FOUND;
  DWORD needed = static_cast<DWORD>(std::strlen(root) + 1);  // REG_SZ keeps its terminator
  if (lpType) *lpType = REG_SZ;
  // With no size pointer the call only confirms that the value exists and gives its type.
  if (!lpcbData) return ERROR_SUCCESS;
  if (!lpData) {
    *lpcbData = needed;
    return ERROR_SUCCESS;
  }
  // The size goes back even on failure so the caller can retry: "/sdk" needs 5 bytes, so a 4-byte
  // buffer gets ERROR_MORE_DATA and 5.
  if (*lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(lpData, root, needed);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  // Predefined keys are never in OpenKeys, so closing them succeeds without a lookup.
  if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT || hKey == HKEY_USERS)
    return ERROR_SUCCESS;
  return OpenKeys().erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
