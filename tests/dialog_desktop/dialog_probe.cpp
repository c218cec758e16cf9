// Desktop probe: the "Direct3D Settings" dialog over an owner window, three runs on
// a hand-built tree; prints the focused control, the handled commands and each result.
#include <glib.h>

#include <cstdio>

#include "dialog/tree_builder.h"
#include "prism_testing/dialog_hooks.h"
#include "settings/settings_dialog.h"

namespace {

// Shows the settings dialog three times over a plain owner window and reports on standard output
// what happens in it. Each ShowModal call holds main until the dialog ends; meanwhile the timer
// runs Poll and the message observer prints the commands. Poll keeps the last focus in a global,
// so it prints changes only.
HWND g_owner = nullptr;
int g_lastFocus = 0;

// Polled from inside the dialog's loop: reports focus changes.
gboolean Poll(gpointer) {
  HWND dialog = prism::test::ActiveDialog();
  int focus = dialog ? GetDlgCtrlID(GetFocus()) : 0;
  if (dialog && focus != g_lastFocus) std::printf("FOCUS %d\n", focus);
  // Falls back to 0 when no dialog is up, so the next run reports its first focus even if it is
  // the same control.
  g_lastFocus = dialog ? focus : 0;
  // Output to a pipe is buffered in blocks, so without the flush a reader would see the lines
  // late.
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  using namespace dialog_test;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DialogProbeOwner";
  RegisterClassA(&wc);
  RECT r{0, 0, 500, 375};
  // Grows the 500 x 375 client area to the outer window size. Left and top may turn negative,
  // hence the differences passed below.
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  g_owner = CreateWindowExA(0, "DialogProbeOwner", "Dialog Probe Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  if (!g_owner) return 1;

  TreeBuilder tree;
  tree.enumerator.UsesDepthBuffer = true;
  AdapterInfo* a = tree.AddAdapter(0, "Probe Adapter", {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                                                       {800, 600, 75, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}});
  DeviceInfo* hal = tree.AddDevice(a, D3DDEVTYPE_HAL);
  ComboFields windowed;
  windowed.multisampleTypes = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES};
  windowed.qualities = {1, 1};
  DeviceCombo* w = tree.AddCombo(hal, windowed);
  ComboFields full = windowed;
  full.windowed = false;
  DeviceCombo* f = tree.AddCombo(hal, full);
  // Reuses the fullscreen fields for a second combo, which fits the adapter's single R5G6B5 mode.
  full.adapterFormat = full.backBufferFormat = D3DFMT_R5G6B5;
  tree.AddCombo(hal, full);
  // The REF device gets a windowed combo only, so it offers nothing for fullscreen.
  tree.AddCombo(tree.AddDevice(a, D3DDEVTYPE_REF), windowed);

  D3DDeviceChoice choice{};
  choice.IsWindowed = true;
  choice.Windowed = HalfOn(a, hal, w, {1280, 1024, 60, D3DFMT_X8R8G8B8});
  choice.Fullscreen = HalfOn(a, hal, f, {800, 600, 75, D3DFMT_X8R8G8B8});

  prism::test::SetDialogMessageObserver([](HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) std::printf("DIALOG UP\n");
    if (msg == WM_COMMAND) std::printf("COMMAND %d %d\n", LOWORD(wParam), HIWORD(wParam));
    std::fflush(stdout);
  });
  g_timeout_add(40, Poll, nullptr);
  std::printf("READY\n");
  std::fflush(stdout);
  for (int run = 0; run < 3; ++run) {
    // The edited result is not copied back into choice, so each run gets a new dialog on the same
    // starting settings.
    CDeviceSettingsDialog dialog(&tree.enumerator, &choice);
    int result = dialog.ShowModal(g_owner);
    D3DDeviceChoice edited{};
    dialog.TakeChoice(&edited);
    std::printf("RESULT %d windowed=%d ms=%d vp=%d\n", result, edited.IsWindowed ? 1 : 0,
                static_cast<int>(edited.CurrentMultisampleType()), static_cast<int>(edited.CurrentVertexProcessing()));
    std::fflush(stdout);
  }
  DestroyWindow(g_owner);
  return 0;
}
