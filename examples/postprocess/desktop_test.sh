#!/bin/sh
# Runs the post-processing sample under the X server of xvfb-run and takes
# screenshots while it runs, until its window shows the bright cube (more
# than 8,000 pixels above half brightness) on its dark background, or it ends.
set -e
program="$1"
shot="$2"
"$program" &
pid=$!
bright=0
deadline=$(($(date +%s) + 30))
while [ "$(date +%s)" -lt "$deadline" ] && kill -0 $pid 2>/dev/null; do
  if import -window root "$shot" 2>/dev/null; then
    bright=$(convert "$shot" -alpha off -colorspace Gray -threshold 50% -format "%[fx:round(mean*w*h)]" info:)
    [ "$bright" -ge 8000 ] && break
  fi
  sleep 0.3
done
kill $pid 2>/dev/null || true
wait $pid || true
echo "bright pixels: $bright (screenshot $shot)"
[ "$bright" -ge 8000 ]
