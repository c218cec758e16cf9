# The window manager of the desktop tests (sourced by them): openbox on the X
# server in DISPLAY, for iconify, move-resize and activation through EWMH.

# start_window_manager LOG: starts openbox, its output going to LOG, and waits
# up to 30 s until it answers (wmctrl -m). openbox can exit at once when a new
# X server is not ready for it yet; it is started again then. Sets wm to its
# process id. When it never answers, prints its output on standard error and
# returns 1.
start_window_manager() {
  local wm_log=$1
  : >"$wm_log"
  openbox >>"$wm_log" 2>&1 &
  wm=$!
  for _ in $(seq 300); do
    wmctrl -m >/dev/null 2>&1 && return 0
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox >>"$wm_log" 2>&1 &
      wm=$!
    fi
    sleep 0.1
  done
  wmctrl -m >/dev/null 2>&1 && return 0
  echo "--- openbox output" >&2
  cat "$wm_log" >&2
  return 1
}
