#!/usr/bin/env bash
# Message boxes on the desktop, run inside an X server (xvfb-run) under a window
# manager: the probe's F2 shows a box with the next icon (warning, error,
# information). Each is answered another way (Escape, the window manager's
# close, Enter); each returns IDOK and none makes GTK complain on standard
# error. A screenshot of each box is left in the output folder.
set -u
probe="$1"
out="${2:-.}"
mkdir -p "$out"
log="$out/message_box_probe.log"
fail() { echo "FAIL: $*"; echo "--- probe log"; cat "$log"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/window_manager.sh
. "$here/../support/window_manager.sh"

wm=""
trap '[ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null' EXIT
start_window_manager "$out/message_box_openbox.log" || fail "the window manager did not start"

PRISM_PLATFORM=desktop "$probe" >"$log" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q READY "$log" && break; sleep 0.1; done
grep -q READY "$log" || fail "the probe's window did not come up"
id=$(xdotool search --sync --onlyvisible --name '^Prism$' | head -1)
[ -n "$id" ] || fail "no window titled Prism"

answers() { grep -c '^BOX 1$' "$log"; }
# box ICON HOW: F2, the box shows, a screenshot, then the answer.
box() {
  local before box=""
  before=$(answers)
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers F2
  for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Probe Box$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "F2 showed no message box for the $1 icon"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  for _ in $(seq 30); do xwininfo -id "$box" | grep -q IsViewable && break; sleep 0.1; done
  sleep 0.3  # the window manager's frame and the box's first paint
  import -window root "$out/message_box_$1.png" 2>/dev/null || fail "no screenshot"
  case "$2" in
    escape) xdotool key --clearmodifiers Escape ;;
    wm_close) wmctrl -i -c "$box" ;;
    enter) xdotool key --clearmodifiers Return ;;
  esac
  for _ in $(seq 50); do [ "$(answers)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(answers)" -gt "$before" ] || fail "the $1 box answered with $2 did not return IDOK"
  for _ in $(seq 30); do xdotool search --onlyvisible --name '^Probe Box$' >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Probe Box$' >/dev/null 2>&1 && fail "the $1 box stayed on the screen"
  echo "$1 box, $2: IDOK"
}

box warning escape
box error wm_close
box information enter
grep -E 'CRITICAL|assertion .* failed|Gtk-WARNING' "$log" && fail "GTK complained"
wmctrl -i -c "$id"
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || fail "probe exit code $?"
pid=
echo "PASS"
