// CD3DAppShell: the application's base class. It owns the window, the Direct3D
// object and device, the enumeration and the settings in force, runs the
// message loop and the device lifecycle, and calls the scene through hooks.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "enumeration/device_enumerator.h"
#include "settings/device_choice.h"
#include "shell/shell_codes.h"

class CD3DAppShell {
 public:
  // Leaves the application paused (depth 1) with no window, no Direct3D object, no device.
  CD3DAppShell();

  // --- Virtual operations, in slot order -------------------------------------

  // Window style and menu for the current mode: the windowed style with the menu
  // on, or the fullscreen pop-up style with the menu detached. Always S_OK.
  virtual HRESULT AdjustWindowForMode();
  // Called by the frame step after RenderFrame and before Present; about once a
  // second rebuilds m_fFrameRate and m_szFrameLine.
  virtual void UpdateFrameStats();

  // Hook: asked during the enumeration, before any window or device exists, for
  // every vertex-processing type of every combination. A failure code removes
  // that type from the combination. Base: accept.
  virtual HRESULT ValidateDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT backBufferFormat);
  // Hook: called once by Create, after the window exists and the clock started,
  // before any device exists.
  virtual HRESULT InitScene();
  // Hook: called after a device is created (m_pDevice, m_DeviceCaps and
  // m_BackBufferDesc are valid). Objects that survive a reset are made here and
  // live until DestroyDeviceObjects. May be followed by DestroyDeviceObjects
  // although it failed half-way.
  virtual HRESULT InitDeviceObjects();
  // Hook: called after InitDeviceObjects and after every reset, with
  // m_BackBufferDesc describing the new back buffer. Default-pool objects and
  // recorded state are made here and live until the next ReleaseVolatileObjects.
  virtual HRESULT RestoreVolatileObjects();
  // Hook: once per frame before RenderFrame; m_fAppTime and m_fFrameDelta are set.
  virtual HRESULT StepFrame();
  // Hook: draws one frame; the shell presents it. Also called for a paint while paused.
  virtual HRESULT RenderFrame();
  // Hook: before every reset, in CloseDevice, and after a failed restore; must
  // tolerate objects that were only partly made.
  virtual HRESULT ReleaseVolatileObjects();
  // Hook: before the device is released, and after a failed InitDeviceObjects.
  virtual HRESULT DestroyDeviceObjects();
  // Hook: on WM_CLOSE, after the device and the Direct3D object are released.
  virtual HRESULT ShutdownScene();

  // Everything up to the first frame; failures are reported as fatal.
  virtual HRESULT Create(HINSTANCE hInstance);
  // The message loop; returns the quit message's value.
  virtual INT Run();
  // The shell's answer to every message of the application window.
  virtual LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Adds (true) or removes (false) one pause; callers pair the two.
  virtual void SetPaused(bool bPause);
  // Destroys the enumeration tree with m_Enumerator.
  virtual ~CD3DAppShell();

  CD3DAppShell(const CD3DAppShell&) = delete;
  CD3DAppShell& operator=(const CD3DAppShell&) = delete;

  // The one way a failure reaches the user; returns hr unchanged.
  HRESULT ReportFailure(HRESULT hr, ReportMode mode);

 protected:
  // Start-up choice and presentation parameters.
  HRESULT PickStartupSettings();
  bool SelectWindowedChoice(bool bRequireHal, bool bRequireRef);
  bool SelectFullscreenChoice(bool bRequireHal, bool bRequireRef);
  void FillPresentParams();

  // Device lifecycle.
  HRESULT OpenDevice();
  HRESULT ResetDevice();
  void CloseDevice();

  // Frames, window size and mode switches.
  HRESULT AdvanceFrame();
  HRESULT OnClientResize();
  HRESULT SwitchWindowMode();
  HRESULT RunSettingsDialog();

  CD3DEnumerator m_Enumerator;
  D3DDeviceChoice m_Choice;
  bool m_bWindowedMode;
  bool m_bRunning;
  bool m_bLostDevice;
  bool m_bIconic;
  bool m_bZoomed;
  bool m_bSuppressResize;
  bool m_bDeviceObjectsCreated;
  bool m_bVolatileObjectsReady;
  D3DPRESENT_PARAMETERS m_PresentParams;
  HWND m_hAppWnd;
  HWND m_hFocusWindow;
  HMENU m_hDetachedMenu;
  IDirect3D9* m_pDirect3D;
  IDirect3DDevice9* m_pDevice;
  D3DCAPS9 m_DeviceCaps;
  D3DSURFACE_DESC m_BackBufferDesc;
  DWORD m_dwBehaviorFlags;
  DWORD m_dwWindowedStyle;
  RECT m_rcWindowRect;
  RECT m_rcClientRect;
  FLOAT m_fAppTime;
  FLOAT m_fFrameDelta;
  FLOAT m_fFrameRate;
  CHAR m_szDeviceDesc[90];
  CHAR m_szFrameLine[90];
  const CHAR* m_pszTitle;
  DWORD m_dwInitialWidth;
  DWORD m_dwInitialHeight;

 private:
  void ReleaseDirect3D();
  void ReadBackBufferDesc();
  void BuildDeviceDesc(const DeviceInfo* pDeviceInfo, const AdapterInfo* pAdapterInfo, DWORD dwBehavior);
  void PlaceWindowAtWindowRect();
  void ApplySizeMessage(WPARAM wSizeType);
  void RememberWindowedPlacement();

  friend bool ForwardCapsCheck(D3DCAPS9* pCaps, VertexProcessingType vertexProcessing, D3DFORMAT backBufferFormat);
};

// Process-wide state of the shell; all zero at program start.
extern CD3DAppShell* g_pAppShell;  // the most recently constructed application object
extern INT g_nPauseDepth;
extern FLOAT g_fLastRateTime;
extern DWORD g_dwFramesSinceRate;
extern bool g_bFatalReported;

// The factory Create calls for the Direct3D object; Direct3DCreate9 unless a
// test puts a fake in its place.
extern IDirect3D9*(WINAPI* g_pfnCreateDirect3D)(UINT sdkVersion);

// Window procedure of the "D3D Window" class: forwards to g_pAppShell's HandleMessage.
LRESULT CALLBACK ShellWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The enumeration's caps callback: forwards to g_pAppShell's ValidateDeviceCaps.
bool ForwardCapsCheck(D3DCAPS9* pCaps, VertexProcessingType vertexProcessing, D3DFORMAT backBufferFormat);
// Behaviour flags of device creation for a vertex-processing type; 0 for unknown types.
DWORD BehaviorFlagsOf(VertexProcessingType vertexProcessing);
// Copies at most cchRoom bytes of pszSrc to the end of pszDst without splitting
// a double-byte character (isLeadByte tells the lead bytes of the code page).
void AppendWithoutSplitting(CHAR* pszDst, const CHAR* pszSrc, int cchRoom, BOOL(WINAPI* isLeadByte)(BYTE));
