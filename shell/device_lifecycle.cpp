// The device lifecycle: creation with the reference fall-back, reset, release.
#include "shell/app_shell.h"

#include <cstring>

#include "util/media_search.h"

namespace {

const char* DeviceTypeWord(D3DDEVTYPE devType) {
  switch (devType) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_REF: return "REF";
    case D3DDEVTYPE_SW: return "SW";
    default: return "";
  }
}

// The pure-device test comes first because such a device also carries the hardware flag and would
// otherwise be reported as plain hardware processing. On a device other than HAL, hardware and
// mixed processing are labelled as simulated.
const char* VertexProcessingNote(DWORD dwBehavior, bool bHal) {
  if ((dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (dwBehavior & D3DCREATE_PUREDEVICE))
    return bHal ? " (pure hw vp)" : " (simulated pure hw vp)";
  if (dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) return bHal ? " (hw vp)" : " (simulated hw vp)";
  if (dwBehavior & D3DCREATE_MIXED_VERTEXPROCESSING) return bHal ? " (mixed vp)" : " (simulated mixed vp)";
  if (dwBehavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) return " (sw vp)";
  return "";
}

}  // namespace

// pszDst must be terminated and have space for cchRoom more bytes plus the terminator. Example: a
// one-byte character followed by a two-byte one needs 3 bytes; with room for 2 only the first is
// copied. With zero or negative room nothing is added.
void AppendWithoutSplitting(CHAR* pszDst, const CHAR* pszSrc, int cchRoom, BOOL(WINAPI* isLeadByte)(BYTE)) {
  // Walk from the start: only then is it known which bytes begin a character.
  int nTake = 0;
  while (nTake < cchRoom && pszSrc[nTake] != 0) {
    int nCharBytes = isLeadByte(static_cast<BYTE>(pszSrc[nTake])) ? 2 : 1;
    if (nCharBytes == 2 && pszSrc[nTake + 1] == 0) break;  // a lead byte without its trail byte
    if (nTake + nCharBytes > cchRoom) break;
    nTake += nCharBytes;
  }
  size_t nLength = std::strlen(pszDst);
  std::memcpy(pszDst + nLength, pszSrc, static_cast<size_t>(nTake));
  pszDst[nLength + static_cast<size_t>(nTake)] = 0;
}

void CD3DAppShell::BuildDeviceDesc(const DeviceInfo* pDeviceInfo, const AdapterInfo* pAdapterInfo, DWORD dwBehavior) {
  // The limit leaves one byte for the terminator, and the room is measured again before each
  // append. "HAL (hw vp)" uses 11 of the 89 characters and ": " two more, leaving 76 for the
  // adapter's description.
  const int cchMaxDesc = sizeof(m_szDeviceDesc) - 1;
  bool bHal = pDeviceInfo->DeviceType == D3DDEVTYPE_HAL;
  lstrcpynA(m_szDeviceDesc, DeviceTypeWord(pDeviceInfo->DeviceType), sizeof(m_szDeviceDesc));
  AppendWithoutSplitting(m_szDeviceDesc, VertexProcessingNote(dwBehavior, bHal),
                         cchMaxDesc - lstrlenA(m_szDeviceDesc), IsDBCSLeadByte);
  if (bHal) {
    AppendWithoutSplitting(m_szDeviceDesc, ": ", cchMaxDesc - lstrlenA(m_szDeviceDesc), IsDBCSLeadByte);
    CHAR szDescription[512];
    CopyAnsiToText(szDescription, pAdapterInfo->Identifier.Description, 512);
    AppendWithoutSplitting(m_szDeviceDesc, szDescription, cchMaxDesc - lstrlenA(m_szDeviceDesc), IsDBCSLeadByte);
  }
}

void CD3DAppShell::ReadBackBufferDesc() {
  IDirect3DSurface9* pBackBuffer = nullptr;
  m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer);
  if (pBackBuffer != nullptr) {
    pBackBuffer->GetDesc(&m_BackBufferDesc);
    // GetBackBuffer added a reference; keeping it would make the next Reset fail and CloseDevice
    // report a leak.
    pBackBuffer->Release();
  }
}

void CD3DAppShell::PlaceWindowAtWindowRect() {
  // HWND_NOTOPMOST also takes the window out of the topmost group, where a fullscreen device may
  // have put it.
  SetWindowPos(m_hAppWnd, HWND_NOTOPMOST, m_rcWindowRect.left, m_rcWindowRect.top,
               m_rcWindowRect.right - m_rcWindowRect.left, m_rcWindowRect.bottom - m_rcWindowRect.top,
               SWP_SHOWWINDOW);
}

