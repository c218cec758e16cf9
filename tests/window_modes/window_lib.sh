# Shared pieces of the window tests (sourced by window_modes.sh and
# scripts/soak-desktop): a window manager on the X server in DISPLAY, the viewer
# started in a scratch folder with its media, screenshots and what is measured
# on them. Expects prism_exe, traced_exe, probe, media and shots to be set.

work=$(mktemp -d /tmp/prism-window-XXXXXX)
mkdir -p "$shots"
pid="" wm="" other_pid="" log="" wid="" runs=0

cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case): $*" >&2
  if [ -n "$log" ] && [ -s "$log" ]; then
    cp "$log" "$shots/stderr.txt"
    echo "--- last lines on standard error (all of it in $shots/stderr.txt)" >&2
    tail -25 "$log" >&2
  fi
  exit 1
}

now() { date +%s.%N; }

# shellcheck source=../support/window_manager.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/window_manager.sh"
start_window_manager "$work/openbox.txt" || fail "the window manager did not start"
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}')

cp "$prism_exe" "$work/prism" && cp "$traced_exe" "$work/traced_prism" && cp "$media"/* "$work/" ||
  fail "cannot prepare $work"

# start_app prism|traced [ENV=VALUE...]: starts the viewer, waits for its window.
start_app() {
  local kind=$1
  shift
  local exe=./prism
  [ "$kind" = traced ] && exe=./traced_prism
  runs=$((runs + 1))
  log="$work/stderr.$runs.txt"
  (cd "$work" && exec env PRISM_PLATFORM=desktop "$@" "$exe") 2>"$log" &
  pid=$!
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^Prism$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the viewer ended early"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled Prism"
}

wait_log() {  # wait_log REGEX [SECONDS]: until a line of the log matches
  local tries=$((${2:-10} * 10))
  for _ in $(seq "$tries"); do
    grep -Eq "$1" "$log" && return 0
    sleep 0.1
  done
  return 1
}

count_log() { grep -Ec "$1" "$log"; }

wait_count() {  # wait_count REGEX N [SECONDS]: until more than N lines match
  local tries=$((${3:-10} * 10))
  for _ in $(seq "$tries"); do
    [ "$(count_log "$1")" -gt "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

shot() { import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1 failed"; }

# measure NAME: the client area is where the blue background is: cx0 cy0 cx1 cy1 (inclusive), cw ch.
try_measure() {
  local word
  read -r word cx0 cy0 cx1 cy1 < <("$probe" blue "$shots/$1.png")
  [ "$word" = blue ] && [ "$cx0" != none ] || return 1
  cw=$((cx1 - cx0 + 1)) ch=$((cy1 - cy0 + 1))
}

measure() { try_measure "$1" || fail "no scene in screenshot $1"; }

# shot_size NAME W H: screenshots until the scene is W x H (a frame at a new
# size can take a while on a busy machine, so this polls rather than sleeps).
shot_size() {
  local deadline=$(($(date +%s) + 10))
  while :; do
    shot "$1"
    try_measure "$1" && [ "$cw" = "$2" ] && [ "$ch" = "$3" ] && return 0
    [ "$(date +%s)" -ge "$deadline" ] && break
    sleep 0.2
  done
  measure "$1"
  fail "screenshot $1: the scene is ${cw}x${ch}, not $2x$3"
}

measure_after_start() { shot_size start 500 375; }

# overlay_offsets NAME: rows of the bottom overlay lines, counted up from the client's bottom edge.
overlay_offsets() {
  local word top bottom
  read -r word top bottom < <("$probe" yellow "$shots/$1.png" "$cx0" $((cy1 - 80)) $((cx0 + 400)) $((cy1 + 1)))
  [ "$word" = yellow ] || fail "no overlay lines at the bottom of screenshot $1"
  otop=$((cy1 - top)) obottom=$((cy1 - bottom))
}

# object_height NAME: rows the ewer takes, between the overlay's top and bottom lines.
object_height() {
  local word x0 y0 x1 y1
  read -r word x0 y0 x1 y1 < <("$probe" object "$shots/$1.png" $((cx0 + cw / 4)) $((cy0 + 45)) $((cx0 + cw * 3 / 4)) $((cy1 - 65)))
  [ "$word" = object ] || fail "no ewer in screenshot $1"
  echo $((y1 - y0 + 1))
}

# The frame line, read back: yellow text turned black on white, enlarged, read by
# OCR. ocr_scale: how much the picture is scaled on the screen (a fullscreen mode
# smaller than the monitor's).
ocr_scale=1
# overlay_line NAME ROW: the overlay line drawn ROW pixels below the client's top.
overlay_line() {
  local width=$((cw < 620 * ocr_scale ? cw : 620 * ocr_scale))
  convert "$shots/$1.png" -crop "${width}x$((20 * ocr_scale))+$cx0+$((cy0 + $2))" +repage -fx 'r>0.6&&g>0.6&&b<0.5?0:1' \
    -resize $((300 / ocr_scale))% "$work/ocr.png" 2>/dev/null || fail "cannot cut an overlay line out of $1"
  tesseract "$work/ocr.png" - --psm 7 2>/dev/null | head -1
}
frame_line() { overlay_line "$1" 0; }
# keys_line NAME: the bottom line, "Arrow keys: Up=0 Down=0 Left=0 Right=0" (windowed, unscaled).
keys_line() { overlay_line "$1" $((ch - 20)); }

# expect_frame_size NAME W H: the frame line names the size "(WxH)". The line
# is rebuilt about once a second, so new screenshots are read for a while.
expect_frame_size() {
  local text deadline=$(($(date +%s) + 8))
  while :; do
    text=$(frame_line "$1")
    case "$text" in *"($2x$3)"*) echo "frame line ($1): $text"; return 0 ;; esac
    [ "$(date +%s)" -ge "$deadline" ] && break
    sleep 0.5
    shot "$1"
    measure "$1"
  done
  fail "the frame line of $1 does not show ($2x$3): '$text'"
}

geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'; }

wait_geometry() {
  for _ in $(seq 50); do
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

iconic() { xwininfo -id "$wid" | grep -q 'Map State: IsUnMapped'; }

wait_viewable() {
  for _ in $(seq 50); do
    xwininfo -id "$wid" | grep -q 'Map State: IsViewable' && return 0
    sleep 0.1
  done
  return 1
}

# menu_bar_shown NAME: a light strip (the menu bar) right above the client area.
menu_bar_shown() {
  [ "$cy0" -ge 16 ] || return 1
  local least
  least=$(convert "$shots/$1.png" -crop "200x10+$((cx0 + 60))+$((cy0 - 16))" +repage -colorspace gray \
    -format '%[fx:minima]' info: 2>/dev/null)
  awk -v m="${least:-0}" 'BEGIN { exit !(m > 0.7) }'
}

# wait_menu_bar NAME W H: screenshots of a W x H scene until the menu bar shows
# above it (GTK paints the bar in its own time, after the first frames of a
# newly mapped window can already be on the screen).
wait_menu_bar() {
  local deadline=$(($(date +%s) + 5))
  until menu_bar_shown "$1"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.2
    shot_size "$1" "$2" "$3"
  done
}

focus_app() { xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" 2>/dev/null; sleep 0.2; }

# The glazed body of the ewer in the 500 x 375 start view, relative to the client area.
band_row() {
  local word row
  read -r word row < <("$probe" band "$shots/$1.png" $((cx0 + 240)) $((cy0 + 105)) $((cx0 + 270)) $((cy0 + 257)))
  [ "$word" = band ] && echo "$row" || echo none
}

# wait_band MIN: shots until the band shows at least MIN rows below the client's top; sets band, band_time.
wait_band() {
  local deadline
  deadline=$(($(date +%s) + 14))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    band_time=$(now)
    shot poll
    band=$(band_row poll)
    [ "$band" != none ] && [ "$band" -ge $((cy0 + $1)) ] && return 0
    sleep 0.1
  done
  return 1
}

diff_box() {  # diff_box A B x0 y0 x1 y1: pixels that changed
  local word n
  read -r word n < <("$probe" diff "$shots/$1.png" "$shots/$2.png" "$3" "$4" "$5" "$6")
  [ "$word" = diff ] || fail "cannot compare $1 and $2"
  echo "$n"
}

diff_body() { diff_box "$1" "$2" $((cx0 + 200)) $((cy0 + 60)) $((cx0 + 340)) $((cy0 + 300)); }

# expect_exit LABEL: the viewer ends by itself with exit code 0.
expect_exit() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1 did not end the viewer"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" = 0 ] || fail "exit code $rc after $1"
  echo "$1: exit code 0"
}

quit_with_escape() {
  focus_app
  xdotool key --clearmodifiers Escape
  expect_exit "Esc"
}
