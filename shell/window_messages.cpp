// The shell's window messages: pauses, resizing, the fullscreen window, the
// menu commands and the shut-down on WM_CLOSE; and the window-mode switch.
#include "shell/app_shell.h"

LRESULT CD3DAppShell::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT:
      // While paused no frames are produced, so a paint redraws the last state once.
      if (m_pDevice != nullptr && !m_bRunning && m_bDeviceObjectsCreated && m_bVolatileObjectsReady) {
        RenderFrame();
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
      }
      break;

    case WM_GETMINMAXINFO:
      if (lParam != 0) {
        MINMAXINFO* pMinMax = reinterpret_cast<MINMAXINFO*>(lParam);
        pMinMax->ptMinTrackSize.x = 100;
        pMinMax->ptMinTrackSize.y = 100;
      }
      break;

    case WM_ENTERSIZEMOVE:
      SetPaused(true);
      break;

    case WM_EXITSIZEMOVE:
      // A drag resets the device once, at its end.
      SetPaused(false);
      OnClientResize();
      break;

    case WM_SIZE:
      ApplySizeMessage(wParam);
      break;

    case WM_SETCURSOR:
      if (m_bRunning && !m_bWindowedMode) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;

    case WM_MOUSEMOVE:
      if (m_bRunning && m_pDevice != nullptr) {
        POINT ptCursor;
        GetCursorPos(&ptCursor);
        if (!m_bWindowedMode) ScreenToClient(m_hAppWnd, &ptCursor);
        m_pDevice->SetCursorPosition(ptCursor.x, ptCursor.y, 0);
      }
      break;

    case WM_ENTERMENULOOP:
      SetPaused(true);
      break;

    case WM_EXITMENULOOP:
      SetPaused(false);
      break;

    case WM_NCHITTEST:
      // A fullscreen window has no frame to move or size.
      if (!m_bWindowedMode) return HTCLIENT;
      break;

    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
      break;

    case WM_SYSCOMMAND:
      switch (wParam) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MAXIMIZE:
        case SC_KEYMENU:
        case SC_MONITORPOWER:
          if (!m_bWindowedMode) return 1;
          break;
      }
      break;

    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case SHELL_CMD_SETTINGS:
          SetPaused(true);
          RunSettingsDialog();
          SetPaused(false);
          return 0;

        case SHELL_CMD_TOGGLE_FULLSCREEN:
          SetPaused(true);
          if (FAILED(SwitchWindowMode())) ReportFailure(SHELLERR_DEVICE_RESET_FAILED, REPORT_FATAL);
          SetPaused(false);
          return 0;

        case SHELL_CMD_EXIT:
          SendMessageA(hWnd, WM_CLOSE, 0, 0);
          return 0;
      }
      break;

    case WM_CLOSE: {
      CloseDevice();
      ReleaseDirect3D();
      ShutdownScene();
      HMENU hMenu = GetMenu(hWnd);
      if (hMenu != nullptr) DestroyMenu(hMenu);
      DestroyWindow(hWnd);
      PostQuitMessage(0);
      m_hAppWnd = nullptr;
      return 0;
    }

    case WM_DESTROY:
      // Destroyed without the close handling (another program took the window
      // away): the same shut-down, so the program ends instead of running on
      // without a window. The window's menu goes with the window.
      if (hWnd == m_hAppWnd && m_pDirect3D != nullptr) {
        CloseDevice();
        ReleaseDirect3D();
        ShutdownScene();
        PostQuitMessage(0);
        m_hAppWnd = nullptr;
      }
      break;
  }

  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

void CD3DAppShell::ApplySizeMessage(WPARAM wSizeType) {
  if (m_bWindowedMode && m_hAppWnd != nullptr)
    m_dwWindowedStyle = static_cast<DWORD>(GetWindowLongA(m_hAppWnd, GWL_STYLE));

  if (wSizeType == SIZE_MINIMIZED) {
    SetPaused(true);
    m_bIconic = true;
    m_bZoomed = false;
  } else if (wSizeType == SIZE_MAXIMIZED) {
    if (m_bIconic) SetPaused(false);
    m_bIconic = false;
    m_bZoomed = true;
    OnClientResize();
  } else if (wSizeType == SIZE_RESTORED) {
    if (m_bZoomed) {
      m_bZoomed = false;
      OnClientResize();
    } else if (m_bIconic) {
      SetPaused(false);
      m_bIconic = false;
      OnClientResize();
    }
    // Otherwise the user is dragging the frame; the size is taken at WM_EXITSIZEMOVE.
  }
}

