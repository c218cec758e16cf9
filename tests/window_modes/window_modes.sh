#!/usr/bin/env bash
# Window messages and display-mode switching of the viewer, run inside an X
# server (xvfb-run gives one) under a window manager: one CASE per run, driven
# with xdotool/wmctrl and judged from screenshots (kept in SHOT_DIR/CASE) and,
# for the traced build, from its trace lines.
# usage: window_modes.sh CASE PRISM_EXE TRACED_EXE SHOT_PROBE MEDIA_DIR SHOT_DIR
#   CASE: resize | fullscreen | minimise | settings | exit | focus_loss
set -u
case=$1 prism_exe=$2 traced_exe=$3 probe=$4 media=$5
shots=$6/$case
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
. "$here/window_lib.sh"

case_resize() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset at 500x375"
  shot start
  measure start
  [ "$cw" = 500 ] && [ "$ch" = 375 ] || fail "client area is ${cw}x${ch}, not 500x375"
  overlay_offsets start
  local top0=$otop bottom0=$obottom
  read -r _ _ ww wh < <(geometry)
  local menu=$((wh - 375))

  # One drag by the window manager: three size steps in quick succession.
  local restores=$(count_log '^RESTORE ') releases=$(count_log '^RELEASE$')
  xdotool windowsize "$wid" 600 450; sleep 0.05
  xdotool windowsize "$wid" 680 480; sleep 0.05
  xdotool windowsize "$wid" 700 $((475 + menu))
  wait_log '^WM_EXITSIZEMOVE$' || fail "the drag never ended (no WM_EXITSIZEMOVE)"
  wait_log '^RESTORE 700 475 windowed=1' || fail "no reset to the new client size 700x475: $(grep RESTORE "$log" | tail -1)"
  sleep 1.3  # the frame line is rebuilt about once a second
  [ "$(count_log '^WM_ENTERSIZEMOVE$')" = 1 ] && [ "$(count_log '^WM_EXITSIZEMOVE$')" = 1 ] ||
    fail "the drag was not one size-move pair: $(count_log '^WM_ENTERSIZEMOVE$') enter, $(count_log '^WM_EXITSIZEMOVE$') exit"
  [ "$(count_log '^RESTORE ')" = $((restores + 1)) ] && [ "$(count_log '^RELEASE$')" = $((releases + 1)) ] ||
    fail "the drag did not reset exactly once: $(grep -E '^(RESTORE|RELEASE)' "$log" | tr '\n' ' ')"
  shot resized
  measure resized
  [ "$cw" = 700 ] && [ "$ch" = 475 ] || fail "after the drag the picture is ${cw}x${ch}, not 700x475"
  overlay_offsets resized
  # The bottom lines sit at the new bottom edge, drawn at their own size (not stretched).
  [ $((otop - top0)) -ge -2 ] && [ $((otop - top0)) -le 2 ] && [ $((obottom - bottom0)) -ge -2 ] &&
    [ $((obottom - bottom0)) -le 2 ] ||
    fail "bottom lines at $otop..$obottom above the bottom edge, were $top0..$bottom0"
  expect_frame_size resized 700 475

  # Moving without a size change resets nothing.
  restores=$(count_log '^RESTORE ')
  xdotool windowmove "$wid" 200 150
  sleep 1
  [ "$(count_log '^RESTORE ')" = "$restores" ] || fail "moving the window reset the device"
  shot moved
  measure moved
  [ "$cw" = 700 ] && [ "$ch" = 475 ] || fail "after the move the picture is ${cw}x${ch}"
  quit_with_escape
}

case_fullscreen() {
  start_app prism
  sleep 1
  shot windowed
  measure windowed
  [ "$cw" = 500 ] && [ "$ch" = 375 ] || fail "client area is ${cw}x${ch}, not 500x375"
  local wx=$cx0 wy=$cy0 placed small big
  placed=$(geometry)
  small=$(object_height windowed)
  menu_bar_shown windowed || fail "no menu bar above the client area"

  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_geometry "0 0 $screen_w $screen_h" || fail "Alt+Enter did not cover the screen: $(geometry)"
  sleep 1.5
  shot fullscreen
  measure fullscreen
  [ "$cx0" = 0 ] && [ "$cy0" = 0 ] && [ "$cw" = "$screen_w" ] && [ "$ch" = "$screen_h" ] ||
    fail "the scene covers ${cw}x${ch} at $cx0,$cy0, not the whole ${screen_w}x${screen_h} screen"
  menu_bar_shown fullscreen && fail "a menu bar shows in fullscreen"
  expect_frame_size fullscreen "$screen_w" "$screen_h"
  # The scene is drawn for the new size: the ewer grows with the client height.
  big=$(object_height fullscreen)
  echo "ewer height: $small rows windowed, $big rows fullscreen"
  [ $((big * 375)) -ge $((small * screen_h * 9 / 10)) ] || fail "the ewer is $big rows tall in fullscreen, $small windowed"

  xdotool key --clearmodifiers alt+Return
  wait_geometry "$placed" || fail "Alt+Enter again did not go back to '$placed': $(geometry)"
  sleep 1.5
  shot back
  measure back
  [ "$cw" = 500 ] && [ "$ch" = 375 ] && [ "$cx0" = "$wx" ] && [ "$cy0" = "$wy" ] ||
    fail "back in a window the client is ${cw}x${ch} at $cx0,$cy0, was 500x375 at $wx,$wy"
  menu_bar_shown back || fail "the menu bar did not come back"
  expect_frame_size back 500 375
  quit_with_escape
}

