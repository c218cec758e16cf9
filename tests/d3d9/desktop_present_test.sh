#!/bin/sh
# Runs the present-clear program under the X server of xvfb-run, takes a
# screenshot of the screen while it presents, and checks that the cleared
# colour (#20C060) covers the window's 200 x 150 client area.
set -e
program="$1"
shot="$2"
"$program" 5 &
pid=$!
sleep 3
import -window root "$shot"
wait $pid
count=$(convert "$shot" -alpha off -fill black +opaque "#20C060" -fill white -opaque "#20C060" \
        -colorspace Gray -format "%[fx:round(mean*w*h)]" info:)
echo "pixels of the cleared colour: $count (screenshot $shot)"
[ "$count" -ge 27000 ]
