#!/usr/bin/env bash
# Desktop window test, run inside an X server (xvfb-run): a window of the shell's
# class under a window manager, driven with xdotool and wmctrl; keys F2,
# Alt+Enter and Esc must arrive as their commands, a resize as one
# enter/size/exit sequence, the close box as WM_CLOSE. Leaves a screenshot.
set -u
probe="$1"
out="${2:-.}"
mkdir -p "$out"
log="$out/window_probe.log"
fail() { echo "FAIL: $*"; echo "--- probe log"; cat "$log"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/window_manager.sh
. "$here/../support/window_manager.sh"

wm=""
trap '[ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null' EXIT
start_window_manager "$out/window_openbox.log" || fail "the window manager did not start"

PRISM_PLATFORM=desktop "$probe" >"$log" 2>&1 &
pid=$!
for _ in $(seq 200); do grep -q READY "$log" && break; sleep 0.1; done
grep -q "READY 500 375" "$log" || fail "window did not come up with a 500x375 client area"
id=$(xdotool search --sync --onlyvisible --name '^Prism$' | head -1)
[ -n "$id" ] || fail "no window titled Prism"
[ "$(xdotool getwindowname "$id")" = "Prism" ] || fail "title is not Prism"
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
sleep 0.5

expect_line() {  # waits for a line to appear in the log
  for _ in $(seq 100); do grep -qx "$1" "$log" && return 0; sleep 0.1; done
  fail "expected '$1'"
}

xdotool key --clearmodifiers F2
expect_line "WM_COMMAND 40002"
box=$(xdotool search --sync --onlyvisible --name '^Probe Box$' | head -1)
[ -n "$box" ] || fail "no message box"
expect_line "WM_USER inside the box"
sleep 0.5
import -window root "$out/message_box.png" 2>/dev/null || true
xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key --clearmodifiers Return
expect_line "BOX 1"
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
sleep 0.3

xdotool key --clearmodifiers alt+Return
expect_line "WM_COMMAND 40003"
expect_line "FULLSCREEN 1280 1024"
sleep 0.7
import -window root "$out/fullscreen.png" 2>/dev/null || true
xdotool key --clearmodifiers alt+Return
expect_line "WINDOWED 500 375"
sleep 0.5
xdotool key --clearmodifiers Escape
expect_line "WM_COMMAND 40006"

# The File menu of resource 141: clicking it opens the menu loop; Esc closes
# the menu and leaves the bar in menu mode, a second Esc leaves the loop, and
# neither reaches the window as its Esc shortcut.
exits_before=$(grep -c '^WM_COMMAND 40006' "$log")
xdotool mousemove --window "$id" 15 8 click 1
expect_line "WM_ENTERMENULOOP"
sleep 0.3
xdotool key Escape
sleep 0.5
grep -qx "WM_EXITMENULOOP" "$log" && fail "the first Esc left the menu loop"
import -window root "$out/menu_mode.png" 2>/dev/null || true
xdotool key Escape
expect_line "WM_EXITMENULOOP"
sleep 0.3
[ "$(grep -c '^WM_COMMAND 40006' "$log")" = "$exits_before" ] || fail "an Esc of the menu reached the window"

# A resize by the window manager: exactly one enter/size/exit sequence.
sizes_before=$(grep -c '^WM_SIZE' "$log")
xdotool windowsize "$id" 640 480
expect_line "WM_EXITSIZEMOVE"
sleep 0.5
[ "$(grep -c '^WM_ENTERSIZEMOVE' "$log")" = 1 ] || fail "more than one WM_ENTERSIZEMOVE"
[ "$(grep -c '^WM_EXITSIZEMOVE' "$log")" = 1 ] || fail "more than one WM_EXITSIZEMOVE"
[ "$(grep -c '^WM_SIZE' "$log")" -gt "$sizes_before" ] || fail "no WM_SIZE during the resize"
grep -q "^WM_SIZE 0 640 " "$log" || fail "client width did not follow the resize"
awk '/^WM_ENTERSIZEMOVE/{e=NR} /^WM_EXITSIZEMOVE/{x=NR} /^WM_SIZE 0 640/{s=NR} END{exit !(e<s && s<x)}' "$log" ||
  fail "WM_SIZE not between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE"

# Minimise, restore, maximise and restore through the window manager: WM_SIZE
# with each size type, and no drag sequence.
expect_count() {  # waits until a line occurs N times
  for _ in $(seq 100); do [ "$(grep -cx "$1" "$log")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "expected '$1' $2 times"
}
restored=$(grep -m1 '^WM_SIZE 0 640 ' "$log")
xdotool windowminimize --sync "$id"
expect_line "WM_SIZE 1 0 0"
wmctrl -i -a "$id"
expect_count "$restored" 2
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
for _ in $(seq 100); do grep -q '^WM_SIZE 2 1280 ' "$log" && break; sleep 0.1; done
grep -q '^WM_SIZE 2 1280 ' "$log" || fail "maximising did not fill the screen's width"
wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
expect_count "$restored" 3
[ "$(grep -c '^WM_ENTERSIZEMOVE' "$log")" = 1 ] || fail "a caption-button change looked like a drag"
xdotool windowactivate --sync "$id" 2>/dev/null || true

sleep 0.5
import -window root "$out/window_test.png" 2>/dev/null || echo "note: no screenshot (import failed)"

# The close box: the window manager's close request.
wmctrl -i -c "$id"
expect_line "WM_CLOSE"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "probe did not exit after WM_CLOSE"
wait $pid || fail "probe exit code $?"
pid=
echo "PASS"