HRESULT CD3DAppShell::OnClientResize() {
  RECT rcClientOld = m_rcClientRect;
  if (m_bSuppressResize) return S_OK;
  // A fullscreen window is the display mode's screen: the back buffer already
  // has the mode's size (the mode switch set it while size changes were
  // suppressed), so a size message there, as on restoring, resets nothing; and
  // the rectangles kept are the windowed placement to return to.
  if (!m_bWindowedMode) return S_OK;

  GetWindowRect(m_hAppWnd, &m_rcWindowRect);
  GetClientRect(m_hAppWnd, &m_rcClientRect);

  if (rcClientOld.right - rcClientOld.left == m_rcClientRect.right - m_rcClientRect.left &&
      rcClientOld.bottom - rcClientOld.top == m_rcClientRect.bottom - m_rcClientRect.top)
    return S_OK;

  SetPaused(true);
  m_PresentParams.BackBufferWidth = static_cast<UINT>(m_rcClientRect.right - m_rcClientRect.left);
  m_PresentParams.BackBufferHeight = static_cast<UINT>(m_rcClientRect.bottom - m_rcClientRect.top);

  HRESULT hr = S_OK;
  if (m_pDevice != nullptr) {
    hr = ResetDevice();
    if (hr == D3DERR_DEVICELOST) {
      // The device cannot be reset yet: the loop probes it and resets it with
      // the new size once it can, as after any loss.
      m_bLostDevice = true;
      hr = S_OK;
    } else if (FAILED(hr)) {
      if (hr != D3DERR_OUTOFVIDEOMEMORY) hr = SHELLERR_DEVICE_RESET_FAILED;
      ReportFailure(hr, REPORT_FATAL);
    }
  }
  SetPaused(false);
  return hr;
}

// A move or size change made without a size-move loop (by another program or the
// window manager) never reaches OnClientResize, so before the window leaves
// windowed mode its placement is taken from the window itself. Not while
// minimised: the rectangles of an icon are no placement to return to.
void CD3DAppShell::RememberWindowedPlacement() {
  if (!m_bWindowedMode || m_bIconic || m_hAppWnd == nullptr) return;
  GetWindowRect(m_hAppWnd, &m_rcWindowRect);
  GetClientRect(m_hAppWnd, &m_rcClientRect);
}

HRESULT CD3DAppShell::AdjustWindowForMode() {
  if (m_bWindowedMode) {
    SetWindowLongA(m_hAppWnd, GWL_STYLE, static_cast<LONG>(m_dwWindowedStyle));
    if (m_hDetachedMenu != nullptr) {
      SetMenu(m_hAppWnd, m_hDetachedMenu);
      m_hDetachedMenu = nullptr;
    }
  } else {
    SetWindowLongA(m_hAppWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU | WS_VISIBLE));
    if (m_hDetachedMenu == nullptr) {
      m_hDetachedMenu = GetMenu(m_hAppWnd);
      SetMenu(m_hAppWnd, nullptr);
    }
  }
  return S_OK;
}

HRESULT CD3DAppShell::SwitchWindowMode() {
  // Without settings for the other mode (no such combination was found) there is
  // nothing to switch to; the application stays as it is.
  const DeviceChoiceHalf& other = m_bWindowedMode ? m_Choice.Fullscreen : m_Choice.Windowed;
  if (other.Combo == nullptr) return S_OK;

  UINT nAdapterOrdinalOld = m_Choice.CurrentAdapterOrdinal();
  D3DDEVTYPE devTypeOld = m_Choice.CurrentDeviceType();

  SetPaused(true);
  m_bSuppressResize = true;
  RememberWindowedPlacement();

  m_bWindowedMode = !m_bWindowedMode;
  m_Choice.IsWindowed = m_bWindowedMode;
  AdjustWindowForMode();

  // The other half on the same adapter and device type only needs a reset.
  HRESULT hr;
  if (m_Choice.CurrentAdapterOrdinal() == nAdapterOrdinalOld && m_Choice.CurrentDeviceType() == devTypeOld) {
    FillPresentParams();
    hr = ResetDevice();
  } else {
    CloseDevice();
    hr = OpenDevice();
  }

  if (FAILED(hr)) {
    if (hr != D3DERR_OUTOFVIDEOMEMORY) hr = SHELLERR_DEVICE_RESET_FAILED;
    m_bSuppressResize = false;
    if (!m_bWindowedMode) {
      m_bWindowedMode = true;
      m_Choice.IsWindowed = true;
      AdjustWindowForMode();
      PlaceWindowAtWindowRect();
    }
    // The pause stays: the fatal report closes the application.
    return ReportFailure(hr, REPORT_FATAL);
  }

  m_bSuppressResize = false;
  if (m_bWindowedMode) PlaceWindowAtWindowRect();
  SetPaused(false);
  return S_OK;
}
