#!/bin/sh
# Photographs overlay_shot's window on the running X display: the five overlay
# lines must show yellow ink on blue, the loading line dark ink on white. Each
# shot is retaken until it shows what is judged or the program ends.
set -eu
program=$1
out=$2

yellow_of() {
  convert "$1" -fuzz 10% -fill white -opaque yellow -fill black +opaque white -format "%[fx:int(mean*w*h+0.5)]" info:
}
dark_of() { convert "$1" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:; }

shoot() {  # mode frames file ready-test
  "$program" "$1" "$2" & pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Prism$' | head -n 1)
  ready=no
  while kill -0 "$pid" 2>/dev/null; do
    if import -window "$wid" "$3.tmp.png" 2>/dev/null; then
      mv "$3.tmp.png" "$3"
      if $4 "$3"; then ready=yes; break; fi
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$ready" = yes ] || echo "overlay_shot: $1 never showed what is judged" >&2
}

overlay_ready() { [ "$(yellow_of "$1")" -gt 1500 ]; }
loading_ready() { n=$(dark_of "$1"); [ "$n" -gt 100 ] && [ "$n" -lt 3000 ]; }

shoot overlay 900 "$out/overlay_shot.png" overlay_ready
shoot loading 600 "$out/loading_shot.png" loading_ready

yellow=$(yellow_of "$out/overlay_shot.png")
dark=$(dark_of "$out/loading_shot.png")
size=$(convert "$out/loading_shot.png" -format "%w %h" info:)
echo "overlay: $yellow yellow pixels; loading: $dark dark pixels of $size"
[ "$yellow" -gt 1500 ] && [ "$dark" -gt 100 ] && [ "$dark" -lt 3000 ]
