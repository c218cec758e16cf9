#!/usr/bin/env bash
# Window messages and display-mode switching of the viewer, run inside an X
# server (xvfb-run gives one) under a window manager: one CASE per run, driven
# with xdotool/wmctrl and judged from screenshots (kept in SHOT_DIR/CASE) and,
# for the traced build, from its trace lines.
# usage: window_modes.sh CASE PRISM_EXE TRACED_EXE SHOT_PROBE MEDIA_DIR SHOT_DIR SCREEN_RECORDER
#   CASE: resize | fullscreen | moved_fullscreen | minimise | fullscreen_minimise | destroyed | combo_keys | drag_still
#         | move | settings | exit | focus_loss | menu_keys | reference | display_lost | program_resize
set -u
case=$1 prism_exe=$2 traced_exe=$3 probe=$4 media=$5
shots=$6/$case recorder=$7
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
. "$here/window_lib.sh"

case_resize() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset at 500x375"
  measure_after_start
  overlay_offsets start
  local top0=$otop bottom0=$obottom
  read -r _ _ _ wh < <(geometry)
  local menu=$((wh - 375))

  # Three sizes by another program in quick succession (no pointer held): each
  # is a size-move of its own, ended at once with one reset to its size.
  local restores=$(count_log '^RESTORE ') releases=$(count_log '^RELEASE$')
  xdotool windowsize "$wid" 600 450; sleep 0.05
  xdotool windowsize "$wid" 680 480; sleep 0.05
  xdotool windowsize "$wid" 700 $((475 + menu))
  wait_log '^RESTORE 700 475 windowed=1' || fail "no reset to the new client size 700x475: $(grep RESTORE "$log" | tail -1)"
  sleep 0.3
  local enters exits
  enters=$(count_log '^WM_ENTERSIZEMOVE$') exits=$(count_log '^WM_EXITSIZEMOVE$')
  [ "$enters" = "$exits" ] && [ "$enters" -ge 1 ] && [ "$enters" -le 3 ] ||
    fail "three sizes gave $enters size-move enter(s) and $exits exit(s)"
  [ "$(count_log '^RESTORE ')" = $((restores + enters)) ] && [ "$(count_log '^RELEASE$')" = $((releases + enters)) ] ||
    fail "the $enters size-move(s) did not reset once each: $(grep -E '^(RESTORE|RELEASE)' "$log" | tr '\n' ' ')"
  awk '/^WM_ENTERSIZEMOVE$/ { if (open) bad = 1; open = 1 } /^WM_EXITSIZEMOVE$/ { if (!open) bad = 1; open = 0 }
    END { exit bad || open }' "$log" || fail "size-move messages out of order"
  sleep 1.2  # the frame line names the new size from its next rebuild on, about a second later
  shot_size resized 700 475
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
  shot_size moved 700 475

  # Back from fullscreen at its old place, then two resizes, the second back to
  # that place's size within a second: each resets once.
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_log "^RESTORE $screen_w $screen_h windowed=0" || fail "Alt+Enter did not go fullscreen"
  restores=$(count_log '^RESTORE ')
  xdotool key --clearmodifiers alt+Return
  wait_count '^RESTORE ' "$restores" || fail "Alt+Enter again did not reset"
  grep '^RESTORE ' "$log" | tail -1 | grep -q '^RESTORE 700 475 windowed=1' ||
    fail "back from fullscreen the device is $(grep '^RESTORE ' "$log" | tail -1)"
  sleep 0.3
  enters=$(count_log '^WM_ENTERSIZEMOVE$') restores=$(count_log '^RESTORE ')
  xdotool windowsize "$wid" 500 $((375 + menu))
  wait_count '^RESTORE ' "$restores" 3 || fail "the drag to 500x375 did not reset"
  restores=$(count_log '^RESTORE ')
  xdotool windowsize "$wid" 700 $((475 + menu))
  wait_count '^RESTORE ' "$restores" 3 || fail "the drag back to 700x475 right after did not reset"
  grep '^RESTORE ' "$log" | tail -1 | grep -q '^RESTORE 700 475 windowed=1' ||
    fail "the drag back to 700x475 reset to $(grep '^RESTORE ' "$log" | tail -1)"
  [ "$(count_log '^WM_ENTERSIZEMOVE$')" = $((enters + 2)) ] || fail "two resizes did not give two size-move pairs"
  shot_size dragged_back 700 475
  expect_frame_size dragged_back 700 475
  quit_with_escape
}

case_fullscreen() {
  start_app prism
  shot_size windowed 500 375
  local wx=$cx0 wy=$cy0 placed small big
  placed=$(geometry)
  wait_menu_bar windowed 500 375 || fail "no menu bar above the client area"
  small=$(object_height windowed)

  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_geometry "0 0 $screen_w $screen_h" || fail "Alt+Enter did not cover the screen: $(geometry)"
  shot_size fullscreen "$screen_w" "$screen_h"
  [ "$cx0" = 0 ] && [ "$cy0" = 0 ] ||
    fail "the scene covers ${cw}x${ch} at $cx0,$cy0, not the whole ${screen_w}x${screen_h} screen"
  menu_bar_shown fullscreen && fail "a menu bar shows in fullscreen"
  expect_frame_size fullscreen "$screen_w" "$screen_h"
  # The scene is drawn for the new size: the ewer grows with the client height.
  big=$(object_height fullscreen)
  echo "ewer height: $small rows windowed, $big rows fullscreen"
  [ $((big * 375)) -ge $((small * screen_h * 9 / 10)) ] || fail "the ewer is $big rows tall in fullscreen, $small windowed"

  xdotool key --clearmodifiers alt+Return
  wait_geometry "$placed" || fail "Alt+Enter again did not go back to '$placed': $(geometry)"
  shot_size back 500 375
  [ "$cx0" = "$wx" ] && [ "$cy0" = "$wy" ] ||
    fail "back in a window the client is ${cw}x${ch} at $cx0,$cy0, was 500x375 at $wx,$wy"
  wait_menu_bar back 500 375 || fail "the menu bar did not come back"
  expect_frame_size back 500 375
  quit_with_escape
}

