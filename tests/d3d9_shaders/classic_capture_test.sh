#!/bin/sh
# Headless run of the classic lighting program with PRISM_CAPTURE: the last
# frame shows the background in the corners and, at the centre, the cube's
# face toward the light: lit, orange or cream, brighter than the ambient.
set -e
program="$1"
png="$2"
rm -f "$png"
PRISM_FRAMES=30 PRISM_CAPTURE="$png" "$program"
[ -f "$png" ] || { echo "no capture written"; exit 1; }
size=$(identify -format "%wx%h" "$png")
corner=$(convert "$png" -format "%[hex:p{5,5}]" info: | cut -c1-6)
centre=$(convert "$png" -format "%[fx:int(255*p{160,130}.r)] %[fx:int(255*p{160,130}.g)] %[fx:int(255*p{160,130}.b)]" info:)
echo "capture $size corner $corner centre $centre"
[ "$size" = "320x240" ] && [ "$corner" = "203040" ] || exit 1
set -- $centre
# Lit (red well above the ambient 0.15) and warm (red above blue).
[ "$1" -gt 120 ] && [ "$1" -gt "$3" ]
