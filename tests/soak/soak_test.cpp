// Soak of the real scene on the headless device: a seeded random run of frames
// with resizes, minimise/restore, Alt+Enter, focus changes, forced device losses
// and F2 dialogs accepted (sometimes with a changed setting) or cancelled. At the
// end no message box was shown, every device reference is released, no GL error
// was raised and the resident memory stopped growing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "prism_testing/device_hooks.h"
#include "prism_testing/dialog_hooks.h"
#include "prism_testing/window_hooks.h"
#include "scene/scene.h"
#include "settings/settings_dialog.h"
#include "shell/shell.h"
#include "support/memory_use.h"

namespace {

namespace fs = std::filesystem;

class SoakScene : public CSceneApp {
 public:
  HRESULT Step() { return AdvanceFrame(); }
  IDirect3DDevice9* Device() const { return m_pDevice; }
  IDirect3D9* Direct3D() const { return m_pDirect3D; }
  HWND Window() const { return m_hAppWnd; }
  bool Running() const { return m_bRunning; }
  bool Windowed() const { return m_bWindowedMode; }
  D3DDeviceChoice Choice() const { return m_Choice; }

  // Back to the start-up settings in a window, with a new device, as the
  // settings dialog does, so memory is compared in the same configuration.
  HRESULT BackToStart(const D3DDeviceChoice& start) {
    if (!m_bWindowedMode) {
      HRESULT hr = SwitchWindowMode();
      if (FAILED(hr)) return hr;
    }
    m_Choice = start;
    m_bWindowedMode = true;
    CloseDevice();
    return OpenDevice();
  }
};

long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// A scratch folder with the committed media, entered for the run (the scene
// opens hlsl.fx from the current directory).
class MediaFolder {
 public:
  MediaFolder() : m_saved(fs::current_path()) {
    char pattern[] = "/tmp/prism-soak-XXXXXX";
    if (!mkdtemp(pattern)) return;
    m_path = pattern;
    for (const char* name : {"ewer.x", "ewer_glaze.png", "hlsl.fx"}) fs::copy_file(fs::path(PRISM_SOURCE_ROOT) / "media" / name, m_path / name);
    fs::current_path(m_path);
  }
  ~MediaFolder() {
    std::error_code ec;
    fs::current_path(m_saved, ec);
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  bool ok() const { return !m_path.empty(); }

 private:
  fs::path m_saved, m_path;
};

// The shell's own loop, one pass at a time: every waiting message through the
// accelerators, then one frame when running. False once the quit message came.
bool PumpWithAccelerators(HWND window, HACCEL accel) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    if (!window || !accel || !TranslateAcceleratorA(window, accel, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

struct Counts {
  int resizes = 0, minimises = 0, switches = 0, focusChanges = 0, losses = 0, dialogsAccepted = 0, dialogsChanged = 0,
      dialogsCancelled = 0;
};

// What the next dialog does: cancel, or change one of its settings at random and accept.
struct DialogPlan {
  std::mt19937* random = nullptr;
  bool accept = false;
  Counts* counts = nullptr;
  std::string done;  // what the last dialog did, for the event history
};

bool AnswerDialog(HWND dialog, DialogPlan& plan) {
  std::mt19937& random = *plan.random;
  if (!plan.accept) {
    ++plan.counts->dialogsCancelled;
    plan.done = "dialog: cancel";
    prism::test::UserClickButton(dialog, IDCANCEL);
    return false;
  }
  // The settings a user plays with; the adapter format, resolution and refresh
  // rate only count in fullscreen, so the radio buttons are part of the play.
  static const int kCombos[] = {IDC_DEVICE_COMBO,          IDC_RESOLUTION_COMBO,      IDC_MULTISAMPLE_COMBO,
                                IDC_BACKBUFFERFORMAT_COMBO, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO,
                                IDC_VERTEXPROCESSING_COMBO, IDC_PRESENTINTERVAL_COMBO};
  const int pick = static_cast<int>(random() % 10);
  if (pick < 7) {
    HWND combo = GetDlgItem(dialog, kCombos[pick]);
    const int count = combo ? static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) : 0;
    const int item = count > 1 ? static_cast<int>(random() % count) : 0;
    if (count > 1 && prism::test::UserSelectItem(dialog, kCombos[pick], item)) {
      ++plan.counts->dialogsChanged;
      plan.done = "dialog: combo " + std::to_string(kCombos[pick]) + " item " + std::to_string(item) + " of " + std::to_string(count) + ", OK";
    }
  } else if (pick == 7) {
    const int button = random() % 2 ? IDC_WINDOW : IDC_FULLSCREEN;
    if (prism::test::UserClickButton(dialog, button)) {
      ++plan.counts->dialogsChanged;
      plan.done = std::string("dialog: ") + (button == IDC_WINDOW ? "windowed" : "fullscreen") + ", OK";
    }
  }
  if (plan.done.empty()) plan.done = "dialog: OK unchanged";
  ++plan.counts->dialogsAccepted;
  prism::test::UserClickButton(dialog, IDOK);
  return false;
}

TEST(SceneSoak, RandomResizesSwitchesLossesAndDialogsLeaveNothingBehind) {
  const long frameTarget = EnvNumber("PRISM_SOAK_FRAMES", 1500);
  const unsigned seed = static_cast<unsigned>(EnvNumber("PRISM_SOAK_SEED", 20261221));
  setenv("PRISM_GL_DEBUG", "1", 1);
  prism::test::ResetWindowSystem();
  g_nPauseDepth = 0;
  g_bFatalReported = false;
  MediaFolder media;
  ASSERT_TRUE(media.ok());

  std::mt19937 random(seed);
  Counts counts;
  DialogPlan plan{&random, false, &counts, {}};
  prism::test::SetDialogHook([&plan](HWND dialog) { return AnswerDialog(dialog, plan); });
  const unsigned glErrorsBefore = prism::test::GLErrorCount();

  std::vector<prism::test::MemoryUse> memory;  // sampled every tenth of the run in the start-up configuration
  long frames = 0, passes = 0;
  ULONG direct3DLeft = 99;
  {
    SoakScene app;
    ASSERT_EQ(S_OK, app.Create(GetModuleHandleA(nullptr)));
    HACCEL accel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(SHELL_RES_ACCELERATORS));
    ASSERT_NE(accel, nullptr);
    HWND window = app.Window();
    RECT startClient{};
    GetClientRect(window, &startClient);
    const D3DDeviceChoice start = app.Choice();
    const long checkEvery = frameTarget / 10 > 0 ? frameTarget / 10 : 1;
    long nextCheck = checkEvery;
    long restoreAt = -1, endLossAt = -1;
    IDirect3DDevice9* lostDevice = nullptr;
    // The latest events, shown with any failure so it can be replayed by hand.
    std::vector<std::string> history;
    auto note = [&](std::string event) {
      history.push_back("frame " + std::to_string(frames) + ": " + event);
      if (history.size() > 12) history.erase(history.begin());
    };
    auto recent = [&] {
      std::string text = "\nrecent events:";
      for (const std::string& e : history) text += "\n  " + e;
      return text;
    };

    while (frames < frameTarget) {
      ASSERT_LT(++passes, frameTarget * 4) << "the loop stopped producing frames at frame " << frames << recent();
      ASSERT_TRUE(prism::test::MessageBoxes().empty())
          << "frame " << frames << ": " << prism::test::MessageBoxes().front().text << recent();
      if (restoreAt >= 0) {
        if (passes >= restoreAt) {
          prism::test::InjectRestore(window);
          note("restore");
          restoreAt = -1;
        }
      } else if (random() % 16 == 0) {
        // While a loss lasts only the focus moves: every other event resets the
        // device, and a reset of a lost device fails, which the shell reports
        // as fatal.
        const unsigned event = random() % 8;
        // A fullscreen window has no frame to drag.
        const bool blocked = (lostDevice && event != 4) || (!app.Windowed() && event < 2);
        switch (blocked ? 8 : event) {
          case 0:
          case 1: {
            const int w = 160 + static_cast<int>(random() % 860), h = 120 + static_cast<int>(random() % 650);
            const int steps = 1 + static_cast<int>(random() % 4);
            note("resize to " + std::to_string(w) + "x" + std::to_string(h) + " in " + std::to_string(steps) + " steps");
            prism::test::InjectUserResize(window, w, h, steps);
            ++counts.resizes;
            break;
          }
          case 2:
            note("minimise");
            prism::test::InjectMinimize(window);
            restoreAt = passes + 1 + static_cast<long>(random() % 12);
            ++counts.minimises;
            break;
          case 3:
            note("Alt+Enter");
            prism::test::InjectKeyPress(VK_RETURN, true);
            ++counts.switches;
            break;
          case 4:
            note("focus away and back");
            prism::test::InjectFocus(window, false);
            prism::test::InjectFocus(window, true);
            ++counts.focusChanges;
            break;
          case 5:
          case 6:
            if (!lostDevice && app.Device() && prism::test::ForceDeviceLoss(app.Device())) {
              note("device loss");
              lostDevice = app.Device();
              endLossAt = frames + 1 + static_cast<long>(random() % 20);
              ++counts.losses;
            }
            break;
          case 7:
            plan.accept = random() % 2 == 0;
            note(plan.accept ? "F2, accept" : "F2, cancel");
            prism::test::InjectKeyPress(VK_F2);
            break;
          default:
            break;
        }
      }
      if (lostDevice && frames >= endLossAt) {
        // The loss ends on the device that was lost, even if a dialog replaced it meanwhile.
        if (lostDevice == app.Device()) prism::test::EndDeviceLoss(lostDevice);
        note("loss ends");
        lostDevice = nullptr;
      }
      const bool pumped = PumpWithAccelerators(window, accel);
      if (!plan.done.empty()) {
        note(plan.done);
        plan.done.clear();
      }
      ASSERT_TRUE(pumped) << "the application quit at frame " << frames << recent();
      ASSERT_EQ(window, app.Window());
      if (app.Running()) {
        ASSERT_EQ(S_OK, app.Step()) << "frame " << frames << recent();
        ++frames;
      }
      if (frames >= nextCheck && !lostDevice && restoreAt < 0 && app.Running()) {
        nextCheck += checkEvery;
        ASSERT_EQ(S_OK, app.BackToStart(start)) << recent();
        prism::test::InjectUserResize(window, startClient.right, startClient.bottom);
        for (int i = 0; i < 5; ++i) {
          ASSERT_TRUE(PumpWithAccelerators(window, accel));
          ASSERT_EQ(S_OK, app.Step());
        }
        note("back to the start-up settings");
        memory.push_back(prism::test::MemoryUse::Now());
      }
    }
    DestroyAcceleratorTable(accel);
    for (const auto& box : prism::test::MessageBoxes()) ADD_FAILURE() << "message box: " << box.text;
    prism::test::ClearMessageBoxes();

    // The shell reports a device still referenced after its own release with a
    // message box; the Direct3D object is checked by holding one more
    // reference through the shut-down, which must then be the last.
    IDirect3D9* direct3D = app.Direct3D();
    ASSERT_NE(direct3D, nullptr);
    direct3D->AddRef();
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Device(), nullptr);
    direct3DLeft = direct3D->Release();
    for (const auto& box : prism::test::MessageBoxes()) ADD_FAILURE() << "message box at shut-down: " << box.text;
  }
  g_pAppShell = nullptr;
  prism::test::SetDialogHook(nullptr);
  unsetenv("PRISM_GL_DEBUG");
  EXPECT_EQ(direct3DLeft, 0u) << "Direct3D references left after shut-down";
  EXPECT_EQ(glErrorsBefore, prism::test::GLErrorCount()) << "GL errors during the soak";

