#!/usr/bin/env bash
# The layer check itself: it passes on a copy of the tree and fails once a
# lower folder in the copy includes a higher one.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in resources settings engine complex orbit zoom files types render shell setup; do
  cp -r "$root/$folder" "$work/"
done
check=$root/scripts/check-includes.py

"$check" "$work" >/dev/null || { echo "FAIL: the unchanged copy does not pass"; exit 1; }

plant() {  # plant FILE INCLUDE: the check must name FILE
  local file=$1 include=$2
  cp "$work/$file" "$work/$file.orig"
  printf '#include "%s"\n' "$include" >>"$work/$file"
  if out=$("$check" "$work" 2>/dev/null); then
    echo "FAIL: $file including $include passed"; exit 1
  fi
  grep -q "^$file:" <<<"$out" || { echo "FAIL: $file not named: $out"; exit 1; }
  mv "$work/$file.orig" "$work/$file"
}
plant engine/fractal.cpp files/slideshow.h
plant settings/settings_key.cpp engine/fractal.h
plant zoom/zoom_geometry.h complex/complex_fractal.h
plant files/slideshow.cpp types/fractal_types.h
plant types/fractal_types.cpp shell/app_globals.h
plant render/renderer.cpp shell/app_globals.h
plant engine/fractal.h ../shell/app_globals.h
"$check" "$work" >/dev/null || { echo "FAIL: the restored copy does not pass"; exit 1; }
echo "include check: all cases pass"
