// A CD3DAppShell for tests: every hook is logged into a shared call log and
// answers with a scripted result; the shell's protected state is made public.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "shell/shell.h"
#include "support/fake_d3d.h"

// Runs the real shell logic with its overridable steps replaced by scripted answers. A test queues
// results by hook name, calls one of the shell methods made public here, and then checks the
// counts, the log and the shell's own members. The scene, device-object and frame hooks share one
// helper, while device validation has its own fixed result and its own record. The call log
// belongs to the caller and may also be written by the fake Direct3D objects, which gives one
// order across both.
class TestShell : public CD3DAppShell {
 public:
  // The log may be null; hooks are then still counted and scripted.
  explicit TestShell(fake::CallLog* log) : m_log(log) {}

  // Results of the next calls of a hook, first in first out; S_OK when empty.
  std::map<std::string, std::deque<HRESULT>> results;
  // Keyed by hook name, as in results. Reading a missing name with [] inserts a zero count.
  std::map<std::string, int> calls;
  std::deque<DWORD> behaviorFlagsAsked;  // flags ValidateDeviceCaps saw
  // Returned by each validation until the test changes it; it is not used up like the queued
  // results.
  HRESULT validateResult = S_OK;

  // Does not go through Hook, so validation appears in neither calls nor the log. The vector of
  // flags is its trace, one entry per behavior tried.
  HRESULT ValidateDeviceCaps(D3DCAPS9*, DWORD dwBehavior, D3DFORMAT) override {
    behaviorFlagsAsked.push_back(dwBehavior);
    return validateResult;
  }
  HRESULT InitScene() override { return Hook("InitScene"); }
  HRESULT InitDeviceObjects() override { return Hook("InitDeviceObjects"); }
  HRESULT RestoreVolatileObjects() override { return Hook("RestoreVolatileObjects"); }
  HRESULT StepFrame() override { return Hook("StepFrame"); }
  HRESULT RenderFrame() override { return Hook("RenderFrame"); }
  HRESULT ReleaseVolatileObjects() override { return Hook("ReleaseVolatileObjects"); }
  HRESULT DestroyDeviceObjects() override { return Hook("DestroyDeviceObjects"); }
  HRESULT ShutdownScene() override { return Hook("ShutdownScene"); }

  using CD3DAppShell::AdvanceFrame;
  using CD3DAppShell::CloseDevice;
  using CD3DAppShell::FillPresentParams;
  using CD3DAppShell::OnClientResize;
  using CD3DAppShell::OpenDevice;
  using CD3DAppShell::PickStartupSettings;
  using CD3DAppShell::ResetDevice;
  using CD3DAppShell::RunSettingsDialog;
  using CD3DAppShell::SelectFullscreenChoice;
  using CD3DAppShell::SelectWindowedChoice;
  using CD3DAppShell::SwitchWindowMode;

  using CD3DAppShell::m_BackBufferDesc;
  using CD3DAppShell::m_bDeviceObjectsCreated;
  using CD3DAppShell::m_bIconic;
  using CD3DAppShell::m_bLostDevice;
  using CD3DAppShell::m_bRunning;
  using CD3DAppShell::m_bSuppressResize;
  using CD3DAppShell::m_bVolatileObjectsReady;
  using CD3DAppShell::m_bWindowedMode;
  using CD3DAppShell::m_bZoomed;
  using CD3DAppShell::m_Choice;
  using CD3DAppShell::m_DeviceCaps;
  using CD3DAppShell::m_dwBehaviorFlags;
  using CD3DAppShell::m_dwInitialHeight;
  using CD3DAppShell::m_dwInitialWidth;
  using CD3DAppShell::m_dwWindowedStyle;
  using CD3DAppShell::m_Enumerator;
  using CD3DAppShell::m_fAppTime;
  using CD3DAppShell::m_fFrameDelta;
  using CD3DAppShell::m_fFrameRate;
  using CD3DAppShell::m_hAppWnd;
  using CD3DAppShell::m_hDetachedMenu;
  using CD3DAppShell::m_hFocusWindow;
  using CD3DAppShell::m_pDevice;
  using CD3DAppShell::m_pDirect3D;
  using CD3DAppShell::m_PresentParams;
  using CD3DAppShell::m_pszTitle;
  using CD3DAppShell::m_rcClientRect;
  using CD3DAppShell::m_rcWindowRect;
  using CD3DAppShell::m_szDeviceDesc;
  using CD3DAppShell::m_szFrameLine;

 private:
  // Counts and logs before looking up the result, so a hook scripted to fail still leaves its
  // trace. With E_FAIL queued once for "InitScene", the first call returns E_FAIL and the second
  // S_OK.
  HRESULT Hook(const std::string& name) {
    ++calls[name];
    if (m_log) m_log->push_back(name);
    auto it = results.find(name);
    // Uses find so that an unscripted hook adds no empty queue to results.
    if (it == results.end() || it->second.empty()) return S_OK;
    HRESULT hr = it->second.front();
    it->second.pop_front();
    return hr;
  }
  // Not owned; it must outlive the shell whenever it is not null.
  fake::CallLog* m_log;
};