  std::printf("soak: seed %u, %ld frames in %ld passes; %d resizes, %d minimises, %d Alt+Enter, %d focus changes, %d losses, "
              "%d dialogs accepted (%d with a change), %d cancelled\n",
              seed, frames, passes, counts.resizes, counts.minimises, counts.switches, counts.focusChanges, counts.losses,
              counts.dialogsAccepted, counts.dialogsChanged, counts.dialogsCancelled);
  std::printf("soak: resident kB / heap kB in use at each tenth:");
  for (const auto& m : memory) std::printf(" %ld/%zu", m.residentKilobytes, m.heapBytes / 1024);
  std::printf("\n");
  EXPECT_GT(counts.resizes + counts.minimises + counts.switches + counts.losses, 0);
  ASSERT_GE(memory.size(), 4u);
  // Flat: over the second half of the run (caches of the driver and the allocator have
  // settled) and the end, in the same configuration, the heap in use and the
  // resident size stay within a small margin.
  prism::test::ExpectMemoryFlat(memory[memory.size() / 2], memory.back());
  prism::test::ResetWindowSystem();
}

}  // namespace

namespace {

// Runs the scene through a fixed sequence of events, one frame after each.
class SceneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    g_nPauseDepth = 0;
    g_bFatalReported = false;
    ASSERT_TRUE(m_media.ok());
    m_app = std::make_unique<SoakScene>();
    ASSERT_EQ(S_OK, m_app->Create(GetModuleHandleA(nullptr)));
    m_accel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(SHELL_RES_ACCELERATORS));
  }
  void TearDown() override {
    if (m_accel) DestroyAcceleratorTable(m_accel);
    if (m_app && m_app->Window()) SendMessageA(m_app->Window(), WM_CLOSE, 0, 0);
    m_app.reset();
    g_pAppShell = nullptr;
    prism::test::ResetWindowSystem();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(PumpWithAccelerators(m_app->Window(), m_accel));
      if (m_app->Running()) {
        ASSERT_EQ(S_OK, m_app->Step());
      }
    }
  }
  std::string Boxes() const {
    std::string text;
    for (const auto& box : prism::test::MessageBoxes()) text += box.text + "\n";
    return text;
  }

  MediaFolder m_media;
  std::unique_ptr<SoakScene> m_app;
  HACCEL m_accel = nullptr;
};