HRESULT CD3DAppShell::OpenDevice() {
  AdapterInfo* pAdapterInfo = m_Choice.CurrentAdapter();
  DeviceInfo* pDeviceInfo = m_Choice.CurrentDevice();
  HRESULT hr;

  // A fatal report (a leak found while the old device was closed) may already
  // have shut the application down and released the Direct3D object.
  if (m_pDirect3D == nullptr || pAdapterInfo == nullptr || pDeviceInfo == nullptr) return E_FAIL;

  // The mode flag comes first, since both the window style and the presentation parameters depend
  // on it.
  m_bWindowedMode = m_Choice.IsWindowed;
  AdjustWindowForMode();
  FillPresentParams();

  if (pDeviceInfo->Caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE)
    ReportFailure(SHELLERR_REDUCED_REF_DEVICE, REPORT_NOTICE);

  DWORD dwBehavior = BehaviorFlagsOf(m_Choice.CurrentVertexProcessing());

  hr = m_pDirect3D->CreateDevice(m_Choice.CurrentAdapterOrdinal(), pDeviceInfo->DeviceType, m_hFocusWindow,
                                 dwBehavior, &m_PresentParams, &m_pDevice);
  if (SUCCEEDED(hr)) {
    if (m_bWindowedMode) PlaceWindowAtWindowRect();
    m_pDevice->GetDeviceCaps(&m_DeviceCaps);
    m_dwBehaviorFlags = dwBehavior;
    BuildDeviceDesc(pDeviceInfo, pAdapterInfo, dwBehavior);
    ReadBackBufferDesc();

    hr = InitDeviceObjects();
    if (FAILED(hr)) {
      // m_bDeviceObjectsCreated is still false here, so CloseDevice will not call this hook; the
      // half-made objects must be destroyed before the device is released.
      DestroyDeviceObjects();
      CloseDevice();
    } else {
      m_bDeviceObjectsCreated = true;
      hr = RestoreVolatileObjects();
      if (FAILED(hr)) {
        // CloseDevice skips this hook because m_bVolatileObjectsReady was never set, but it does
        // run DestroyDeviceObjects, whose flag is already true.
        ReleaseVolatileObjects();
        CloseDevice();
      } else {
        m_bVolatileObjectsReady = true;
        return S_OK;
      }
    }
  }

  // A hardware device that cannot be made to work falls back, once, to the
  // reference rasterizer in a window; a missing file is not the device's fault.
  if (hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && pDeviceInfo->DeviceType == D3DDEVTYPE_HAL &&
      SelectWindowedChoice(false, true)) {
    // SelectWindowedChoice has already put the reference device into m_Choice. The nested
    // OpenDevice therefore sees a device type other than HAL and cannot fall back again, which
    // ends the recursion.
    m_bWindowedMode = true;
    AdjustWindowForMode();
    PlaceWindowAtWindowRect();
    ReportFailure(hr, REPORT_FALLBACK_REF);
    hr = OpenDevice();
  }
  return hr;
}

HRESULT CD3DAppShell::ResetDevice() {
  if (m_bVolatileObjectsReady) {
    // The flag stays false if Reset fails, so a later attempt after another device loss does not
    // release the same objects twice.
    m_bVolatileObjectsReady = false;
    ReleaseVolatileObjects();
  }

  if (m_pDevice == nullptr) return D3DERR_INVALIDCALL;
  HRESULT hr = m_pDevice->Reset(&m_PresentParams);
  if (FAILED(hr)) return hr;

  ReadBackBufferDesc();

  hr = RestoreVolatileObjects();
  if (FAILED(hr)) {
    // The flag is false at this point, so a later CloseDevice would not release what the failed
    // restore left behind.
    ReleaseVolatileObjects();
    return hr;
  }
  m_bVolatileObjectsReady = true;
  return S_OK;
}

void CD3DAppShell::CloseDevice() {
  if (m_pDevice == nullptr) return;

  if (m_bVolatileObjectsReady) {
    m_bVolatileObjectsReady = false;
    ReleaseVolatileObjects();
  }
  if (m_bDeviceObjectsCreated) {
    m_bDeviceObjectsCreated = false;
    DestroyDeviceObjects();
  }

  // The member is cleared before the release because a fatal report sends WM_CLOSE, and a nested
  // CloseDevice must find no device. Release returns the remaining count; anything above zero
  // means some object still holds the device.
  IDirect3DDevice9* pDevice = m_pDevice;
  m_pDevice = nullptr;
  if (pDevice->Release() > 0) ReportFailure(SHELLERR_LEAKED_REFERENCES, REPORT_FATAL);
}
