#!/usr/bin/env bash
# Desktop run of prism under the X server in DISPLAY (xvfb-run gives one):
# started as the README says, in a folder with its media; the window "Prism"
# must show a 500 x 375 client area, the arrow keys must turn the ewer (the
# picture's silhouette changes, and it does not change without them), and Esc
# must end the program with exit code 0. Screenshots go to SHOT_DIR.
# usage: desktop_run.sh PRISM_EXE MEDIA_DIR FRAME_PROBE SHOT_DIR
set -u
exe=$1 media=$2 probe=$3 shots=$4
fail() { echo "desktop_run: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

work=$(mktemp -d /tmp/prism-desktop-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/prism" && cp "$media"/ewer.x "$media"/ewer_glaze.png "$media"/hlsl.fx "$work/" || fail "cannot prepare $work"
mkdir -p "$shots"
cd "$work" || fail "no $work"
export PRISM_PLATFORM=desktop
./prism 2>"$work/stderr.txt" &
pid=$!

wid=""
for _ in $(seq 1 150); do
  wid=$(xdotool search --onlyvisible --name '^Prism$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "prism ended early: $(cat "$work/stderr.txt")"
  sleep 0.2
done
[ -n "$wid" ] || fail "no window titled Prism"

shot() { import -window "$wid" "$shots/$1.png" 2>/dev/null || fail "screenshot $1 failed"; }
probe() { "$probe" "$shots/$1.png" || fail "probe $1 failed"; }
extent() {  # the blue background's size in shot $1, "none" before the first frame
  local _ x0 y0 x1 y1
  read -r _ x0 y0 x1 y1 < <("$probe" "$shots/$1.png" | grep blue_bbox)
  [ "$x0" = none ] && echo none || echo "$((x1 - x0 + 1)) $((y1 - y0 + 1))"
}

# The first frames: shots until the client area shows the scene's 500 x 375 background.
deadline=$((SECONDS + 20))
while :; do
  shot start
  [ "$(extent start)" = "500 375" ] && break
  [ $SECONDS -lt $deadline ] || break
  kill -0 "$pid" 2>/dev/null || fail "prism ended early: $(cat "$work/stderr.txt")"
  sleep 0.2
done
read -r w h < <(extent start)
echo "client area (blue background extent): ${w}x${h}"
[ "$w" -eq 500 ] && [ "$h" -eq 375 ] || fail "client area is ${w}x${h}, not 500x375"

sleep 1
shot still
s_start=$(probe start | awk '/silhouette/ {print $2}')
s_still=$(probe still | awk '/silhouette/ {print $2}')
[ "$s_start" = "$s_still" ] || fail "the picture's silhouette changed without any key"

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool keydown Left; sleep 1.0; xdotool keyup Left
xdotool keydown Up; sleep 0.5; xdotool keyup Up
# The turned picture: shots until the silhouette differs from the start's.
deadline=$((SECONDS + 10))
while :; do
  shot turned
  s_turned=$(probe turned | awk '/silhouette/ {print $2}')
  [ "$s_turned" != "$s_start" ] || [ $SECONDS -ge $deadline ] && break
  sleep 0.2
done
[ "$s_turned" != "$s_start" ] || fail "the arrow keys did not change the picture"

xdotool windowfocus "$wid" 2>/dev/null
xdotool key Escape
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Esc did not end prism"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after Esc: $(cat "$work/stderr.txt")"
echo "desktop_run: ok (screenshots in $shots)"