// Alt+Tab away from fullscreen and back: the minimised fullscreen device is
// lost; on restore the client area of the fullscreen window must be a mode the
// adapter lists, or the shell's reset for the new size fails and it closes.
TEST_F(SceneRun, FullscreenMinimiseAndRestoreKeepsRunning) {
  HWND window = m_app->Window();
  prism::test::InjectKeyPress(VK_RETURN, true);
  Frames(5);
  ASSERT_FALSE(m_app->Windowed());
  prism::test::InjectMinimize(window);
  Frames(3);
  EXPECT_EQ(m_app->Device()->TestCooperativeLevel(), D3DERR_DEVICELOST);
  prism::test::InjectRestore(window);
  Frames(5);
  EXPECT_EQ(Boxes(), "");
  ASSERT_EQ(window, m_app->Window()) << "the application closed";
  EXPECT_EQ(m_app->Device()->TestCooperativeLevel(), D3D_OK);
  EXPECT_FALSE(m_app->Windowed());
}

}  // namespace

namespace {

// A drag of the frame while the device is lost: the reset for the new size
// cannot be made yet, so it waits for the loop's loss probe, which resets the
// device at the new size once the loss ends. No message, nothing closes.
TEST_F(SceneRun, ResizeWhileTheDeviceIsLostWaitsForTheDevice) {
  HWND window = m_app->Window();
  IDirect3DDevice9* device = m_app->Device();
  ASSERT_TRUE(prism::test::ForceDeviceLoss(device));
  Frames(3);
  prism::test::InjectUserResize(window, 640, 480);
  Frames(3);
  EXPECT_EQ(Boxes(), "");
  ASSERT_EQ(window, m_app->Window()) << "the application closed";
  prism::test::EndDeviceLoss(device);
  Frames(3);
  EXPECT_EQ(m_app->Device()->TestCooperativeLevel(), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(D3D_OK, m_app->Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  back->Release();
  EXPECT_EQ(640u, desc.Width);
  EXPECT_EQ(480u, desc.Height);
  EXPECT_EQ(Boxes(), "");
}

}  // namespace
