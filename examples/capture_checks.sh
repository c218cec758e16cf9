# Checks of an example's capture, sourced by each example's check_capture
# script (ImageMagick reads the PNG). Each check prints what it expected and
# what it found, and returns non-zero when they differ.

# capture_size PNG W H: the capture is W x H pixels.
capture_size() {
  local found
  found=$(identify -format '%w %h' "$1")
  if [ "$found" != "$2 $3" ]; then
    echo "capture $1: expected $2 x $3 pixels, found ${found/ / x }" >&2
    return 1
  fi
}

# capture_pixel PNG X Y R G B TOLERANCE: the pixel at (X, Y) is R, G, B,
# each channel within TOLERANCE.
capture_pixel() {
  local png=$1 x=$2 y=$3 found
  found=$(convert "$png" -format "%[fx:round(255*p{$x,$y}.r)] %[fx:round(255*p{$x,$y}.g)] %[fx:round(255*p{$x,$y}.b)]" info:)
  local -a got=($found) want=("$4" "$5" "$6")
  for i in 0 1 2; do
    local d=$((got[i] - want[i]))
    if [ "${d#-}" -gt "$7" ]; then
      echo "capture $png: pixel ($x, $y) expected ($4, $5, $6) within $7, found (${got[0]}, ${got[1]}, ${got[2]})" >&2
      return 1
    fi
  done
}

# capture_area PNG R G B MIN MAX: between MIN and MAX pixels differ from the
# colour R, G, B (the clear colour, say: then this is what was drawn).
capture_area() {
  local png=$1 found
  found=$(convert "$png" -alpha off -fill black -opaque "rgb($2,$3,$4)" -fill white +opaque black \
          -format '%[fx:round(mean*w*h)]' info:)
  if [ "$found" -lt "$5" ] || [ "$found" -gt "$6" ]; then
    echo "capture $png: expected $5 to $6 pixels other than rgb($2,$3,$4), found $found" >&2
    return 1
  fi
}

# capture_matches PNG EXPECTED.png FUZZ MAX: at most MAX pixels differ from
# the expected image by more than FUZZ (a percentage), for programs whose
# frame does not depend on the clock.
capture_matches() {
  local found
  found=$(compare -metric AE -fuzz "$3%" "$1" "$2" null: 2>&1 || true)
  if ! [[ "$found" =~ ^[0-9]+$ ]] || [ "$found" -gt "$4" ]; then
    echo "capture $1: expected at most $4 pixels to differ from $2 by more than $3%, found $found" >&2
    return 1
  fi
}
