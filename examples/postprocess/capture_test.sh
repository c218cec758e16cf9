#!/bin/sh
# Headless run of the post-processing sample for 40 frames with PRISM_CAPTURE:
# the 320 x 240 frame shows the tone-mapped background in the corners, the
# cube bright in the centre, and the bloom spilling past the cube's edge onto
# the background (a pixel between the two is lighter than the background).
set -e
program="$1"
png="$2"
rm -f "$png"
PRISM_FRAMES=40 PRISM_CAPTURE="$png" "$program"
[ -f "$png" ] || { echo "no capture written"; exit 1; }
size=$(identify -format "%wx%h" "$png")
# Mean brightness (0-255) of a 3 x 3 block around x,y.
bright() { convert "$png" -crop 3x3+$(($1 - 1))+$(($2 - 1)) -colorspace Gray -format "%[fx:int(255*mean)]" info:; }
corner=$(bright 4 4)
centre=$(bright 160 120)
echo "capture $size corner $corner centre $centre"
[ "$size" = "320x240" ] || exit 1
[ "$centre" -gt 150 ] || { echo "the cube is not bright"; exit 1; }
[ "$corner" -lt 60 ] || { echo "the background is not dark"; exit 1; }
# Along the middle row, the first pixel from the left that is far from the
# background is where the cube begins; a few pixels before it the bloom glows.
row=$(convert "$png" -crop 320x1+0+120 -colorspace Gray -depth 8 gray:- | od -An -tu1 -v)
edge=0; x=0
for value in $row; do
  if [ "$value" -gt 150 ]; then edge=$x; break; fi
  x=$((x + 1))
done
[ "$edge" -gt 8 ] || { echo "no cube edge found on the middle row"; exit 1; }
glow=$(bright $((edge - 4)) 120)
echo "cube edge at x=$edge, glow before it $glow"
[ "$glow" -gt $((corner + 10)) ] || { echo "no bloom past the cube's edge"; exit 1; }
