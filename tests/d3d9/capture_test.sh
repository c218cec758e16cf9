#!/bin/sh
# Headless run of the present-clear program with PRISM_CAPTURE: the PNG left
# behind at exit must be the 200 x 150 frame in the cleared colour.
set -e
program="$1"
png="$2"
rm -f "$png"
PRISM_CAPTURE="$png" "$program" 1
[ -f "$png" ] || { echo "no capture written"; exit 1; }
size=$(identify -format "%wx%h" "$png")
pixel=$(convert "$png" -format "%[hex:p{100,75}]" info: | cut -c1-6)
echo "capture $size centre $pixel"
[ "$size" = "200x150" ] && [ "$pixel" = "20C060" ]
