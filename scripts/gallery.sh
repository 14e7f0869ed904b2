#!/usr/bin/env bash
# Renders the nine types and the three pixel orders with vortaxa-render and
# montages them into docs/gallery.png (ImageMagick, with the DejaVu font of fonts-dejavu-core) for the README.
# With --check it writes nothing and fails unless every tile shows its type:
# at least 1 % of its pixels drawn, spread over at least 3/4 of its width or
# height (an orbit's points on a cycle, or a sliver in a corner, fail).
#   scripts/gallery.sh [--check] [path/to/vortaxa-render]   (default: build/native/render/vortaxa-render)
set -eu
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
render=${1:-build/native/render/vortaxa-render}
[ -x "$render" ] || { echo "error: no renderer at $render (build the native preset first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=200x150
# The view of the three orders: the seahorse valley, where they differ most.
valley="-0.780000,0.080000,-0.700000,0.140000"

tiles=()
tile() {  # tile LABEL ARGS...
  local label=$1
  shift
  local file
  file="$work/$(printf '%02d' ${#tiles[@]}).png"
  "$render" --size "$size" --points 400000 --seed 1 --quiet "$@" "$file"
  tiles+=(-label "$label" "$file")
  if $check; then check_tile "$label" "$file"; fi
}

failures=0
check_tile() {  # check_tile LABEL FILE: whether the tile shows its type
  local drawn box
  drawn=$(convert "$2" -fill black +opaque white -format '%[fx:1-mean]' info:)
  # The bounding box of what is not white: a white border first, so that
  # trim always takes white as the background.
  box=$(convert "$2" -bordercolor white -border 1 -trim -format '%w %h' info:)
  read -r w h <<<"$box"
  if ! awk -v d="$drawn" -v w="$w" -v h="$h" -v size="$size" 'BEGIN {
    split(size, s, "x"); exit !(d >= 0.01 && (w >= 0.75 * s[1] || h >= 0.75 * s[2]))
  }'; then
    echo "FAIL: $1: ${drawn} of the pixels drawn, within ${w}x${h} of $size" >&2
    failures=$((failures + 1))
  fi
}

for type in Mandelbrot Julia Hopalong Quadruptwo Threeply Chip; do
  tile "$type" --type "$type"
done
# Martin's default a = pi puts its first point on a cycle of four points, and
# Henon's default view leaves its attractor a sliver: each gets a view of its
# own (Henon's stretched upright twice, to show its folds).
tile "Martin" --type martin --params "-70,-52.5,70,52.5,3.1,0,0,5000,1"
tile "Henon" --type henon --params "-1.4,-0.525,1.4,0.525,1.4,0.3,0,5000,1"
tile "Gingerbreadman" --type gingerbreadman
tile "Simple" --type mandelbrot --params "$valley,300,0,0,0,0,100"
tile "Relief" --type mandelbrot --params "$valley,300,0,0,0,1,100"
tile "Tesseral" --type mandelbrot --params "$valley,300,0,0,0,2,100"

if $check; then
  [ "$failures" -eq 0 ] || { echo "$failures gallery tile(s) do not show their type" >&2; exit 1; }
  echo "every gallery tile shows its type"
  exit 0
fi
montage "${tiles[@]}" -font DejaVu-Sans -tile 4x -geometry +4+4 -background white docs/gallery.png
echo "wrote docs/gallery.png"