case_moved_fullscreen() {
  # The window moved by the window manager, then Alt+Enter twice: it comes back
  # where it was moved to.
  start_app prism
  measure_after_start
  xdotool windowmove "$wid" 300 200
  wait_geometry "300 200 $(geometry | cut -d' ' -f3-)" || fail "the window manager did not move the window: $(geometry)"
  sleep 0.5
  local placed
  placed=$(geometry)
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_geometry "0 0 $screen_w $screen_h" || fail "Alt+Enter did not cover the screen: $(geometry)"
  sleep 0.5
  xdotool key --clearmodifiers alt+Return
  wait_geometry "$placed" || fail "Alt+Enter again did not go back to the moved place '$placed': $(geometry)"
  shot_size back 500 375
  quit_with_escape
}

case_minimise() {
  start_app prism
  measure_after_start
  # The lustre band climbs the glazed body at a steady pace of application
  # time; catch it low on the body, minimise, restore, and see how far it went.
  wait_band 200 || fail "the lustre band never showed low on the body"
  local tA tMin tRestored tB tC pA pB pC
  tA=$(now)
  shot before
  xdotool windowminimize --sync "$wid"
  tMin=$(now)
  sleep 4
  iconic || fail "the window is not minimised"
  wmctrl -i -a "$wid"
  wait_viewable || fail "the window did not come back"
  tRestored=$(now)
  # The window manager animates the restore; the first shot with the whole scene counts.
  for _ in $(seq 30); do
    tB=$(now)
    shot restored
    try_measure restored && [ "$cw" = 500 ] && [ "$ch" = 375 ] && [ "$(band_row restored)" != none ] && break
    sleep 0.05
  done
  [ "$cw" = 500 ] && [ "$ch" = 375 ] || fail "the restored window does not show the 500x375 scene"
  # A moment later: the first shot where the band has climbed on some rows. The
  # restore may still be resetting the device (no scene in the window), so a
  # shot without the band is retaken, up to a deadline.
  pA=$(band_row before) pB=$(band_row restored)
  for _ in $(seq 60); do
    tC=$(now)
    shot later
    pC=$(band_row later)
    [ "$pB" = none ] && break
    [ "$pC" != none ] && [ $((pB - pC)) -ge 10 ] && break
    sleep 0.05
  done
  echo "band row: ${pA} before minimising, ${pB} after restoring, ${pC} a moment later"
  echo "pixels changed in the body: $(diff_body before restored) before/restored, $(diff_body restored later) restored/later"
  [ "$pA" != none ] && [ "$pB" != none ] && [ "$pC" != none ] ||
    fail "the band left the body: time ran on while minimised, or the band was not found"
  # Its pace right after restoring tells how much application time the move
  # from before to after stands for; the window was minimised for seconds.
  local report
  report=$(awk -v a="$pA" -v b="$pB" -v c="$pC" -v ta="$tA" -v tm="$tMin" -v tr="$tRestored" -v tb="$tB" -v tc="$tC" 'BEGIN {
    v = (b - c) / (tc - tb); d = a - b; if (d < 0) d = -d
    printf "%.1f %.2f %.2f %.2f", v, (v > 0 ? d / v : 99), tr - tm, tb - ta }')
  local speed apparent minimised wall
  read -r speed apparent minimised wall <<<"$report"
  echo "band speed ${speed} px/s; the move before/after stands for ${apparent}s of application time," \
    "over ${wall}s of wall time of which ${minimised}s minimised"
  awk -v v="$speed" 'BEGIN { exit !(v > 10) }' || fail "after restoring the band does not climb on ($speed px/s)"
  awk -v a="$apparent" -v m="$minimised" 'BEGIN { exit !(m > 3.5 && a < 1.2) }' ||
    fail "application time ran on while minimised (${apparent}s passed over ${minimised}s minimised)"
  quit_with_escape
}

