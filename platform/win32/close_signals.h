// SIGINT and SIGTERM (Ctrl+C, kill) as a close request: the first becomes
// WM_CLOSE to the application window the next time the queue is looked at,
// so the normal shut-down runs (the device released, the capture written); a
// second ends the process at once, as the signal alone would have.
#pragma once

namespace prism::win32 {

// Installs the handlers, once, at the window layer's first use. A signal that
// is not at its default then (ignored, as a background job's SIGINT is, or
// handled by the program itself) is left as it is.
void InstallCloseSignals();

// True from a close signal's arrival until CloseSignalHandled, which the
// queue calls once it has posted the WM_CLOSE (there may be no window yet).
bool CloseSignalPending();
void CloseSignalHandled();

// Readable after a close signal, for a backend that waits on file descriptors;
// DrainCloseSignalWakeFd empties it again.
int CloseSignalWakeFd();
void DrainCloseSignalWakeFd();

}  // namespace prism::win32
