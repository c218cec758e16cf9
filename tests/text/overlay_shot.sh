#!/bin/sh
# Photographs overlay_shot's window on the running X display: the five overlay
# lines must show yellow ink on blue, the loading line dark ink on white.
set -eu
program=$1
out=$2

shoot() {  # mode frames file
  "$program" "$1" "$2" & pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Prism$' | head -n 1)
  sleep 1
  import -window "$wid" "$3"
  wait "$pid"
}

shoot overlay 240 "$out/overlay_shot.png"
shoot loading 180 "$out/loading_shot.png"

yellow=$(convert "$out/overlay_shot.png" -fuzz 10% -fill white -opaque yellow -fill black +opaque white \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
dark=$(convert "$out/loading_shot.png" -colorspace gray -threshold 50% -negate \
  -format "%[fx:int(mean*w*h+0.5)]" info:)
size=$(convert "$out/loading_shot.png" -format "%w %h" info:)
echo "overlay: $yellow yellow pixels; loading: $dark dark pixels of $size"
[ "$yellow" -gt 1500 ] && [ "$dark" -gt 100 ] && [ "$dark" -lt 3000 ]