# other_client_takes_focus: a second X client shows a window and takes the focus.
other_client_takes_focus() {
  [ -z "$other_pid" ] && { xmessage -name prism_other -geometry 300x80+950+700 "another client" >/dev/null 2>&1 &
    other_pid=$!; }
  local other=""
  for _ in $(seq 50); do
    other=$(xdotool search --onlyvisible --name '^prism_other$' 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.1
  done
  [ -n "$other" ] || fail "the second client's window did not show"
  xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
}

case_focus_loss() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_log "^RESTORE $screen_w $screen_h windowed=0 lost=0" || fail "no fullscreen reset: $(grep RESTORE "$log" | tail -1)"
  shot_size fullscreen "$screen_w" "$screen_h"
  expect_frame_size fullscreen "$screen_w" "$screen_h"
  local restores
  restores=$(count_log '^RESTORE ')
  # A second X client takes the focus: the device is lost, nothing is presented.
  other_client_takes_focus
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

# frames_advance: the traced viewer's application time moves on.
frames_advance() {
  local before
  before=$(count_log '^TIME ')
  wait_count '^TIME ' $((before + 1)) 6
}

# expect_clean_log: nothing critical, no failure message on standard error.
expect_clean_log() {
  grep -Eq 'CRITICAL|Gtk-WARNING|assertion .* failed' "$log" && fail "$1: GTK complained: $(grep -Em1 'CRITICAL|WARNING|assertion' "$log")"
  return 0
}

case_fullscreen_minimise() {
  # Fullscreen, minimise, restore: the device comes back without a message and
  # the viewer renders on; the restore's size message resets nothing.
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  measure_after_start
  local placed
  placed=$(geometry)
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_log "^RESTORE $screen_w $screen_h windowed=0" || fail "Alt+Enter did not go fullscreen"
  shot_size fullscreen "$screen_w" "$screen_h"
  local round restores
  for round in 1 2; do
    restores=$(count_log '^RESTORE ')
    xdotool windowminimize --sync "$wid"
    for _ in $(seq 50); do iconic && break; sleep 0.1; done
    iconic || fail "round $round: the window is not minimised"
    wait_log '^WM_SIZE 1 ' || fail "round $round: no SIZE_MINIMIZED"
    if [ "$round" = 2 ]; then
      # Another client takes the focus while the viewer is an icon.
      other_client_takes_focus
      wait_log '^WM_ACTIVATE 0' || fail "the viewer was not deactivated by the other client"
    fi
    shot "minimised_$round"
    wmctrl -i -a "$wid"
    wait_viewable || fail "round $round: the window did not come back"
    frames_advance || fail "round $round: no frames after restoring"
    shot_size "restored_$round" "$screen_w" "$screen_h"
    [ "$(xdotool search --onlyvisible --name '^Prism$' | wc -l)" = 1 ] || fail "round $round: a message box showed"
    # Active (still, or again) at the restore's size message; a reset only by the loop's
    # probe of the device lost while minimised (lost=1), none from the size.
    awk '/^WM_ACTIVATE/ {active = $2} /^WM_SIZE 1 / {m = 1; ok = 0; seen = 0}
      m && /^WM_SIZE 0 / && !seen {seen = 1; ok = active} END {exit !(seen && ok)}' "$log" ||
      fail "round $round: the restore's WM_SIZE came before the activation: $(grep -E '^WM_(SIZE|ACTIVATE)' "$log" | tail -4 | tr '\n' ' ')"
    grep '^RESTORE ' "$log" | tail -n +$((restores + 1)) | grep -qv "windowed=0 lost=1" &&
      fail "round $round: restoring reset the device for its size: $(grep '^RESTORE ' "$log" | tail -1)"
    echo "round $round: $(($(count_log '^RESTORE ') - restores)) reset(s) after restoring, frames go on"
  done
  expect_clean_log "fullscreen, minimise, restore"
  # Back in a window at the placement it had.
  focus_app
  xdotool key --clearmodifiers alt+Return
  wait_geometry "$placed" || fail "Alt+Enter did not go back to '$placed': $(geometry)"
  shot_size back 500 375
  quit_with_escape
}

case_destroyed() {
  # Another client destroys the viewer's X window: the viewer ends by itself,
  # with no complaint from GTK; the same with the settings dialog open.
  start_app prism
  measure_after_start
  xdotool windowclose "$wid"
  expect_exit "the window destroyed by another client"
  expect_clean_log "the window destroyed by another client"
  start_app prism
  measure_after_start
  open_settings
  shot destroyed_dialog_before
  xdotool windowclose "$wid"
  expect_exit "the window destroyed under the settings dialog"
  expect_clean_log "the window destroyed under the settings dialog"
  xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null 2>&1 && fail "the dialog stayed on the screen"
  return 0
}

# frame_extents: the window manager's frame around the window: left right top bottom.
frame_extents() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g'; }

# cpu_ticks: processor time the viewer has used, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

case_drag_still() {
  # A drag of the frame's corner held still for a second: paused throughout,
  # one reset, at the release.
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  measure_after_start
  local x y w h fl fr ft fb restores gx gy
  read -r x y w h < <(geometry)
  read -r fl fr ft fb < <(frame_extents)
  [ -n "$fb" ] || fail "the window manager gives no frame extents"
  gx=$((x + w + fr - 2)) gy=$((y + h + fb - 2))  # the frame's bottom-right grip
  restores=$(count_log '^RESTORE ')
  xdotool mousemove "$gx" "$gy" mousedown 1
  for step in 1 2 3 4 5; do xdotool mousemove $((gx + step * 20)) $((gy + step * 15)); sleep 0.05; done
  wait_log '^WM_ENTERSIZEMOVE$' 5 || { xdotool mouseup 1; fail "the drag did not begin a size-move"; }
  sleep 1  # held still
  local during=$(($(count_log '^RESTORE ') - restores)) exits
  exits=$(count_log '^WM_EXITSIZEMOVE$')
  shot drag_held
  xdotool mouseup 1
  [ "$during" = 0 ] || fail "$during reset(s) while the drag was held still"
  [ "$exits" = 0 ] || fail "the drag ended while the button was still held"
  wait_log '^WM_EXITSIZEMOVE$' || fail "the release did not end the drag"
  wait_count '^RESTORE ' "$restores" || fail "no reset at the release"
  read -r x y w h < <(geometry)
  frames_advance || fail "no frames after the drag"
  [ "$(count_log '^RESTORE ')" = $((restores + 1)) ] || fail "the drag reset $(($(count_log '^RESTORE ') - restores)) times"
  [ "$(count_log '^WM_ENTERSIZEMOVE$')" = 1 ] && [ "$(count_log '^WM_EXITSIZEMOVE$')" = 1 ] || fail "more than one size-move pair"
  grep '^RESTORE ' "$log" | tail -1 | grep -q "^RESTORE $w " || fail "the reset is not at the new width $w: $(grep '^RESTORE ' "$log" | tail -1)"
  echo "drag held still: one reset at the release, to $(grep '^RESTORE ' "$log" | tail -1 | cut -d' ' -f2,3)"
  quit_with_escape
}

case_move() {
  # The caption dragged and held: the viewer pauses (its clock stands still),
  # uses next to no processor time, and goes on after the release without a reset.
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  measure_after_start
  frames_advance || fail "no frames at the start"
  local x y w h fl fr ft fb restores tx ty
  read -r x y w h < <(geometry)
  read -r fl fr ft fb < <(frame_extents)
  [ -n "$ft" ] || fail "the window manager gives no frame extents"
  tx=$((x + w / 2)) ty=$((y - ft / 2))  # the caption
  restores=$(count_log '^RESTORE ')
  xdotool mousemove "$tx" "$ty" mousedown 1
  for step in 1 2 3 4 5; do xdotool mousemove $((tx + step * 20)) $((ty + step * 12)); sleep 0.05; done
  wait_log '^WM_ENTERSIZEMOVE$' 5 || { xdotool mouseup 1; fail "the move did not begin a size-move"; }
  local times ticks
  times=$(count_log '^TIME ') ticks=$(cpu_ticks)
  sleep 1.5  # held still
  local frozen=$(($(count_log '^TIME ') - times)) used=$(($(cpu_ticks) - ticks))
  xdotool mousemove $((tx + 140)) $((ty + 80))
  sleep 0.2
  local moved=$(($(count_log '^TIME ') - times))
  shot move_held
  xdotool mouseup 1
  echo "during the move: $frozen clock line(s) held still, $moved moving, $used of $((150 * $(getconf CLK_TCK) / 100)) ticks of processor time"
  [ "$frozen" = 0 ] && [ "$moved" = 0 ] || fail "the clock ran on during the move"
  [ "$used" -lt $(($(getconf CLK_TCK) / 2)) ] || fail "the paused viewer used $used ticks in 1.5 s"
  wait_log '^WM_EXITSIZEMOVE$' || fail "the release did not end the move"
  frames_advance || fail "no frames after the move"
  [ "$(count_log '^RESTORE ')" = "$restores" ] || fail "the move reset the device"
  [ "$(count_log '^WM_ENTERSIZEMOVE$')" = 1 ] && [ "$(count_log '^WM_EXITSIZEMOVE$')" = 1 ] || fail "more than one size-move pair"
  quit_with_escape
}

case_exit() {
  # The File menu's "E&xit": open the menu with a click, click the item (the
  # second one, below "Config display..." and the separator).
  start_app prism
  measure_after_start
  xdotool mousemove $((cx0 + 15)) $((cy0 - 12)) click 1
  sleep 0.8
  shot menu_open
  xdotool mousemove $((cx0 + 44)) $((cy0 + 38)) click 1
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

# bar_item_marked NAME: the File item of the bar is marked (drawn in the selection colour).
bar_item_marked() {
  local marked
  marked=$(convert "$shots/$1.png" -crop "40x18+$cx0+$((cy0 - 19))" +repage -fx 'b-r>0.25?1:0' -format '%[fx:mean]' info: 2>/dev/null)
  awk -v m="${marked:-0}" 'BEGIN { exit !(m > 0.1) }'
}

# dropdown_shown NAME: the File drop-down covers the scene's blue below the first two overlay lines.
dropdown_shown() {
  local light
  light=$(convert "$shots/$1.png" -crop "140x10+$((cx0 + 10))+$((cy0 + 44))" +repage -channel R -separate \
    -format '%[fx:mean]' info: 2>/dev/null)
  awk -v m="${light:-0}" 'BEGIN { exit !(m > 0.5) }'
}

# menu_state NAME marked|plain open|closed: screenshots until the bar and its drop-down look so.
menu_state() {
  local deadline=$(($(date +%s) + 5)) m o
  while :; do
    shot "$1"
    bar_item_marked "$1" && m=marked || m=plain
    dropdown_shown "$1" && o=open || o=closed
    [ "$m $o" = "$2 $3" ] && return 0
    [ "$(date +%s)" -ge "$deadline" ] && break
    sleep 0.2
  done
  fail "screenshot $1: the bar is $m with the drop-down $o, not $2 with it $3"
}

# paused_now: no application time passes for a second.
paused_now() {
  local before
  sleep 0.3
  before=$(count_log '^TIME ')
  sleep 1.2
  [ "$(count_log '^TIME ')" = "$before" ]
}

case_menu_keys() {
  # Keyboard access to the menu bar: Alt alone (or F10) marks the first item
  # with no drop-down open; Down, Up, Enter or the mnemonic open it; Esc closes
  # the drop-down first and leaves the menu mode next, as do Alt, F10 and a
  # click elsewhere. No Esc of the menu reaches the window as its shortcut.
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset"
  measure_after_start
  focus_app
  frames_advance || fail "no frames before the menu"
  local loops=0
  enter() {  # enter WHAT: one more WM_ENTERMENULOOP, and the application stands still
    wait_count '^WM_ENTERMENULOOP$' "$loops" 5 || fail "$1 did not enter the menu loop"
    loops=$((loops + 1))
    paused_now || fail "frames went on in the menu mode after $1"
  }
  leave() {  # leave WHAT: the matching WM_EXITMENULOOP, the viewer runs on and makes frames again
    wait_count '^WM_EXITMENULOOP$' $((loops - 1)) 5 || fail "$1 did not leave the menu loop"
    kill -0 "$pid" 2>/dev/null || fail "the viewer ended after $1"
    frames_advance || fail "no frames after $1 left the menu mode"
  }
  still_in_loop() {
    [ "$(count_log '^WM_EXITMENULOOP$')" = $((loops - 1)) ] || fail "$1 left the menu loop"
  }

  xdotool key alt
  enter "Alt"
  menu_state menu_after_alt marked closed
  xdotool key Down
  menu_state menu_after_down marked open
  xdotool key Escape
  menu_state menu_after_esc marked closed
  still_in_loop "the first Esc"
  xdotool key Escape
  leave "the second Esc"
  menu_state menu_left plain closed

  # F10; Right stays on the only item; Enter opens it; Esc; a click on the scene leaves.
  xdotool key F10
  enter "F10"
  xdotool key Right
  menu_state f10_right marked closed
  xdotool key Return
  menu_state f10_enter marked open
  xdotool key Escape
  menu_state f10_esc marked closed
  xdotool mousemove $((cx0 + 250)) $((cy0 + 200)) click 1
  leave "a click on the scene"

  # Alt, Up opens, Alt leaves from the open drop-down; its release does not enter again.
  xdotool key alt
  enter "Alt again"
  xdotool key Up
  menu_state alt_up marked open
  xdotool key alt
  leave "Alt in the drop-down"
  menu_state alt_left plain closed
  [ "$(count_log '^WM_ENTERMENULOOP$')" = "$loops" ] || fail "releasing Alt entered the menu loop again"

  # Alt+F opens the File drop-down at once; Esc back to the bar, the mnemonic opens it again, F10 leaves.
  xdotool key alt+f
  enter "Alt+F"
  menu_state alt_f marked open
  xdotool key Escape
  menu_state alt_f_esc marked closed
  xdotool key f
  menu_state alt_f_mnemonic marked open
  xdotool key F10
  leave "F10 in the drop-down"
  sleep 0.5
  [ "$(count_log '^WM_ENTERMENULOOP$')" = "$loops" ] || fail "releasing F10 entered the menu loop again"

  # The loop messages alternate, enter first, and no Esc reached the window.
  awk '/^WM_ENTERMENULOOP$/ { if (open) bad = 1; open = 1 } /^WM_EXITMENULOOP$/ { if (!open) bad = 1; open = 0 }
    END { exit bad || open }' "$log" || fail "menu-loop messages out of order: $(grep -E '^WM_(ENTER|EXIT)MENULOOP' "$log" | tr '\n' ' ')"
  [ "$(count_log '^WM_COMMAND ')" = 0 ] || fail "a menu key reached the window as a command: $(grep -m1 '^WM_COMMAND ' "$log")"
  echo "menu loops: $(count_log '^WM_ENTERMENULOOP$') entered, $(count_log '^WM_EXITMENULOOP$') left"
  expect_clean_log "the menu keys"
  quit_with_escape
}

# open_settings: F2, and the dialog's window shows; sets dialog.
open_settings() {
  focus_app
  xdotool key --clearmodifiers F2
  dialog=""
  for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --name '^Direct3D Settings$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "F2 did not show \"Direct3D Settings\""
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" 2>/dev/null
  sleep 0.5
}

# change_setting KEY WHAT: in the open dialog, the label's mnemonic KEY moves to
# a list, Down picks its next entry, Return is OK; the device is made anew.
change_setting() {
  local creations restores
  creations=$(count_log '^INIT ') restores=$(count_log '^RESTORE ')
  xdotool key --clearmodifiers "$1"
  sleep 0.2
  xdotool key --clearmodifiers Down
  sleep 0.3
  shot "dialog_$2"
  xdotool key --clearmodifiers Return
  ok_time=$(now)
  wait_count '^INIT ' "$creations" 5 || fail "OK with another $2 did not make a new device"
  wait_count '^RESTORE ' "$restores" 5 || fail "the new device for another $2 was not made ready"
  ready_time=$(now)
}

# wait_frame_line NAME TEXT: screenshots until the frame line holds TEXT (the OCR
# may read 8 as S). The line is rebuilt about once a second; reading the screen
# takes a while too, more so on a busy machine: allow ten seconds from the new device being ready.
wait_frame_line() {
  local text=""
  while awk -v a="$ready_time" -v b="$(now)" 'BEGIN { exit !(b - a < 10) }'; do
    shot "$1"
    try_measure "$1" && text=$(frame_line "$1" | tr S 8)
    case "$text" in *"$2"*)
      echo "frame line ($1): $text;" \
        "$(awk -v o="$ok_time" -v r="$ready_time" -v b="$(now)" 'BEGIN { printf "%.1fs after OK, %.1fs after the device was ready", b - o, b - r }')"
      return 0 ;;
    esac
    sleep 0.2
  done
  fail "the frame line did not show '$2' within 10s of the new device (last read: '$text')"
}

format_name() {  # D3DFORMAT value -> the name the frame line uses
  case "$1" in
    20) echo R8G8B8 ;; 21) echo A8R8G8B8 ;; 22) echo X8R8G8B8 ;; 23) echo R5G6B5 ;; 24) echo X1R5G5B5 ;;
    25) echo A1R5G5B5 ;; 31) echo A2B10G10R10 ;; 35) echo A2R10G10B10 ;; *) echo "format $1" ;;
  esac
}

