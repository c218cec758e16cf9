#!/usr/bin/env bash
# Under an X server of 1024 x 768 (the headless adapter's desktop) with a
# window manager: what the screen shows is the frame the headless run captures.
# - prism windowed: the client area equals the headless capture pixel for pixel,
#   and fullscreen (Alt+Enter) the screen equals the capture of the same switch
#   (PRISM_KEYS); the ewer's glaze moves with the application's clock, so its box
#   is compared by silhouette only;
# - a fixed pattern of coloured blocks at 800 x 600: windowed the whole client
#   area equals the capture; fullscreen, scaled to the screen, it equals the
#   capture resized with a bilinear filter, within that filter's tolerance.
# The frame-rate line (the top 22 rows) is left out: its figure differs per run.
# Each screenshot is polled until it matches or a deadline passes.
# usage: screen_matches_capture.sh PRISM_EXE MEDIA_DIR PATTERN_EXE SHOT_DIR
set -u
exe=$1 media=$2 pattern=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
pid="" wm=""
fail() {
  echo "screen_matches_capture: $*" >&2
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  exit 1
}
work=$(mktemp -d /tmp/prism-screen-XXXXXX)
trap 'rm -rf "$work"; [ -n "$wm" ] && kill "$wm" 2>/dev/null' EXIT
cp "$exe" "$work/prism" && cp "$media"/ewer.x "$media"/ewer_glaze.png "$media"/hlsl.fx "$work/" || fail "cannot prepare $work"
mkdir -p "$shots"
cd "$work" || fail "no $work"

# shellcheck source=../support/window_manager.sh
. "$here/../support/window_manager.sh"
start_window_manager "$work/openbox.txt" || fail "the window manager did not start"

# Pixels that differ between two images of one size, with the top rows and the
# rectangles given ("x0,y0 x1,y1") blacked out in both.
differing() {  # differing A B FUZZ [RECT...]
  local a=$1 b=$2 fuzz=$3 w h
  shift 3
  read -r w h < <(identify -format "%w %h" "$a")
  local draw=(-fill black -draw "rectangle 0,0,$((w - 1)),21")
  for r in "$@"; do draw+=(-draw "rectangle $r"); done
  convert "$a" -alpha off "${draw[@]}" "$work/a.png" && convert "$b" -alpha off "${draw[@]}" "$work/b.png" || return 1
  compare -metric AE -fuzz "$fuzz" "$work/a.png" "$work/b.png" null: 2>&1 | awk '{print int($1)}'
}

# The ewer's silhouette: the pixels that are not the blue background, white on black.
silhouette() { convert "$1" -alpha off -fill white +opaque "#0000FF" -fill black -opaque "#0000FF" "$2"; }

# The box around the ewer (below the two top lines of text, above the three bottom ones), "x0,y0 x1,y1".
ewer_box() {
  local w h
  read -r w h < <(identify -format "%w %h" "$1")
  convert "$1" -alpha off -crop "${w}x$((h - 130))+0+60" +repage -fill black -opaque "#0000FF" -trim \
    -format "%X %Y %w %h" info: | awk '{x = $1 + 0; y = $2 + 60; print x "," y " " x + $3 - 1 "," y + $4 - 1}'
}

# poll_match NAME EXPECTED FUZZ MAX_PIXELS MASK CAPTURE_COMMAND...: screenshots until one
# matches; MASK "ewer" leaves the ewer's box out of the comparison and compares its silhouette
# instead (its glaze moves with the application's clock, which differs between two runs).
poll_match() {
  local name=$1 expected=$2 fuzz=$3 max=$4 mask=$5
  shift 5
  local n=-1 box=() shape=0
  [ "$mask" = ewer ] && { read -r b0 b1 < <(ewer_box "$expected"); box=("$b0 $b1"); silhouette "$expected" "$work/expected_shape.png"; }
  for _ in $(seq 100); do
    "$@" "$shots/$name.png" 2>/dev/null || { sleep 0.2; continue; }
    n=$(differing "$shots/$name.png" "$expected" "$fuzz" "${box[@]}")
    if [ "$mask" = ewer ] && [ -n "$n" ]; then
      silhouette "$shots/$name.png" "$work/shape.png"
      shape=$(differing "$work/shape.png" "$work/expected_shape.png" 0)
      n=$((n + shape))
    fi
    [ -n "$n" ] && [ "$n" -le "$max" ] && {
      echo "$name: $n differing pixels (at most $max)${box:+, the box $box by silhouette}"
      return 0
    }
    kill -0 "$pid" 2>/dev/null || fail "$name: the program ended"
    sleep 0.2
  done
  fail "$name: $n pixels differ from $expected (at most $max allowed; screenshot $shots/$name.png)"
}

# The client area of window $wid: its own X window (the GL surface's), of the given size.
client_shot() {  # client_shot W H OUT
  local child
  child=$(xwininfo -tree -id "$wid" | awk -v g="$1x$2+" 'index($0, g) {print $1}' | head -1)
  [ -n "$child" ] || return 1
  import -window "$child" "$3"
}
root_shot() { import -window root "$1"; }

start() {  # start COMMAND...: runs it on the desktop and waits for its window (title in $title)
  (exec env PRISM_PLATFORM=desktop "$@") 2>"$work/stderr.txt" &
  pid=$!
  wid=""
  for _ in $(seq 150); do
    wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$title ended early: $(cat "$work/stderr.txt")"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled $title"
}

stop() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

# prism, windowed and after Alt+Enter.
PRISM_PLATFORM=headless PRISM_FRAMES=30 PRISM_CAPTURE="$shots/prism_windowed_capture.png" ./prism 2>/dev/null ||
  fail "the headless windowed run failed"
PRISM_PLATFORM=headless PRISM_FRAMES=60 PRISM_KEYS=5:down:MENU,5:down:RETURN,6:up:RETURN,6:up:MENU \
  PRISM_CAPTURE="$shots/prism_fullscreen_capture.png" ./prism 2>/dev/null || fail "the headless fullscreen run failed"
title=Prism
start ./prism
grep -q "presenting with GL into an EGL window surface" "$work/stderr.txt" ||
  for _ in $(seq 50); do grep -q "presenting with GL" "$work/stderr.txt" && break; sleep 0.1; done
grep -q "presenting with GL into an EGL window surface" "$work/stderr.txt" || fail "prism does not present with GL"
poll_match prism_windowed "$shots/prism_windowed_capture.png" 0 0 ewer client_shot 500 375
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers alt+Return
poll_match prism_fullscreen "$shots/prism_fullscreen_capture.png" 0 0 ewer root_shot
stop

# The pattern does not move: windowed it is the capture pixel for pixel, the
# whole frame; fullscreen at 800 x 600 it is scaled to the 1024 x 768 screen.
PRISM_PLATFORM=headless PRISM_FRAMES=3 PRISM_CAPTURE="$shots/pattern_capture.png" "$pattern" 800 600 windowed ||
  fail "the headless pattern run failed"
title="present pattern"
start "$pattern" 800 600 windowed
poll_match pattern_windowed "$shots/pattern_capture.png" 0 0 none client_shot 800 600
stop
convert "$shots/pattern_capture.png" -filter Triangle -resize 1024x768\! "$shots/pattern_scaled.png"
start "$pattern" 800 600 fullscreen
# Linear filtering at the blocks' edges differs from ImageMagick's by a level or two
# and by where a sample falls; 1% of the screen (the 64 blocks' edges are 2.5%) at most.
poll_match pattern_fullscreen "$shots/pattern_scaled.png" 3% 7864 none root_shot
stop
echo "screen_matches_capture: ok (screenshots in $shots)"
