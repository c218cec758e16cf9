#!/bin/sh
# Runs the two-window program under the X server of xvfb-run and takes
# screenshots while it presents, until the device's colour (#20C060) covers
# its 200 x 150 client area and the swap chain's colour (#C02080) its
# 160 x 120 one, or the program ends.
set -e
program="$1"
shot="$2"
"$program" 20 &
pid=$!
first=0
second=0
count() {
  convert "$shot" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" -colorspace Gray \
    -format "%[fx:round(mean*w*h)]" info:
}
deadline=$(($(date +%s) + 20))
while [ "$(date +%s)" -lt "$deadline" ] && kill -0 $pid 2>/dev/null; do
  if import -window root "$shot" 2>/dev/null; then
    first=$(count "#20C060")
    second=$(count "#C02080")
    [ "$first" -ge 27000 ] && [ "$second" -ge 17000 ] && break
  fi
  sleep 0.2
done
kill $pid 2>/dev/null || true
wait $pid || true
echo "pixels of the device's colour: $first, of the swap chain's: $second (screenshot $shot)"
[ "$first" -ge 27000 ] && [ "$second" -ge 17000 ]