# wait_keys_line NAME TEXT: screenshots until the bottom overlay line holds TEXT.
wait_keys_line() {
  local text="" deadline=$(($(date +%s) + 6))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    shot "$1"
    try_measure "$1" && text=$(keys_line "$1")
    case "$text" in *"$2"*) echo "keys line ($1): $text"; return 0 ;; esac
    sleep 0.3
  done
  fail "the keys line of $1 does not read '$2': '$text'"
}

dialog_shown() { xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null 2>&1; }

wait_dialog_gone() {
  for _ in $(seq 30); do dialog_shown || return 0; sleep 0.1; done
  fail "$1"
}

case_combo_keys() {
  # A drop-down list opened from the keyboard takes the keyboard: no key stays
  # down, Esc then cancels the dialog, and the scene sees no arrow held.
  start_app prism
  measure_after_start
  local placed
  placed=$(geometry)
  open_settings
  xdotool key --clearmodifiers alt+m
  sleep 0.2
  xdotool key --clearmodifiers alt+Down
  sleep 0.5
  shot dialog_list_dropped
  xdotool key --clearmodifiers Escape  # closes the list
  sleep 0.3
  dialog_shown || fail "Escape in the open list closed the dialog"
  xdotool key --clearmodifiers Escape  # cancels the dialog
  wait_dialog_gone "Esc after the list did not cancel the dialog"
  wait_geometry "$placed" || fail "the viewer moved: $(geometry)"
  focus_app
  wait_keys_line after_list "Down=0"
  grep -q 'no trigger event' "$log" && fail "a pop-up opened without its trigger event"
  expect_clean_log "the list opened from the keyboard"

  # Alt held in the dialog, the viewer minimised, Alt released while hidden,
  # the viewer restored: Esc cancels the dialog.
  open_settings
  xdotool keydown alt
  sleep 0.2
  xdotool windowminimize --sync "$wid"
  for _ in $(seq 50); do iconic && break; sleep 0.1; done
  iconic || fail "the window is not minimised"
  xdotool keyup alt
  sleep 0.3
  wmctrl -i -a "$wid"
  wait_viewable || fail "the window did not come back"
  for _ in $(seq 50); do dialog_shown && break; sleep 0.1; done
  dialog_shown || fail "the dialog did not come back with its owner"
  local dialog
  dialog=$(xdotool search --onlyvisible --name '^Direct3D Settings$' | head -1)
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  sleep 0.3
  shot dialog_after_minimise
  xdotool key Escape
  wait_dialog_gone "Esc did not cancel the dialog after Alt was released while minimised"
  quit_with_escape
}

