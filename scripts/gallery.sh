#!/usr/bin/env bash
# Renders the nine types and the three pixel orders with vortaxa-render and
# montages them into docs/gallery.png (ImageMagick, with the DejaVu font of fonts-dejavu-core) for the README.
#   scripts/gallery.sh [path/to/vortaxa-render]   (default: build/native/render/vortaxa-render)
set -eu
cd "$(dirname "$0")/.."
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
}

for type in Mandelbrot Julia Hopalong Quadruptwo Threeply Chip Martin Henon Gingerbreadman; do
  tile "$type" --type "$type"
done
tile "Simple" --type mandelbrot --params "$valley,300,0,0,0,0,100"
tile "Relief" --type mandelbrot --params "$valley,300,0,0,0,1,100"
tile "Tesseral" --type mandelbrot --params "$valley,300,0,0,0,2,100"

montage "${tiles[@]}" -font DejaVu-Sans -tile 4x -geometry +4+4 -background white docs/gallery.png
echo "wrote docs/gallery.png"
