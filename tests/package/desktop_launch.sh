#!/usr/bin/env bash
# desktop_launch.sh BUILD FRAME_PROBE WORK: installs the build into a prefix
# under WORK and starts the viewer as a desktop's menu does, with the Exec
# line of the installed prism.desktop and the prefix's bin/ on the PATH, from
# the home folder, under the X server in DISPLAY (xvfb-run gives one). The
# window "Prism" must show the scene's 500 x 375 client area; Esc must end it
# with exit code 0. The screenshot stays in WORK.
set -u
build=$1 probe=$2 work=$3
fail() { echo "desktop_launch: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
rm -rf "$work" && mkdir -p "$work/home" || fail "cannot make $work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "install failed"

command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/prism.desktop")
[ -n "$command" ] || fail "the menu entry has no Exec line"
cd "$work/home" || fail "no $work/home"
PATH="$prefix/bin:$PATH" PRISM_PLATFORM=desktop $command 2> "$work/stderr.txt" &
pid=$!

wid=""
for _ in $(seq 1 150); do
  wid=$(xdotool search --onlyvisible --name '^Prism$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "prism ended early: $(cat "$work/stderr.txt")"
  sleep 0.2
done
[ -n "$wid" ] || fail "no window titled Prism"

# Shots until the client area shows the scene's blue background, 500 x 375.
extent=none
deadline=$((SECONDS + 20))
while [ $SECONDS -lt $deadline ]; do
  import -window "$wid" "$work/window.png" 2> /dev/null || fail "screenshot failed"
  read -r _ x0 y0 x1 y1 < <("$probe" "$work/window.png" | grep blue_bbox)
  [ "$x0" != none ] && extent="$((x1 - x0 + 1)) $((y1 - y0 + 1))"
  [ "$extent" = "500 375" ] && break
  sleep 0.2
done
[ "$extent" = "500 375" ] || fail "the window shows no 500 x 375 scene (blue extent: $extent); $(cat "$work/stderr.txt")"
if grep -q 'Could not load\|This sample will now exit' "$work/stderr.txt"; then
  fail "the viewer did not find its media: $(cat "$work/stderr.txt")"
fi

xdotool windowfocus --sync "$wid" 2> /dev/null || xdotool windowfocus "$wid"
xdotool key Escape
for _ in $(seq 1 50); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2> /dev/null && fail "Esc did not end the viewer"
wait "$pid"
code=$?
[ $code -eq 0 ] || fail "the viewer exited with $code: $(cat "$work/stderr.txt")"
echo "desktop_launch: the menu entry's command started the installed viewer; Esc ended it with 0"