case_minimise() {
  start_app prism
  measure_after_start
  # The lustre band climbs the glazed body; wait until it is low on it, with
  # room to climb, and measure its speed on the way.
  local p0 t0 pA tA
  wait_band 175 || fail "the lustre band never showed low on the body"
  p0=$band t0=$band_time
  sleep 0.4
  shot before
  pA=$(band_row before) tA=$(now)
  [ "$pA" != none ] || fail "band lost between two shots"
  local speed
  speed=$(awk -v a="$p0" -v b="$pA" -v s="$t0" -v e="$tA" 'BEGIN { printf "%.1f", (a - b) / (e - s) }')
  awk -v v="$speed" 'BEGIN { exit !(v > 10) }' || fail "the band does not climb while running ($speed px/s)"

  xdotool windowminimize --sync "$wid"
  local tMin
  tMin=$(now)
  sleep 3
  iconic || fail "the window is not minimised"
  wmctrl -i -a "$wid"
  wait_viewable || fail "the window did not come back"
  local tRestored
  tRestored=$(now)
  sleep 0.2
  shot restored
  local pB
  pB=$(band_row restored)
  sleep 1
  shot later
  local pC
  pC=$(band_row later)
  echo "band: ${speed} px/s while running; ${pA} before minimising, ${pB} after restoring, ${pC} a second later"
  echo "pixels changed in the body: $(diff_body before restored) before/restored, $(diff_body restored later) restored/later"
  [ "$pB" != none ] || fail "after restoring the band is gone: time ran on while minimised"
  # Had the clock run while minimised, the band would have moved speed * (time minimised).
  local gone
  gone=$(awk -v a="$tMin" -v b="$tRestored" 'BEGIN { printf "%.2f", b - a }')
  awk -v a="$pA" -v b="$pB" -v v="$speed" -v t="$gone" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.25 * v * t) }' ||
    fail "the band moved from $pA to $pB over ${gone}s minimised ($speed px/s running): time did not stand still"
  [ "$pC" = none ] || awk -v b="$pB" -v c="$pC" -v v="$speed" 'BEGIN { exit !(b - c > 0.4 * v) }' ||
    fail "after restoring the band does not climb on (from $pB to $pC in a second)"
  quit_with_escape
}

case_focus_loss() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_log "^RESTORE $screen_w $screen_h windowed=0 lost=0" || fail "no fullscreen reset: $(grep RESTORE "$log" | tail -1)"
  sleep 1.5
  shot fullscreen
  expect_frame_size fullscreen "$screen_w" "$screen_h"
  local restores
  restores=$(count_log '^RESTORE ')
  # A second X client takes the focus: the device is lost, nothing is presented.
  xmessage -name prism_other -geometry 300x80+950+700 "another client" >/dev/null 2>&1 &
  other_pid=$!
  local other=""
  for _ in $(seq 50); do
    other=$(xdotool search --onlyvisible --name '^prism_other$' 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.1
  done
  [ -n "$other" ] || fail "the second client's window did not show"
  xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
  sleep 1
  shot lost1
  sleep 1.2
  shot lost2
  local still
  still=$(diff_box lost1 lost2 0 0 900 "$screen_h")
  [ "$still" = 0 ] || fail "frames were still presented without the focus ($still pixels changed)"
  [ "$(count_log '^RESTORE ')" = "$restores" ] || fail "a reset happened while the focus was elsewhere"
  # The focus comes back: the loop finds the device ready and resets it.
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  wait_log "^RESTORE $screen_w $screen_h windowed=0 lost=1" || fail "the lost device was not reset by the loop"
  sleep 1.5
  shot recovered
  local moved
  moved=$(diff_box lost2 recovered 0 0 900 "$screen_h")
  [ "$moved" -gt 0 ] || fail "no new frames after the focus came back"
  expect_frame_size recovered "$screen_w" "$screen_h"
  xdotool key --clearmodifiers alt+Return
  wait_log '^RESTORE 500 375 windowed=1 lost=0' || fail "no way back to the window"
  quit_with_escape
}

case_exit() {
  # The File menu's "E&xit": open the menu with a click, choose the item by its mnemonic.
  start_app prism
  measure_after_start
  xdotool mousemove $((cx0 + 15)) $((cy0 - 12)) click 1
  sleep 0.8
  shot menu_open
  xdotool key x
  expect_exit "File > Exit"
  # Esc, and Alt+X.
  start_app prism
  sleep 1
  focus_app
  xdotool key --clearmodifiers Escape
  expect_exit "Esc"
  start_app prism
  sleep 1
  focus_app
  xdotool key --clearmodifiers alt+x
  expect_exit "Alt+X"
}

case_settings() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  sleep 1
  focus_app
  xdotool key --clearmodifiers F2
  local dialog=""
  for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --name '^Direct3D Settings$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "F2 did not show \"Direct3D Settings\""
  sleep 0.8
  shot dialog
  settings_change_and_check "$dialog"
  quit_with_escape
}

"case_$case"
echo "window_modes $case: ok (screenshots in $shots)"
