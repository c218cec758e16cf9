#!/bin/sh
# Runs the present-clear program under the X server of xvfb-run and takes
# screenshots of the screen while it presents, until the cleared colour
# (#20C060) covers the window's 200 x 150 client area or the program ends.
set -e
program="$1"
shot="$2"
"$program" 20 &
pid=$!
count=0
deadline=$(($(date +%s) + 20))
while [ "$(date +%s)" -lt "$deadline" ] && kill -0 $pid 2>/dev/null; do
  if import -window root "$shot" 2>/dev/null; then
    count=$(convert "$shot" -alpha off -fill black +opaque "#20C060" -fill white -opaque "#20C060" \
            -colorspace Gray -format "%[fx:round(mean*w*h)]" info:)
    [ "$count" -ge 27000 ] && break
  fi
  sleep 0.2
done
kill $pid 2>/dev/null || true
wait $pid || true
echo "pixels of the cleared colour: $count (screenshot $shot)"
[ "$count" -ge 27000 ]
