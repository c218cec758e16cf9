// traced_prism: the viewer exactly as the entry routine builds it, with one line
// on standard error for every device reset, creation and release, every size or
// size-move, menu-loop and command message and activation, the application time twice a second, optionally every
// rendered frame (WINDOW_MODES_FRAMES=1), and optionally a number
// of forced device losses (WINDOW_MODES_LOSSES losses, one every
// WINDOW_MODES_LOSS_EVERY frames), so the window tests can count what happened.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <prism_testing/device_hooks.h>

#include "scene/scene.h"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

class CTracedSceneApp : public CSceneApp {
 public:
  HRESULT InitDeviceObjects() override {
    HRESULT hr = CSceneApp::InitDeviceObjects();
    std::fprintf(stderr, "INIT %s\n", m_szDeviceDesc);
    return hr;
  }
  HRESULT RestoreVolatileObjects() override {
    HRESULT hr = CSceneApp::RestoreVolatileObjects();
    std::fprintf(stderr, "RESTORE %u %u windowed=%d lost=%d ms=%d fmt=%d\n", m_BackBufferDesc.Width,
                 m_BackBufferDesc.Height, m_bWindowedMode ? 1 : 0, m_bLostDevice ? 1 : 0,
                 static_cast<int>(m_BackBufferDesc.MultiSampleType), static_cast<int>(m_BackBufferDesc.Format));
    return hr;
  }
  HRESULT ReleaseVolatileObjects() override {
    std::fprintf(stderr, "RELEASE\n");
    return CSceneApp::ReleaseVolatileObjects();
  }
  HRESULT DestroyDeviceObjects() override {
    std::fprintf(stderr, "DESTROY\n");
    return CSceneApp::DestroyDeviceObjects();
  }
  HRESULT StepFrame() override {
    HRESULT hr = CSceneApp::StepFrame();
    int half = static_cast<int>(m_fAppTime * 2.0f);
    if (half != m_nLastHalfSecond) {
      m_nLastHalfSecond = half;
      std::fprintf(stderr, "TIME %.3f\n", static_cast<double>(m_fAppTime));
    }
    // A loss forced and ended at once: Present reports the loss, the loop finds
    // the device ready to be reset and resets it.
    ++m_nFrames;
    if (m_nLossesLeft > 0 && m_nFrames % m_nLossEvery == 0 && prism::test::ForceDeviceLoss(m_pDevice)) {
      prism::test::EndDeviceLoss(m_pDevice);
      std::fprintf(stderr, "FORCED_LOSS %d\n", m_nLossesLeft--);
    }
    return hr;
  }
  // WINDOW_MODES_FRAMES=1: one line per rendered frame, with the back buffer's
  // and the client area's size at that moment.
  HRESULT RenderFrame() override {
    if (m_bTraceFrames) {
      RECT client{};
      GetClientRect(m_hAppWnd, &client);
      std::fprintf(stderr, "FRAME bb=%ux%u client=%ldx%ld\n", m_BackBufferDesc.Width, m_BackBufferDesc.Height,
                   static_cast<long>(client.right), static_cast<long>(client.bottom));
    }
    return CSceneApp::RenderFrame();
  }
  HRESULT ShutdownScene() override {
    std::fprintf(stderr, "SHUTDOWN gl_errors=%u frames=%d\n", prism::test::GLErrorCount(), m_nFrames);
    return CSceneApp::ShutdownScene();
  }
  LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_ACTIVATE) std::fprintf(stderr, "WM_ACTIVATE %d\n", LOWORD(wParam) != WA_INACTIVE ? 1 : 0);
    if (uMsg == WM_ENTERSIZEMOVE) std::fprintf(stderr, "WM_ENTERSIZEMOVE\n");
    if (uMsg == WM_EXITSIZEMOVE) std::fprintf(stderr, "WM_EXITSIZEMOVE\n");
    if (uMsg == WM_ENTERMENULOOP) std::fprintf(stderr, "WM_ENTERMENULOOP\n");
    if (uMsg == WM_EXITMENULOOP) std::fprintf(stderr, "WM_EXITMENULOOP\n");
    if (uMsg == WM_COMMAND) std::fprintf(stderr, "WM_COMMAND %d\n", LOWORD(wParam));
    if (uMsg == WM_SIZE)
      std::fprintf(stderr, "WM_SIZE %d %d %d time=%.3f\n", static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam),
                   static_cast<double>(m_fAppTime));
    return CSceneApp::HandleMessage(hWnd, uMsg, wParam, lParam);
  }

 private:
  int m_nLastHalfSecond = -1;
  int m_nFrames = 0;
  int m_nLossesLeft = EnvInt("WINDOW_MODES_LOSSES", 0);
  bool m_bTraceFrames = EnvInt("WINDOW_MODES_FRAMES", 0) != 0;
  int m_nLossEvery = EnvInt("WINDOW_MODES_LOSS_EVERY", 10) > 0 ? EnvInt("WINDOW_MODES_LOSS_EVERY", 10) : 10;
};

}  // namespace

int main() {
  setvbuf(stderr, nullptr, _IOLBF, 0);
  CTracedSceneApp app;
  InitCommonControls();
  if (FAILED(app.Create(GetModuleHandleA(nullptr)))) return 0;
  return app.Run();
}
