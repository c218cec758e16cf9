#!/bin/sh
# Runs the classic lighting program under the X server of xvfb-run and takes
# screenshots while it turns, until the window shows both its background
# (#203040) and the lit cube (orange squares) or the program ends.
set -e
program="$1"
shot="$2"
PRISM_FRAMES=600 "$program" &
pid=$!
background=0
orange=0
deadline=$(($(date +%s) + 30))
while [ "$(date +%s)" -lt "$deadline" ] && kill -0 $pid 2>/dev/null; do
  if import -window root "$shot" 2>/dev/null; then
    background=$(convert "$shot" -alpha off -fill black +opaque "#203040" -fill white -opaque "#203040" \
                 -colorspace Gray -format "%[fx:round(mean*w*h)]" info:)
    orange=$(convert "$shot" -alpha off -fuzz 12% -fill black +opaque "#D07020" -fill white -opaque "#D07020" \
             -colorspace Gray -format "%[fx:round(mean*w*h)]" info:)
    [ "$background" -ge 30000 ] && [ "$orange" -ge 1500 ] && break
  fi
  sleep 0.2
done
kill $pid 2>/dev/null || true
wait $pid || true
echo "background pixels: $background, lit orange pixels: $orange (screenshot $shot)"
[ "$background" -ge 30000 ] && [ "$orange" -ge 1500 ]
