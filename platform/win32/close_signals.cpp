// Close signals: the handler only counts and writes one byte to a pipe (both
// safe in a signal handler); the message queue turns the count into WM_CLOSE.
#include "win32/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace prism::win32 {
namespace {

volatile sig_atomic_t g_received = 0;
sig_atomic_t g_taken = 0;  // the main thread's count of requests handed out
int g_wake[2] = {-1, -1};

void OnCloseSignal(int signal) {
  if (g_received > 0) {
    // The second: end now, by the signal itself.
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  g_received = 1;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_wake[1], &byte, 1);
  }
}

}  // namespace

int CloseSignalWakeFd() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  return g_wake[0];
}

void DrainCloseSignalWakeFd() {
  char bytes[16];
  if (g_wake[0] >= 0)
    while (read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
}

void InstallCloseSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  CloseSignalWakeFd();
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  // Interrupted reads and writes resume; a wait (poll, nanosleep) returns.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0) continue;
    const bool isDefault = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL;
    if (!isDefault) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool CloseSignalPending() { return g_received != g_taken; }

void CloseSignalHandled() { g_taken = g_received; }

}  // namespace prism::win32
