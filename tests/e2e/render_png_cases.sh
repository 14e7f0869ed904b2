#!/usr/bin/env bash
# PNG output of vortaxa-render: the pixels of the BMP of the same render, the
# type and parameter text in a text chunk, --from a PNG continuing exactly as
# --from the BMP, and a PNG without our chunk refused. The renderer is a
# command, so that the same cases run the Windows build under Wine:
#   tests/e2e/render_png_cases.sh path/to/vortaxa-render
#   tests/e2e/render_png_cases.sh scripts/wine-run.sh path/to/vortaxa-render.exe
set -u
[ $# -ge 1 ] || { echo "usage: render_png_cases.sh RENDERER-COMMAND..." >&2; exit 2; }
render=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/check_helpers.sh
source "$here/../../scripts/check_helpers.sh"

run() {  # run EXPECTED_STATUS ARGS...
  local expected=$1
  shift
  "${render[@]}" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "vortaxa-render $* gave $status, expected $expected: $(cat "$work/err")"
}

# pixels FILE OUT: the pixels as 8-bit RGB into OUT; fails when none could be
# read. Our picture files are read by our own decoder: some ImageMagick
# versions refuse a bitmap with a trailer behind its pixels.
pixels() {
  rm -f "$2" "$2.ppm"
  case "$1" in
    *.bmp) python3 "$here/../support/bmp_to_ppm.py" "$1" "$2.ppm" && convert "$2.ppm" -depth 8 "rgb:$2" ;;
    *) convert "$1" -depth 8 "rgb:$2" ;;
  esac || return 1
  [ -s "$2" ]
}

cases=("julia --size 61x40" "mandelbrot --size 80x60" "chip --size 50x50 --points 20000 --seed 3")
for case in "${cases[@]}"; do
  read -r type rest <<<"$case"
  # shellcheck disable=SC2086  # the case's options split on purpose
  run 0 --type "$type" $rest --quiet "$work/$type.bmp"
  # shellcheck disable=SC2086
  run 0 --type "$type" $rest --quiet "$work/$type.PNG"
  [ "$(head -c 8 "$work/$type.PNG" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "$type.PNG is not a PNG"
  if ! pixels "$work/$type.PNG" "$work/png.rgb"; then
    fail "$type.PNG: no pixels decoded"
  elif ! pixels "$work/$type.bmp" "$work/bmp.rgb"; then
    fail "$type.bmp: no pixels decoded"
  elif ! cmp -s "$work/png.rgb" "$work/bmp.rgb"; then
    fail "$type: PNG and BMP pixels differ"
  fi
  identify -verbose "$work/$type.PNG" 2>/dev/null | grep -q "Vortaxa parameters: " ||
    fail "$type.PNG: no parameter text chunk"
  # --from the PNG continues as --from the BMP: the same file, trailer included.
  size=$(sed -n 's/.*--size \([0-9x]*\).*/\1/p' <<<"$case")
  run 0 --from "$work/$type.PNG" --size "$size" --points 20000 --seed 3 --quiet "$work/from-png.bmp"
  run 0 --from "$work/$type.bmp" --size "$size" --points 20000 --seed 3 --quiet "$work/from-bmp.bmp"
  cmp -s "$work/from-png.bmp" "$work/from-bmp.bmp" || fail "$type: --from PNG and --from BMP differ"
done

# A picture of several bands of rows: the same bytes on one thread and on
# three, and run to run; the text chunks before the image data, every CRC and
# the joined zlib stream sound; the pixels those of the BMP.
run 0 --size 400x700 --threads 1 --quiet "$work/bands1.png"
run 0 --size 400x700 --threads 3 --quiet "$work/bands3.png"
run 0 --size 400x700 --threads 3 --quiet "$work/again3.png"
run 0 --size 400x700 --threads 1 --quiet "$work/bands.bmp"
cmp -s "$work/bands1.png" "$work/bands3.png" || fail "PNG bytes differ between one and three threads"
cmp -s "$work/bands3.png" "$work/again3.png" || fail "PNG bytes differ from run to run"
chunks=$(python3 "$here/../support/png_chunks.py" "$work/bands3.png") || fail "bands3.png: unsound PNG"
grep -Eqx 'IHDR ((tEXt|iTXt) )+(IDAT )+IEND' <<<"$chunks" || fail "chunk order: $chunks"
pixels "$work/bands3.png" "$work/png.rgb" && pixels "$work/bands.bmp" "$work/bmp.rgb" &&
  cmp -s "$work/png.rgb" "$work/bmp.rgb" || fail "several bands: PNG and BMP pixels differ"

# A PNG of another program has no type and text: refused, with the path and why.
convert -size 8x8 xc:red "$work/plain.png"
run 1 --from "$work/plain.png" "$work/refused.bmp"
grep -q "plain.png" "$work/err" && grep -q "without the type and parameter text" "$work/err" ||
  fail "plain PNG refusal message: $(cat "$work/err")"
[ -e "$work/refused.bmp" ] && fail "a refused --from wrote its output"
head -c 60 "$work/julia.PNG" >"$work/cut.png"
run 1 --from "$work/cut.png" "$work/refused.bmp"
grep -q "damaged" "$work/err" || fail "truncated PNG message: $(cat "$work/err")"

finish "PNG case(s)" "all PNG cases passed"
