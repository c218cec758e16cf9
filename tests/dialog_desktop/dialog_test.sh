#!/usr/bin/env bash
# The settings dialog on the desktop under Xvfb with a window manager, driven by
# xdotool: keyboard and mouse on a probe's dialog, then F2 in the real viewer.

# First the probe: "Direct3D Settings" comes up over its owner, Tab walks the tab
# order (skipping the lists a windowed mode disables), Alt+letter reaches the
# labelled control, Esc and the close box cancel, Enter accepts. Then the viewer:
# F2, a multisample type chosen with the keyboard, Enter; the viewer keeps running
# on its new device. Screenshots are left in the output folder.
set -u
probe="$1"
viewer="$2"
media="$3"
out="${4:-.}"
mkdir -p "$out"
log="$out/dialog_probe.log"
fail() { echo "FAIL: $*"; echo "--- probe log"; cat "$log"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/window_manager.sh
. "$here/../support/window_manager.sh"

wm=""
trap '[ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null' EXIT
start_window_manager "$out/dialog_openbox.log" || fail "the window manager did not start"

PRISM_PLATFORM=desktop "$probe" >"$log" 2>&1 &
pid=$!

expect_count() {  # waits until the log holds a line at least N times
  for _ in $(seq 150); do [ "$(grep -cx "$1" "$log")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "expected '$1' (x$2)"
}
last_focus() { grep '^FOCUS ' "$log" | tail -1 | cut -d' ' -f2; }
expect_focus() {
  for _ in $(seq 100); do [ "$(last_focus)" = "$1" ] && return 0; sleep 0.1; done
  fail "expected the focus on $1, it is on $(last_focus)"
}
find_dialog() {
  dlg=$(xdotool search --sync --onlyvisible --name '^Direct3D Settings$' | head -1)
  [ -n "$dlg" ] || fail "no window titled Direct3D Settings"
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg"
  sleep 0.4
}

# Run 1: the opening focus, the tab order, mnemonics, Esc.
expect_count "DIALOG UP" 1
find_dialog
expect_focus 1002
import -window root "$out/dialog_windowed.png" 2>/dev/null || true
# The radio group is one tab stop, at its checked button ("&Windowed").
for id in 1000 1016 1007 1008 1005 1011 1009 1010 1 2 1002; do
  xdotool key --clearmodifiers Tab
  expect_focus "$id"
done
xdotool key --clearmodifiers shift+Tab
expect_focus 2
xdotool key --clearmodifiers alt+m
expect_focus 1005
xdotool key --clearmodifiers alt+i
expect_focus 1010
xdotool key --clearmodifiers alt+f
expect_focus 1018
expect_count "COMMAND 1018 0" 1
xdotool key --clearmodifiers alt+o   # the adapter format list, enabled in fullscreen
expect_focus 1003
sleep 0.4
import -window root "$out/dialog_fullscreen.png" 2>/dev/null || true
xdotool key --clearmodifiers Escape
expect_count "RESULT 2 windowed=0 ms=0 vp=2" 1

# Run 2: the close box (the window manager's Alt+F4) cancels.
expect_count "DIALOG UP" 2
find_dialog
xdotool key --clearmodifiers alt+F4
expect_count "RESULT 2 windowed=1 ms=0 vp=2" 1

# Run 3: the mouse on "&Fullscreen" and on an item of the vertex-processing list,
# Down on the multisample list: each a user's change; Enter accepts. Positions are
# the template's, in dialog units of 6x13-pixel base units.
expect_count "DIALOG UP" 3
find_dialog
xdotool mousemove --window "$dlg" 44 147 click 1   # "&Fullscreen" at 16,83
expect_count "COMMAND 1018 0" 2
sleep 0.5
n=$(grep -cx "COMMAND 1009 1" "$log")
xdotool mousemove --window "$dlg" 300 395 click 1  # the vertex-processing list at 124,238
sleep 0.5
import -window root "$out/dialog_list_open.png" 2>/dev/null || true
xdotool key Down Return
expect_count "COMMAND 1009 1" $((n + 1))
xdotool key --clearmodifiers alt+m
expect_focus 1005
xdotool key --clearmodifiers Down
expect_count "COMMAND 1005 1" 2
xdotool key --clearmodifiers Return
expect_count "RESULT 1 windowed=0 ms=4 vp=0" 1
wait $pid || fail "the probe failed"
pid=

# The real viewer: F2, the next multisample type, Enter.
cd "$media"
vlog="$out/viewer.log"
PRISM_PLATFORM=desktop "$viewer" >"$vlog" 2>&1 &
pid=$!
id=$(xdotool search --sync --onlyvisible --name '^Prism$' | head -1)
[ -n "$id" ] || fail "the viewer did not come up"
sleep 2
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
sleep 0.3
import -window root "$out/viewer_before.png" 2>/dev/null || true
xdotool key --clearmodifiers F2
find_dialog
import -window root "$out/viewer_dialog.png" 2>/dev/null || true
xdotool key --clearmodifiers alt+m Down Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null && fail "the dialog is still open"
sleep 2
kill -0 $pid 2>/dev/null || { cat "$vlog"; fail "the viewer ended"; }
import -window root "$out/viewer_after.png" 2>/dev/null || true

# F2 in fullscreen: the viewer goes windowed first; "&Fullscreen" and Enter take it back.
width() { xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
xdotool key --clearmodifiers alt+Return
for _ in $(seq 100); do [ "$(width)" = 1280 ] && break; sleep 0.1; done
[ "$(width)" = 1280 ] || fail "Alt+Enter did not go fullscreen"
sleep 0.5
xdotool key --clearmodifiers F2
find_dialog
[ "$(width)" != 1280 ] || fail "the dialog opened over a fullscreen viewer"
xdotool key --clearmodifiers alt+f Return
for _ in $(seq 100); do [ "$(width)" = 1280 ] && break; sleep 0.1; done
[ "$(width)" = 1280 ] || fail "OK with fullscreen settings did not go fullscreen again"
sleep 1
import -window root "$out/viewer_fullscreen_again.png" 2>/dev/null || true
xdotool windowactivate --sync "$id" 2>/dev/null; xdotool key --clearmodifiers Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Esc did not close the viewer"
pid=
echo "PASS"
