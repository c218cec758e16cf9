// Construction, Create with every failure path of its table, and the caps callback.
#include "shell/shell.h"
#include "shell_fixture.h"
#include "support/alloc_hook.h"

namespace shell_test {
namespace {

// Creates the shell against the fake Direct3D object and checks what Create leaves behind, both
// when it succeeds and when one stage fails. The failures follow the order of start-up: no
// Direct3D object, a failed scan, no usable device, then an error from InitScene and one from
// InitDeviceObjects. Results are read from the returned code, the message boxes, the reference
// counts and the call log shared by the shell and the fakes. The last two tests cover the caps
// check, called directly and as part of the scan. The string below is the tail that the compared
// fatal messages share.
const char kFatalLine[] = "\n\nThis sample will now exit.";

TEST_F(ShellTest, ConstructionLeavesThePlainShellPaused) {
  TestShell& s = MakeShell();
  EXPECT_EQ(&s, g_pAppShell);
  // SetUp sets the depth to 0, so this 1 is a pause taken during construction. A successful Create
  // brings it back to 0.
  EXPECT_EQ(1, g_nPauseDepth);
  EXPECT_FALSE(s.m_bRunning);
  EXPECT_TRUE(s.m_bWindowedMode);
  EXPECT_EQ(nullptr, s.m_hAppWnd);
  EXPECT_EQ(nullptr, s.m_pDirect3D);
  EXPECT_EQ(nullptr, s.m_pDevice);
  EXPECT_STREQ("D3D9 Application", s.m_pszTitle);
  EXPECT_EQ(400u, s.m_dwInitialWidth);
  EXPECT_EQ(300u, s.m_dwInitialHeight);
  EXPECT_STREQ("", s.m_szDeviceDesc);
  EXPECT_STREQ("", s.m_szFrameLine);
  EXPECT_EQ(0u, s.m_dwBehaviorFlags);
  EXPECT_EQ(0.0f, s.m_fAppTime);
}

TEST_F(ShellTest, CreateBuildsWindowDeviceAndHooksInOrderThenRuns) {
  TestShell& s = MakeShell();
  s.m_Enumerator.UsesDepthBuffer = true;
  ASSERT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));

  // InitScene comes after the adapter queries but before CreateDevice, so a scene has no device to
  // use there. The two later hooks run with the device in place, InitDeviceObjects first.
  EXPECT_EQ((Log{"d3d.GetAdapterDisplayMode 0", "d3d.GetAdapterDisplayMode 0", "InitScene", "d3d.CreateDevice HAL",
                 "InitDeviceObjects", "RestoreVolatileObjects"}),
            log);
  EXPECT_EQ(0, g_nPauseDepth);
  EXPECT_TRUE(s.m_bRunning);
  EXPECT_TRUE(s.m_bDeviceObjectsCreated);
  EXPECT_TRUE(s.m_bVolatileObjectsReady);

  ASSERT_NE(nullptr, s.m_hAppWnd);
  EXPECT_EQ(s.m_hAppWnd, s.m_hFocusWindow);
  RECT rcClient;
  GetClientRect(s.m_hAppWnd, &rcClient);
  // The initial 400 by 300 is the size of the client area; the outer window is larger by its
  // frame, caption and menu. The back buffer checked further down has the client size too.
  EXPECT_EQ(400, rcClient.right - rcClient.left);
  EXPECT_EQ(300, rcClient.bottom - rcClient.top);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(s.m_hAppWnd, GWL_STYLE)), s.m_dwWindowedStyle);
  // The window manager adds WS_CLIPSIBLINGS to a top-level window by itself, so that bit is masked
  // out before the comparison.
  EXPECT_EQ(static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_VISIBLE), s.m_dwWindowedStyle & ~WS_CLIPSIBLINGS);
  CHAR title[64];
  GetWindowTextA(s.m_hAppWnd, title, 64);
  EXPECT_STREQ("D3D9 Application", title);
  WNDCLASSA wc;
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "D3D Window", &wc));
  EXPECT_EQ(ShellWndProc, wc.lpfnWndProc);
  EXPECT_EQ(0u, wc.style);
  EXPECT_EQ(0, wc.cbClsExtra);
  EXPECT_EQ(0, wc.cbWndExtra);
  EXPECT_EQ(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), wc.hbrBackground);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), wc.hCursor);
  EXPECT_EQ(nullptr, wc.lpszMenuName);
  EXPECT_NE(nullptr, GetMenu(s.m_hAppWnd)) << "menu 141 on the window";

  ASSERT_EQ(1u, d3d.creations.size());
  const fake::Direct3D::Creation& c = d3d.creations[0];
  EXPECT_EQ(0u, c.adapter);
  EXPECT_EQ(D3DDEVTYPE_HAL, c.type);
  EXPECT_EQ(s.m_hAppWnd, c.focus);
  // The pure device flag comes on top of hardware vertex processing: 0x40 | 0x10 = 0x50, the value
  // the caps table expects for PURE_HARDWARE_VP.
  EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE), c.behavior);
  EXPECT_EQ(c.behavior, s.m_dwBehaviorFlags);
  EXPECT_EQ(400u, s.m_BackBufferDesc.Width);
  EXPECT_EQ(300u, s.m_BackBufferDesc.Height);
  EXPECT_STREQ("HAL (pure hw vp): Fake Adapter", s.m_szDeviceDesc);
  EXPECT_TRUE(prism::test::MessageBoxes().empty());
}

