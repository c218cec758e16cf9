#!/usr/bin/env bash
# Both variants of draw_cost draw the pixels draw_cost_gl draws, for a few
# hundred cubes (every texture, blending on and off).
# Usage: draw_cost_same_pixels.sh DRAW_COST DRAW_COST_GL DRAW_COST_COMPARE
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
DRAW_COST_CAPTURE="$dir/gl.rgba" "$2" 300 2 > /dev/null
for variant in ff effect; do
  PRISM_PLATFORM=headless DRAW_COST_CAPTURE="$dir/$variant.rgba" "$1" "$variant" 300 2 > /dev/null
  echo -n "$variant: "
  "$3" "$dir/$variant.rgba" "$dir/gl.rgba"
done