case_settings() {
  start_app traced
  wait_log '^RESTORE 500 375 windowed=1 lost=0 ms=0' || fail "no first reset without multisampling"
  sleep 1
  open_settings
  shot dialog
  # Another multisample type.
  change_setting alt+m multisample
  local ms
  ms=$(grep '^RESTORE ' "$log" | tail -1 | sed -n 's/.* ms=\([0-9]*\).*/\1/p')
  [ "$ms" != 0 ] || fail "the new device has no multisampling: $(grep '^RESTORE ' "$log" | tail -1)"
  # The line runs to the 500-pixel edge of the client area, where its last word
  # is cut off when the frame rate takes more digits: match its beginning.
  if [ "$ms" = 1 ]; then wait_frame_line multisample "(Nonmaskable"
  else wait_frame_line multisample "(${ms}x Multi"; fi

  # Another back-buffer format.
  open_settings
  change_setting alt+b backbuffer
  local fmt name
  fmt=$(grep '^RESTORE ' "$log" | tail -1 | sed -n 's/.* fmt=\([0-9]*\).*/\1/p')
  [ "$fmt" != 22 ] || fail "the back-buffer format did not change: $(grep '^RESTORE ' "$log" | tail -1)"
  name=$(format_name "$fmt")
  # A back buffer in another format than the adapter's is named with both.
  wait_frame_line backbuffer "backbuf $name, adapter X8R8G8B8"

  # Fullscreen at the smallest resolution: the mode is not the monitor's own,
  # so the scene is scaled to the screen with its aspect kept.
  local placed
  placed=$(geometry)
  open_settings
  local restores
  restores=$(count_log '^RESTORE ')
  xdotool key --clearmodifiers alt+f
  sleep 0.3
  xdotool key --clearmodifiers alt+r
  sleep 0.2
  xdotool key --clearmodifiers Home
  sleep 0.3
  shot dialog_fullscreen_mode
  xdotool key --clearmodifiers Return
  ok_time=$(now)
  wait_count '^RESTORE ' "$restores" 5 || fail "OK with fullscreen settings made no device"
  ready_time=$(now)
  local mw mh
  read -r mw mh < <(grep '^RESTORE ' "$log" | tail -1 | awk '$4 == "windowed=0" {print $2, $3}')
  [ -n "${mw:-}" ] || fail "OK with fullscreen settings did not go fullscreen: $(grep '^RESTORE ' "$log" | tail -1)"
  [ "$mw x $mh" != "$screen_w x $screen_h" ] || fail "the smallest resolution is the monitor's own"
  wait_geometry "0 0 $screen_w $screen_h" || fail "fullscreen does not cover the screen: $(geometry)"
  # Scaled by the smaller of the two ratios, centred, black around it (edge pixels are filtered).
  local sw sh
  read -r sw sh ocr_scale < <(awk -v w="$mw" -v h="$mh" -v W="$screen_w" -v H="$screen_h" 'BEGIN {
    s = W / w < H / h ? W / w : H / h; printf "%d %d %d\n", w * s, h * s, s < 1 ? 1 : s }')
  wait_frame_line fullscreen_mode "(${mw}x${mh})"
  ocr_scale=1
  measure fullscreen_mode
  echo "fullscreen ${mw}x${mh}: the scene shows ${cw}x${ch} at $cx0,$cy0 (scaled: ${sw}x${sh})"
  awk -v a="$cw" -v b="$sw" -v c="$ch" -v d="$sh" -v x="$cx0" -v y="$cy0" -v W="$screen_w" -v H="$screen_h" 'BEGIN {
    ok = a - b <= 2 && b - a <= 4 && c - d <= 2 && d - c <= 4
    ex = (W - b) / 2; ey = (H - d) / 2
    ok = ok && x - ex <= 2 && ex - x <= 2 && y - ey <= 2 && ey - y <= 2
    exit !ok }' || fail "the ${mw}x${mh} mode is not scaled to ${sw}x${sh} centred on the screen"

  # F2 in fullscreen: the window goes back to its place first; Cancel keeps it there.
  open_settings
  [ "$(geometry)" = "$placed" ] || fail "F2 in fullscreen did not put the window back to '$placed': $(geometry)"
  shot dialog_from_fullscreen
  xdotool key --clearmodifiers Escape
  for _ in $(seq 30); do
    xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name '^Direct3D Settings$' >/dev/null 2>&1 && fail "Esc did not cancel the dialog"
  sleep 1
  [ "$(geometry)" = "$placed" ] || fail "after Cancel the window is not at '$placed': $(geometry)"
  shot cancelled
  measure cancelled
  [ "$cw" = 500 ] && [ "$ch" = 375 ] || fail "after Cancel the client is ${cw}x${ch}, not 500x375"
  quit_with_escape
}