TEST_F(ShellTest, SuppliedWindowIsUsedAsIsAndFocusWindowKept) {
  // A derived class that supplies its own window and focus window before Create.
  TestShell& s = MakeShell();
  // A WS_POPUP window without border or caption has a client area as large as itself, so this 320
  // by 200 must come back as the back buffer size.
  HWND hOwn = PlainWindow("mine", WS_POPUP | WS_VISIBLE, 10, 20, 320, 200);
  ASSERT_NE(nullptr, hOwn);
  HWND hFocus = PlainWindow("focus", WS_POPUP, 0, 0, 10, 10);
  s.m_hAppWnd = hOwn;
  s.m_hFocusWindow = hFocus;
  ASSERT_EQ(S_OK, s.Create(GetModuleHandleA(nullptr)));
  EXPECT_EQ(hOwn, s.m_hAppWnd);
  EXPECT_EQ(hFocus, s.m_hFocusWindow);
  EXPECT_EQ(hFocus, d3d.creations.at(0).focus);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hOwn, GWL_STYLE)), s.m_dwWindowedStyle);
  RECT rc;
  GetWindowRect(hOwn, &rc);
  EXPECT_EQ(rc.left, s.m_rcWindowRect.left);
  EXPECT_EQ(320u, d3d.creations.at(0).params.BackBufferWidth);
  EXPECT_EQ(200u, d3d.creations.at(0).params.BackBufferHeight);
}

TEST_F(ShellTest, NoDirect3DIsFatalWithoutAWindow) {
  // SetUp has already installed CreateFake, so the replacement is made here, before Create calls
  // through the pointer. TearDown puts Direct3DCreate9 back.
  g_pfnCreateDirect3D = CreateNothing;
  TestShell& s = MakeShell();
  EXPECT_EQ(SHELLERR_DIRECT3D_UNAVAILABLE, s.Create(GetModuleHandleA(nullptr)));
  ASSERT_EQ(1u, prism::test::MessageBoxes().size());
  const auto& box = prism::test::MessageBoxes()[0];
  EXPECT_EQ(std::string("Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
                        "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
                        "was compiled with header files that match\nthe installed DirectX DLLs.") +
                kFatalLine,
            box.text);
  EXPECT_EQ("D3D9 Application", box.caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), box.type & MB_ICONMASK);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(nullptr, s.m_hAppWnd);
  EXPECT_TRUE(g_bFatalReported);
}

TEST_F(ShellTest, FailedScanIsFatalAndReleasesDirect3DBeforeAnyWindowExists) {
  TestShell& s = MakeShell();
  // Armed after MakeShell, so the allocation of the shell itself is not the one that fails. The
  // hook is reset before the checks, which allocate strings and vectors of their own.
  alloc_hook::FailNthObject(0);  // the scan's first record allocation
  HRESULT hr = s.Create(GetModuleHandleA(nullptr));
  alloc_hook::Reset();
  EXPECT_EQ(E_OUTOFMEMORY, hr);
  EXPECT_EQ((std::vector<std::string>{std::string("Not enough memory.") + kFatalLine}), Boxes());
  EXPECT_EQ(nullptr, s.m_pDirect3D);
  EXPECT_EQ(0u, d3d.refCount);
  EXPECT_EQ(nullptr, s.m_hAppWnd) << "the scan runs before the window exists";
  EXPECT_EQ(0, s.calls["ShutdownScene"]) << "no window, so no close handling";
}

