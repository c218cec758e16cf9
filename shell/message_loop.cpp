// The message loop, the frame step and the pause counter.
#include "shell/app_shell.h"
#include "util/frame_timer.h"

INT CD3DAppShell::Run() {
  HACCEL hAccel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(SHELL_RES_ACCELERATORS));

  MSG msg = {};
  msg.message = WM_NULL;
  PeekMessageA(&msg, nullptr, 0U, 0U, PM_NOREMOVE);

  while (msg.message != WM_QUIT) {
    // While running the loop never blocks; while paused it waits for a message.
    bool bGotMsg;
    if (m_bRunning)
      bGotMsg = PeekMessageA(&msg, nullptr, 0U, 0U, PM_REMOVE) != 0;
    else
      bGotMsg = GetMessageA(&msg, nullptr, 0U, 0U) != 0;

    if (bGotMsg) {
      if (hAccel == nullptr || m_hAppWnd == nullptr || TranslateAcceleratorA(m_hAppWnd, hAccel, &msg) == 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    } else {
      // A lost device is probed from the idle pass; the sleep keeps it from spinning.
      if (m_bLostDevice) Sleep(100);
      // No frame without a device: after a fatal report has closed the
      // application the pause is lifted while the quit message is on its way.
      if (m_bRunning && m_pDevice != nullptr) {
        if (FAILED(AdvanceFrame())) SendMessageA(m_hAppWnd, WM_CLOSE, 0, 0);
      }
    }
  }

  if (hAccel != nullptr) DestroyAcceleratorTable(hAccel);
  return static_cast<INT>(msg.wParam);
}

HRESULT CD3DAppShell::AdvanceFrame() {
  HRESULT hr;

  if (m_bLostDevice) {
    hr = m_pDevice->TestCooperativeLevel();
    if (FAILED(hr)) {
      if (hr == D3DERR_DEVICELOST) return S_OK;
      if (hr == D3DERR_DEVICENOTRESET) {
        // In a window the back buffer follows the desktop, which may have changed meanwhile.
        if (m_bWindowedMode) {
          AdapterInfo* pAdapterInfo = m_Choice.CurrentAdapter();
          m_pDirect3D->GetAdapterDisplayMode(pAdapterInfo->AdapterOrdinal, &m_Choice.Windowed.DisplayMode);
          m_PresentParams.BackBufferFormat = m_Choice.Windowed.DisplayMode.Format;
        }
        // Lost again between the probe and the reset: wait for the next probe.
        hr = ResetDevice();
        return hr == D3DERR_DEVICELOST ? S_OK : hr;
      }
      return hr;
    }
    m_bLostDevice = false;
  }

  FLOAT fAppTime = FrameTimer(ReadAppTime);
  FLOAT fElapsedAppTime = FrameTimer(ReadElapsed);
  if (fElapsedAppTime == 0.0f) return S_OK;

  m_fAppTime = fAppTime;
  m_fFrameDelta = fElapsedAppTime;

  hr = StepFrame();
  if (FAILED(hr)) return hr;
  hr = RenderFrame();
  if (FAILED(hr)) return hr;

  UpdateFrameStats();

  if (m_pDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) m_bLostDevice = true;
  return S_OK;
}

void CD3DAppShell::SetPaused(bool bPause) {
  g_nPauseDepth += bPause ? 1 : -1;
  m_bRunning = (g_nPauseDepth == 0);

  // Only the outermost pause freezes the clock and only the last unpause resumes it.
  if (bPause && g_nPauseDepth == 1) FrameTimer(FreezeClock);
  if (g_nPauseDepth == 0) FrameTimer(ResumeClock);
}
