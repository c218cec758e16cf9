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
shot_probe="$5"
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
import -window root "$out/viewer_dialog.png" 2>/dev/null || fail "no screenshot of the dialog"

# The dialog where its template puts it: DS_CENTER, centred on its owner's monitor.
read -r dx dy dw dh < <(xwininfo -id "$dlg" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}')
read -r sw sh < <(xwininfo -root | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}')
echo "dialog ${dw}x${dh} at $dx,$dy on a ${sw}x${sh} screen"
[ $((2 * dx + dw - sw)) -ge -2 ] && [ $((2 * dx + dw - sw)) -le 2 ] && [ $((2 * dy + dh - sh)) -ge -2 ] &&
  [ $((2 * dy + dh - sh)) -le 2 ] || fail "the dialog is not centred on the monitor, as DS_CENTER places it"

# The group boxes' frame lines where the template's dialog units put them (base
# units 6 x 13 pixels): "Adapter and device" and "Display mode settings" at 5,
# "Device settings" at 7, all three ending at 281.
edge_line() {  # edge_line DLU_Y: the frame lines crossed by the row DLU_Y dialog units down
  "$shot_probe" edges "$out/viewer_dialog.png" $((dy + $1 * 13 / 8)) "$dx" $((dx + dw))
}
for row in "28 5" "105 5" "217 7"; do
  set -- $row
  read -r word left right < <(edge_line "$1")
  [ "$word" = edges ] || fail "no group box line on dialog row $1"
  echo "group box at dialog row $1: lines at $((left - dx)) and $((right - dx)), the template gives $((($2 * 6 + 2) / 4)) and $(((281 * 6 + 2) / 4 - 1))"
  [ $((left - dx)) = $((($2 * 6 + 2) / 4)) ] && [ $((right - dx)) = $(((281 * 6 + 2) / 4 - 1)) ] ||
    fail "the group box crossing dialog row $1 is not where the template puts it"
done

# A list opened: its items fill it, one after the other, and it ends with the
# last: no blank band below. The multisample list has three items; the back
# buffer list, the longest, as many as the machine offers (where a band a few
# pixels per item would add up to a row).
list_ends_at_last_item() {  # list_ends_at_last_item KEY NAME
  xdotool key --clearmodifiers "$1"
  sleep 0.2
  xdotool key --clearmodifiers alt+Down
  sleep 0.6
  import -window root "$out/$2.png" 2>/dev/null || fail "no screenshot of the open list"
  local w geometry popup="" lx ly lw lh bands items pitch
  for w in $(xdotool search --onlyvisible --maxdepth 1 --name "" 2>/dev/null); do
    xwininfo -id "$w" | grep -q "Override Redirect State: yes" || continue
    geometry=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
      /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}')
    case "$geometry" in -*) continue ;; esac
    popup=$geometry
  done
  [ -n "$popup" ] || fail "the open list shows no window of its own"
  read -r lx ly lw lh <<<"$popup"
  # Rows of ink inside the list's border, one band per item: the highlighted
  # item, the text of the others (bands a row or two apart merged: an
  # underscore below its line). Item to item: the mean distance of the text bands.
  bands=$("$shot_probe" bands "$out/$2.png" $((lx + 2)) $((ly + 1)) $((lx + lw - 2)) $((ly + lh - 1)))
  read -r items pitch < <(echo "$bands" | awk '{
    n = 0; for (i = 2; i < NF; i += 2) { if (n && $i - b[n] <= 3) { b[n] = $(i + 1); continue } n++; t[n] = $i; b[n] = $(i + 1) }
    f = 0; l = 0; for (i = 1; i <= n; i++) if (b[i] - t[i] < 14) { if (!f) f = i; l = i }
    print n, (l > f ? int((t[l] - t[f]) / (l - f) + 0.5) : 0) }')
  echo "$2: ${lw}x${lh} at $lx,$ly, $items items $pitch pixels apart: $((lh - 2 - items * pitch)) pixels more than they take"
  [ "$items" -ge 3 ] && [ "$pitch" -gt 0 ] || fail "$2: the list shows no items to measure: $bands"
  # GTK sizes the list a pixel an item taller than it draws the items (it used
  # to leave five, which added up to a blank row): up to that, and the border.
  [ $((lh - 2 - items * pitch)) -le $((items + 2)) ] && [ $((lh - 2 - items * pitch)) -ge -2 ] ||
    fail "$2: the open list is $((lh - 2)) pixels high inside, its $items items take $((items * pitch))"
  xdotool key Escape
  sleep 0.3
}
list_ends_at_last_item alt+m viewer_multisample_list
list_ends_at_last_item alt+b viewer_backbuffer_list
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