# device_line NAME: the second overlay line, the device's description.
device_line() { overlay_line "$1" 20; }

# wait_device_line NAME TEXT: screenshots until the device line holds TEXT.
wait_device_line() {
  local text="" deadline=$(($(date +%s) + 10))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    shot "$1"
    try_measure "$1" && [ "$cw" = 500 ] && [ "$ch" = 375 ] && text=$(device_line "$1")
    case "$text" in *"$2"*) echo "device line ($1): $text"; return 0 ;; esac
    sleep 0.3
  done
  fail "the device line of $1 does not read '$2': '$text'"
}

# choose_render_device KEY: in the settings dialog, the render-device list opened
# from the keyboard, KEY (Down or Up) to the other device, Enter to close the
# list, Enter for OK.
choose_render_device() {
  open_settings
  xdotool key --clearmodifiers alt+d
  sleep 0.2
  xdotool key --clearmodifiers alt+Down
  sleep 0.5
  xdotool key --clearmodifiers "$1"
  sleep 0.2
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_dialog_gone "Enter did not close the dialog"
}

# live_scene NAME1 NAME2: two screenshots of the 500 x 375 scene a moment apart:
# the ewer turns between them, and the right part of the client area, where the
# dialog stood, is the scene's background in both (no piece of the dialog left).
live_scene() {
  shot "$1"
  sleep 0.6
  shot "$2"
  local name word found changed
  for name in "$1" "$2"; do
    measure "$name"
    [ "$cw" = 500 ] && [ "$ch" = 375 ] || fail "screenshot $name: the scene is ${cw}x${ch}, not 500x375"
    read -r word found < <("$probe" object "$shots/$name.png" $((cx0 + 440)) $((cy0 + 180)) $((cx1 + 1)) $((cy1 + 1)))
    [ "$word $found" = "object none" ] || fail "screenshot $name: something other than the scene shows where the dialog was"
  done
  changed=$(diff_body "$1" "$2")
  echo "$1 / $2: $changed pixels of the ewer changed"
  [ "$changed" -gt 200 ] || fail "the frames stand still between $1 and $2 ($changed pixels changed)"
}