TEST_F(ShellTest, NoUsableDeviceIsFatalAndClosesTheWindow) {
  // The type checks all fail, yet the scan itself completes. The error comes later, when the
  // window already exists, which is why ShutdownScene is expected once here and not at all after a
  // failed scan.
  d3d.checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) { return D3DERR_NOTAVAILABLE; };
  TestShell& s = MakeShell();
  EXPECT_EQ(SHELLERR_NO_USABLE_DEVICE, s.Create(GetModuleHandleA(nullptr)));
  EXPECT_EQ((std::vector<std::string>{std::string("Could not find any compatible Direct3D\ndevices.") + kFatalLine}),
            Boxes());
  EXPECT_EQ(nullptr, s.m_pDirect3D);
  EXPECT_EQ(0u, d3d.refCount) << "released once, by Create";
  EXPECT_EQ(nullptr, s.m_hAppWnd) << "the fatal report closed the window";
  EXPECT_EQ(0, s.calls["InitScene"]);
  EXPECT_EQ(1, s.calls["ShutdownScene"]);
}

TEST_F(ShellTest, InitSceneFailureIsFatalBeforeAnyDevice) {
  TestShell& s = MakeShell();
  s.results["InitScene"] = {E_FAIL};
  EXPECT_EQ(E_FAIL, s.Create(GetModuleHandleA(nullptr)));
  EXPECT_TRUE(d3d.creations.empty());
  // E_FAIL gets the generic text, while Create still returns the hook's code unchanged.
  EXPECT_EQ((std::vector<std::string>{
                std::string("Generic application error. Enable\ndebug output for detailed information.") +
                kFatalLine}),
            Boxes());
  EXPECT_EQ(0u, d3d.refCount);
  EXPECT_EQ(nullptr, s.m_hAppWnd);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message) << "the close handling posted the quit message";
}

TEST_F(ShellTest, MissingMediaInInitDeviceObjectsIsFatalWithoutFallBack) {
  TestShell& s = MakeShell();
  // This hook runs after CreateDevice, so a device exists when the error comes back and both
  // reference counts below must fall to 0 again.
  s.results["InitDeviceObjects"] = {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), s.Create(GetModuleHandleA(nullptr)));
  EXPECT_EQ((std::vector<std::string>{std::string("Could not load required media.") + kFatalLine}), Boxes());
  EXPECT_EQ(1u, d3d.creations.size()) << "no reference fall-back for a missing file";
  EXPECT_EQ(0u, d3d.refCount);
  EXPECT_EQ(0u, Device()->refCount);
}

TEST_F(ShellTest, CapsCallbackTurnsVertexProcessingIntoBehaviourFlags) {
  TestShell& s = MakeShell();
  // The flags are D3DCREATE bits. The types 4 and -1 match no named row and give 0, but the scene
  // is still asked and its answer still decides.
  const struct {
    int type;
    DWORD flags;
  } table[] = {{SOFTWARE_VP, 0x20}, {MIXED_VP, 0x80}, {HARDWARE_VP, 0x40}, {PURE_HARDWARE_VP, 0x50}, {4, 0}, {-1, 0}};
  D3DCAPS9 caps = {};
  for (const auto& row : table) {
    // Cleared per row, because the two later calls of a row add entries as well and the size check
    // below expects just the first.
    s.behaviorFlagsAsked.clear();
    s.validateResult = S_OK;
    EXPECT_TRUE(ForwardCapsCheck(&caps, static_cast<VertexProcessingType>(row.type), D3DFMT_X8R8G8B8));
    ASSERT_EQ(1u, s.behaviorFlagsAsked.size());
    EXPECT_EQ(row.flags, s.behaviorFlagsAsked[0]) << "type " << row.type;
    // S_FALSE is 1, a success code like S_OK, so the answer is judged by its sign: 0 and 1 accept,
    // the negative E_FAIL refuses.
    s.validateResult = S_FALSE;
    EXPECT_TRUE(ForwardCapsCheck(&caps, static_cast<VertexProcessingType>(row.type), D3DFMT_X8R8G8B8))
        << "a success code other than S_OK accepts";
    s.validateResult = E_FAIL;
    EXPECT_FALSE(ForwardCapsCheck(&caps, static_cast<VertexProcessingType>(row.type), D3DFMT_X8R8G8B8));
  }
}

TEST_F(ShellTest, CreateAsksTheScenesCapsCheckDuringTheScan) {
  TestShell& s = MakeShell();
  // The fake offers its devices as usual here, so the refusal comes from the scene alone and ends
  // in the same error as having no device.
  s.validateResult = E_FAIL;  // refuses everything: no usable device
  EXPECT_EQ(SHELLERR_NO_USABLE_DEVICE, s.Create(GetModuleHandleA(nullptr)));
  EXPECT_FALSE(s.behaviorFlagsAsked.empty());
}

}  // namespace
}  // namespace shell_test
