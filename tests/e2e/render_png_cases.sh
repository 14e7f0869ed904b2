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
# --from a PNG of many image data chunks continues as --from its BMP.
run 0 --from "$work/bands3.png" --size 40x70 --quiet "$work/from-bands.bmp"
run 0 --from "$work/bands.bmp" --size 40x70 --quiet "$work/from-bands-bmp.bmp"
cmp -s "$work/from-bands.bmp" "$work/from-bands-bmp.bmp" || fail "--from a PNG of several bands differs"

# A PNG of another program has no type and text: refused, with the path and why.
convert -size 8x8 xc:red "$work/plain.png"
run 1 --from "$work/plain.png" "$work/refused.bmp"
grep -q "plain.png" "$work/err" && grep -q "without the type and parameter text" "$work/err" ||
  fail "plain PNG refusal message: $(cat "$work/err")"
[ -e "$work/refused.bmp" ] && fail "a refused --from wrote its output"
head -c 60 "$work/julia.PNG" >"$work/cut.png"
run 1 --from "$work/cut.png" "$work/refused.bmp"
grep -q "damaged" "$work/err" || fail "truncated PNG message: $(cat "$work/err")"

# --supersample N: each pixel the mean of the N x N block of the picture
# rendered N times larger, deep views too.
# box_of BIG.rgb SMALL.rgb WIDTH N: whether SMALL is BIG (WIDTH*N wide) averaged in N x N blocks.
box_of() {
  python3 - "$@" <<'PYTHON'
import sys
big, small, width, n = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3]), int(sys.argv[4])
height = len(small) // (3 * width)
ok = len(small) == 3 * width * height > 0 and len(big) == len(small) * n * n
for y in range(height if ok else 0):
    for x in range(width):
        for c in range(3):
            total = sum(big[3 * ((y * n + j) * width * n + x * n + i) + c] for j in range(n) for i in range(n))
            if small[3 * (y * width + x) + c] != (total + n * n // 2) // (n * n):
                ok = False
sys.exit(0 if ok else 1)
PYTHON
}
views=("--type julia" "--center=-0.75,0.1 --width 0.01")
for view in "${views[@]}"; do
  # shellcheck disable=SC2086  # the view's options split on purpose
  run 0 $view --size 80x60 --quiet "$work/big.png"
  # shellcheck disable=SC2086
  run 0 $view --size 40x30 --supersample 2 --quiet "$work/samples.png"
  pixels "$work/big.png" "$work/big.rgb" && pixels "$work/samples.png" "$work/samples.rgb" ||
    fail "$view: supersampled pixels not decoded"
  box_of "$work/big.rgb" "$work/samples.rgb" 40 2 || fail "$view --supersample 2 is not the 2 x 2 mean of the larger picture"
done
run 0 --type julia --size 40x30 --supersample 1 --quiet "$work/one.png"
run 0 --type julia --size 40x30 --quiet "$work/plain-julia.png"
cmp -s "$work/one.png" "$work/plain-julia.png" || fail "--supersample 1 changed the file"

# --smooth: colours between the palette's, the same on any number of threads.
distinct() { pixels "$1" "$work/d.rgb" && od -An -v -tx1 -w3 "$work/d.rgb" | sort -u | wc -l; }
palette=$here/../../palettes/ember.pal
simple="-2.100000,-1.690000,1.000000,1.720000,200,0,0,1,0,100"  # no relief shading
run 0 --size 120x90 --params "$simple" --palette "$palette" --quiet "$work/bands.png"
run 0 --size 120x90 --params "$simple" --palette "$palette" --smooth --threads 1 --quiet "$work/smooth.png"
run 0 --size 120x90 --params "$simple" --palette "$palette" --smooth --threads 3 --quiet "$work/smooth3.png"
cmp -s "$work/smooth.png" "$work/smooth3.png" || fail "--smooth differs between 1 and 3 threads"
bands=$(distinct "$work/bands.png")
smooth=$(distinct "$work/smooth.png")
[ "$bands" -le 49 ] && [ "$smooth" -gt 200 ] ||
  fail "--smooth gave $smooth colours against $bands of the 48-colour palette's bands"
# --from a smoothed, supersampled PNG continues with its size, samples, smoothing and palette.
run 0 --type julia --size 40x30 --smooth --supersample 3 --palette "$palette" --quiet "$work/both.png"
run 0 --from "$work/both.png" --quiet "$work/from-both.png"
run 0 --from "$work/both.png" --size 40x30 --smooth --supersample 3 --palette "$palette" --quiet "$work/given.png"
cmp -s "$work/given.png" "$work/from-both.png" || fail "--from a smooth supersampled PNG did not restore its settings"
# In a sequence: the last frame is the target's own picture, pieces equal the whole.
target="-0.760000,0.090000,-0.730000,0.110000,300,0,0,1,1,100"
run 0 --size 40x30 --smooth --supersample 2 --params "$target" --quiet "$work/target.png"
mkdir "$work/seq"
run 0 --size 40x30 --smooth --supersample 2 --zoom-to "$target" --frames 3 --quiet "$work/seq/z.png"
run 0 --size 40x30 --smooth --supersample 2 --zoom-to "$target" --frames 3 --frame-range 2-2 --quiet "$work/z.png"
cmp -s "$work/seq/z-0003.png" "$work/target.png" || fail "a smooth sequence does not end at the target"
cmp -s "$work/seq/z-0002.png" "$work/z-0002.png" || fail "a smooth frame in pieces differs from the whole"
run 2 --type chip --smooth "$work/refused.png"
[ -e "$work/refused.png" ] && fail "a refused --smooth wrote its output"
rm -r "$work/seq"

finish "PNG case(s)" "all PNG cases passed"