case_reference() {
  # The reference device chosen in the settings dialog: its frames are read back
  # and shown in the window the hardware device's GL frames were shown in,
  # nothing of the dialog stays, and HAL chosen again presents through GL once more.
  start_app prism
  measure_after_start
  choose_render_device Down
  wait_log 'presenting by reading frames back' || fail "the reference device did not present by reading frames back"
  wait_device_line ref_device "REF"
  live_scene ref_a ref_b
  # Minimised and restored, the reference device's frames come back.
  xdotool windowminimize --sync "$wid"
  for _ in $(seq 50); do iconic && break; sleep 0.1; done
  wmctrl -i -a "$wid"
  wait_viewable || fail "the window did not come back"
  sleep 0.5
  live_scene ref_restored_a ref_restored_b
  choose_render_device Up
  wait_device_line hal_again "HAL"
  live_scene hal_a hal_b
  expect_clean_log "the reference device and back"
  quit_with_escape
}

case_display_lost() {
  # The X server ends under a rendering viewer, windowed and fullscreen (each on
  # a server of its own, so this test's server stays): the viewer ends within a
  # second with exit code 1 and the one line of the catalogue, and nothing after it.
  local outer=$DISPLAY mode server number started ended rc lost
  for mode in windowed fullscreen; do
    Xvfb -displayfd 5 -screen 0 1280x1024x24 5>"$work/display_$mode" 2>/dev/null &
    server=$! number=""
    disown "$server"
    for _ in $(seq 100); do
      number=$(cat "$work/display_$mode")
      [ -n "$number" ] && break
      sleep 0.1
    done
    [ -n "$number" ] || fail "$mode: no X server of its own"
    export DISPLAY=":$number"
    start_window_manager "$work/openbox_$mode.txt" || fail "$mode: the window manager did not start"
    start_app prism
    measure_after_start
    if [ "$mode" = fullscreen ]; then
      focus_app
      xdotool key --clearmodifiers alt+Return
      wait_geometry "0 0 1280 1024" || fail "Alt+Enter did not go fullscreen: $(geometry)"
      sleep 0.5
    fi
    # Rendering for a random part of a frame or two more, then the server dies.
    sleep "0.$((RANDOM % 10))"
    started=$(now)
    kill -9 "$server"
    for _ in $(seq 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    ended=$(now)
    kill -0 "$pid" 2>/dev/null && fail "$mode: the viewer still runs 3 s after its display died"
    wait "$pid"
    rc=$?
    pid=""
    lost=$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
    echo "$mode: the viewer ended ${lost}s after its display died, exit code $rc: $(tail -1 "$log")"
    [ "$rc" = 1 ] || fail "$mode: exit code $rc after the display died"
    awk -v t="$lost" 'BEGIN { exit !(t < 1) }' || fail "$mode: the viewer took ${lost}s to end"
    [ "$(count_log '^prism: lost the connection to the display')" = 1 ] &&
      tail -1 "$log" | grep -qx "prism: lost the connection to the display (DISPLAY=:$number); exiting" ||
      fail "$mode: the last line on standard error is not the one DisplayLost line: $(tail -3 "$log")"
    wm=""
  done
  export DISPLAY=$outer
}

# recorded_at_size FILE: the grabs of the screen recorder whose scene has the client size cw x ch at cx0, cy0.
recorded_at_size() {
  awk -v x0="$cx0" -v y0="$cy0" -v x1="$cx1" -v y1="$cy1" '$3 == x0 && $4 == y0 && $5 == x1 && $6 == y1' "$1"
}

case_program_resize() {
  # Another program resizes the window (no pointer held): one size-move of its
  # own, over before the next frame, so that frame is rendered at the new size
  # and the screen shows no stretched old frame meanwhile.
  start_app traced WINDOW_MODES_FRAMES=1
  wait_log '^RESTORE 500 375 windowed=1' || fail "no first reset at 500x375"
  measure_after_start
  local x y w h menu top0 bottom0 row
  read -r x y w h < <(geometry)
  menu=$((h - 375))
  read -r _ _ _ _ _ _ _ top0 bottom0 < <("$recorder" 0.3 0 0 "$screen_w" "$screen_h" | tail -1)
  [ -n "$bottom0" ] || fail "no overlay text on the recorded screen"
  top0=$((top0 - cy0)) bottom0=$((bottom0 - cy0))
  "$recorder" 1.5 0 0 900 800 >"$work/recorded.txt" &
  local recording=$!
  sleep 0.3
  wmctrl -i -r "$wid" -e "0,-1,-1,600,$((475 + menu))"
  wait_log '^RESTORE 600 475 windowed=1' || fail "no reset to 600x475 after the program's resize"
  wait "$recording"
  [ "$(count_log '^WM_ENTERSIZEMOVE$')" = 1 ] && [ "$(count_log '^WM_EXITSIZEMOVE$')" = 1 ] ||
    fail "the resize was not one size-move pair"
  # In the trace: no frame between the size message and the reset; the next one is at the new size.
  row=$(grep -n '^WM_SIZE 0 600 475' "$log" | head -1 | cut -d: -f1)
  [ -n "$row" ] || fail "no WM_SIZE for 600x475"
  local between first
  between=$(tail -n +"$row" "$log" | awk '/^RESTORE 600 475/ {exit} /^FRAME / {n++} END {print n + 0}')
  first=$(tail -n +"$row" "$log" | grep -m1 '^FRAME ')
  echo "frames between the size message and the reset: $between; the next one: $first"
  [ "$between" = 0 ] || fail "$between frame(s) were rendered at the old size after the size message"
  [ "$first" = "FRAME bb=600x475 client=600x475" ] || fail "the first frame after the resize is '$first'"
  # On the screen: every grab of the 600 x 475 scene has the overlay text at its own size and place.
  cx1=$((cx0 + 599)) cy1=$((cy0 + 474))
  local grabs stretched
  grabs=$(recorded_at_size "$work/recorded.txt" | wc -l)
  stretched=$(recorded_at_size "$work/recorded.txt" | awk -v y="$cy0" -v t="$top0" -v b="$bottom0" '$8 - y != t || $9 - y != b' | wc -l)
  echo "screen grabs of the 600x475 scene: $grabs, with stretched text: $stretched"
  [ "$grabs" -gt 3 ] || fail "the recorder saw the 600x475 scene only $grabs times"
  [ "$stretched" -le 1 ] || fail "$stretched grabs show a stretched frame: $(recorded_at_size "$work/recorded.txt" | head -3)"
  shot_size resized 600 475
  expect_frame_size resized 600 475
  quit_with_escape
}

"case_$case"
echo "window_modes $case: ok (screenshots in $shots)"
