#!/usr/bin/env bash
# Deep views of vortaxa-render (--center, --width): the file of the double
# render of the same view where double is exact, from either engine; the
# engine chosen on either side of the pixel step double can hold; the same
# file on any number of threads; and bad views refused with exit 2 and
# nothing written.
#   tests/e2e/render_deep_cases.sh path/to/vortaxa-render
set -u
render=${1:?usage: render_deep_cases.sh path/to/vortaxa-render}
# shellcheck source=../../scripts/check_helpers.sh
source "$(dirname "$0")/../../scripts/check_helpers.sh"

# Dyadic corners and steps: the double loop meets every pixel's point exactly,
# so its file and the deep engine's must be the same, trailer included; and
# so must the double engine's on the corners it takes from the deep view.
agree() {  # agree NAME TYPE PARAMS DEEP-ARGS...
  local name=$1 type=$2 params=$3
  shift 3
  "$render" --quiet --type "$type" --size 64x48 --params "$params" "$work/$name-params.bmp" ||
    fail "$name: the --params render failed"
  for engine in deep double; do
    "$render" --quiet --type "$type" --size 64x48 "$@" --engine $engine "$work/$name-$engine.bmp" \
      2>"$work/err" || fail "$name: the --engine $engine render failed: $(cat "$work/err")"
    cmp -s "$work/$name-params.bmp" "$work/$name-$engine.bmp" ||
      fail "$name: --engine $engine and --params differ"
  done
}
for order in simple:0 relief:1 tesseral:2; do
  agree "m-${order%:*}" 5 "-2,-1.5,2,1.5,200,0,0,0,${order#*:},100" \
    --center 0,0 --width 4 --iterations 200 --method "${order%:*}"
done
agree julia 6 "-2,-1.5,2,1.5,300,-0.7,0.3,0,1,100" --center 0,0 --width 4 --iterations 300 \
  --c -0.7,0.3

m32="-0.22815549365396181921457201409912600673983511745080323795,1.11514250803993735974576463631501406818"

# --smooth: a deep view's colours are the double view's for the same dyadic points.
image_of() {  # the decompressed pixel rows of a PNG
  python3 -c 'import struct,sys,zlib
d=open(sys.argv[1],"rb").read(); p=8; s=b""
while p < len(d):
    n,k=struct.unpack(">I4s",d[p:p+8]); s+=d[p+8:p+8+n] if k==b"IDAT" else b""; p+=12+n
sys.stdout.write(zlib.decompress(s).hex())' "$1"
}
chunks_of() {  # every chunk of a PNG but its pixels
  python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(); p=8
while p < len(d):
    n,k=struct.unpack(">I4s",d[p:p+8]); p+=12+n
    if k!=b"IDAT": sys.stdout.write(d[p-12-n:p].hex()+"\n")' "$1"
}
smooth_agree() {  # smooth_agree NAME TYPE PARAMS DEEP-ARGS...
  local name=$1 type=$2 params=$3
  shift 3
  "$render" --quiet --smooth --type "$type" --size 64x48 --params "$params" "$work/$name-double.png" ||
    fail "$name: the smooth double render failed"
  "$render" --quiet --smooth --threads 3 --type "$type" --size 64x48 "$@" --engine deep \
    "$work/$name-deep.png" \
    2>"$work/err" || fail "$name: the smooth deep render failed: $(cat "$work/err")"
  [ "$(image_of "$work/$name-double.png")" = "$(image_of "$work/$name-deep.png")" ] ||
    fail "$name: smooth deep and double pixels differ"
}
smooth_agree m-smooth 5 "-2,-1.5,2,1.5,200,0,0,0,1,100" --center 0,0 --width 4 --iterations 200
smooth_agree m-smooth-near 5 "-0.75,0.0625,-0.6875,0.109375,500,0,0,0,1,100" \
  --center -0.71875,0.0859375 --width 0.0625 --iterations 500
smooth_agree julia-smooth 6 "-2,-1.5,2,1.5,300,-0.7,0.3,0,1,100" --center 0,0 --width 4 \
  --iterations 300 --c -0.7,0.3
# Deep in both kinds of difference: the same file on any number of threads, and
# colours between the palette's (more than the banded picture has).
for width in 1e-30 1e-400; do
  view=(--size 61x37 --center 0,1 --width "$width" --iterations 3000)
  for threads in 1 4; do
    "$render" --quiet --smooth --threads "$threads" "${view[@]}" "$work/s-$threads.png" 2>"$work/err" ||
      fail "--smooth $width --threads $threads: $(cat "$work/err")"
  done
  cmp -s "$work/s-1.png" "$work/s-4.png" || fail "--smooth $width: --threads 4 differs from 1"
  "$render" --quiet "${view[@]}" "$work/bands.png" || fail "$width: the banded render failed"
  bands=$(convert "$work/bands.png" -format %k info:)
  colours=$(convert "$work/s-1.png" -format %k info:)
  [ "$colours" -gt $((bands + 20)) ] || fail "--smooth $width: $colours colours, banded $bands"
done

# Every order, deep in both kinds of difference, on 1, 2 and 7 threads.
for width in 1e-30 1e-400; do
  for order in simple relief tesseral; do
    for threads in 1 2 7; do
      "$render" --quiet --threads "$threads" --size 61x37 --center 0,1 --width "$width" \
        --iterations 3000 --method "$order" "$work/t-$threads.bmp" 2>"$work/err" ||
        fail "$width $order --threads $threads: $(cat "$work/err")"
      [ "$threads" = 1 ] || cmp -s "$work/t-1.bmp" "$work/t-$threads.bmp" ||
        fail "$width $order: --threads $threads differs from --threads 1"
    done
  done
done

# --from a deep PNG continues exactly: the same file again, at any depth.
for case in "--center $m32 --width 1e-40 --iterations 1500 --method tesseral" \
  "--type julia --center $m32 --width 1e-350 --c $m32 --iterations 2500 --method simple"; do
  # shellcheck disable=SC2086  # the case's options split on purpose
  "$render" --quiet --size 40x30 $case "$work/deep.png" 2>"$work/err" || fail "$case: $(cat "$work/err")"
  "$render" --quiet --size 40x30 --from "$work/deep.png" "$work/again.png" 2>"$work/err" ||
    fail "--from $case: $(cat "$work/err")"
  cmp -s "$work/deep.png" "$work/again.png" || fail "--from the PNG of $case: another file"
done

# A deep zoom sequence: pieces equal the whole, the last frame is the target
# view exactly, the widths shrink by one factor (4 to 1e-100 in 8 steps: 2e-50
# halfway) and the iterations grow by one factor.
zoom=(--size 32x24 --center -0.5,0 --width 4 --iterations 200 --zoom-to-center "$m32"
  --zoom-to-width 1e-100 --iterations-to 3000 --frames 9)
"$render" --quiet "${zoom[@]}" "$work/seq.png" 2>"$work/err" || fail "sequence: $(cat "$work/err")"
"$render" --quiet "${zoom[@]}" --frame-range 4-6 "$work/piece.png" 2>"$work/err" ||
  fail "sequence piece: $(cat "$work/err")"
for f in 4 5 6; do
  cmp -s "$work/seq-000$f.png" "$work/piece-000$f.png" || fail "sequence frame $f: the piece differs"
done
"$render" --quiet --size 32x24 --center "$m32" --width 1e-100 --iterations 3000 "$work/last.png"
cmp -s "$work/last.png" "$work/seq-0009.png" || fail "sequence: the last frame is not the target view"
# The same smoothed: a piece equals the whole, the last frame the target's own picture.
"$render" --quiet --smooth "${zoom[@]}" "$work/sseq.png" 2>"$work/err" ||
  fail "smooth sequence: $(cat "$work/err")"
"$render" --quiet --smooth "${zoom[@]}" --frame-range 5-5 "$work/spiece.png" ||
  fail "smooth sequence piece"
cmp -s "$work/sseq-0005.png" "$work/spiece-0005.png" || fail "smooth sequence frame 5: the piece differs"
"$render" --quiet --smooth --size 32x24 --center "$m32" --width 1e-100 --iterations 3000 "$work/slast.png"
cmp -s "$work/slast.png" "$work/sseq-0009.png" || fail "smooth sequence: the last frame is not the target"
cmp -s "$work/sseq-0005.png" "$work/seq-0005.png" && fail "smooth sequence frame 5 is the banded one"
view_of() { grep -ao "width=[^;]*;iterations=[0-9]*" "$1"; }
view_of "$work/seq-0005.png" | grep -q "^width=2\.0000000000000000000[0-9]*e-50;iterations=775$" ||
  fail "sequence frame 5: $(view_of "$work/seq-0005.png" | cut -c1-80)"

# --engine auto draws in double while the pixel step is at least 256 units in
# the last place of the values it is added to: at 64 pixels a view at -1.54
# (ulp 2^-52) turns at a width of 256 * 64 * 2^-52 = 3.638e-12; a Julia view
# over 0 turns where the first iteration's z^2 squeezes the pixels, at a step
# of sqrt(128 * 2^-52) (2.158e-5 wide at 128 pixels). Each pair's two engines
# give other files, so auto's file says which it chose.
tip=-1.54368901269207636157085597180174798652520329765095,0
chooses() {  # chooses ENGINE NAME RENDER-ARGS...
  local expected=$1 name=$2 other=deep
  shift 2
  [ "$expected" = deep ] && other=double
  for engine in auto double deep; do
    "$render" --quiet "$@" --engine $engine "$work/c-$engine.png" 2>"$work/err" ||
      fail "$name --engine $engine: $(cat "$work/err")"
  done
  cmp -s "$work/c-double.png" "$work/c-deep.png" && fail "$name: both engines give one file"
  [ "$(chunks_of "$work/c-double.png")" = "$(chunks_of "$work/c-deep.png")" ] ||
    fail "$name: the engines wrote other views or parameter texts"
  cmp -s "$work/c-auto.png" "$work/c-$expected.png" || fail "$name: auto did not draw in $expected"
  cmp -s "$work/c-auto.png" "$work/c-$other.png" && fail "$name: auto drew in $other"
}
chooses double "above the step" --size 64x48 --center $tip --width 3.66e-12 --iterations 5000
chooses deep "below the step" --size 64x48 --center $tip --width 3.62e-12 --iterations 5000
chooses double "Julia over 0, above" --type julia --c 0,1 --size 128x96 --center 0,0 \
  --width 2.17e-5 --iterations 5000
chooses deep "Julia over 0, below" --type julia --c 0,1 --size 128x96 --center 0,0 \
  --width 2.15e-5 --iterations 5000
# A preimage of 0 two iterations deep (z^2 + i sends it to (1 - i)/sqrt 2,
# then to 0) squeezes its pixels on the third: its first-iteration figure is
# 5e4 at 1e-9 wide on 64 pixels, yet double draws that view in one colour.
# The squeeze, 2 (|dz2/dz0| s)^2 with |dz2/dz0| = 4 |z0| |z1| = 5.44, reaches
# 256 units of |c| = 1 at a step of 3.10e-8 (3.97e-6 wide at 128 pixels).
pre0=1.130235782084676576945179058118892566115,-0.755199405400992747582319549583560600264
colours_of() {  # the number of distinct colours of a 24-bit bitmap
  python3 -c 'import sys
a=open(sys.argv[1],"rb").read(); o=int.from_bytes(a[10:14],"little")
w=int.from_bytes(a[18:22],"little"); h=int.from_bytes(a[22:26],"little"); row=(3*w+3)//4*4
print(len({a[o+r*row+i:o+r*row+i+3] for r in range(h) for i in range(0,3*w,3)}))' "$1"
}
for engine in double deep; do
  "$render" --quiet --type julia --c 0,1 --size 64x48 --center $pre0 --width 1e-9 --iterations 5000 \
    --method simple --engine $engine "$work/pre0-$engine.bmp" 2>/dev/null || fail "preimage, $engine"
done
double_colours=$(colours_of "$work/pre0-double.bmp")
deep_colours=$(colours_of "$work/pre0-deep.bmp")
if [ "$double_colours" -gt 2 ] || [ "$deep_colours" -lt 12 ]; then
  fail "preimage of 0: double draws $double_colours colours, deep $deep_colours"
fi
chooses deep "Julia at a preimage of 0" --type julia --c 0,1 --size 64x48 --center $pre0 \
  --width 1e-9 --iterations 5000 --method simple
chooses double "Julia at a preimage of 0, above" --type julia --c 0,1 --size 128x96 \
  --center $pre0 --width 4.1e-6 --iterations 5000
chooses deep "Julia at a preimage of 0, below" --type julia --c 0,1 --size 128x96 \
  --center $pre0 --width 3.9e-6 --iterations 5000
# The parameter text is the deep view's own, not the double engine's corners:
# here they print another xmin (0.000001 for 0.000002).
for engine in double deep; do
  "$render" --quiet --size 64x48 --center 1.505e-6,0.3 --width 1e-8 --engine $engine \
    "$work/text-$engine.png" || fail "the parameter text view, --engine $engine"
done
[ "$(chunks_of "$work/text-double.png")" = "$(chunks_of "$work/text-deep.png")" ] ||
  fail "--engine double and deep wrote other parameter texts"
# A sequence across the turn (1.2e-11 to 1.1e-12 in four frames, 2.44e-12 at
# the third): each frame is the single render of its view, in its engine.
"$render" --quiet --size 64x48 --center $tip --width 1.2e-11 --iterations 5000 \
  --zoom-to-center $tip --zoom-to-width 1.1e-12 --frames 4 "$work/turn.png" 2>"$work/err" ||
  fail "sequence across the turn: $(cat "$work/err")"
for f in 1 2 3 4; do
  frame=$work/turn-000$f.png
  for engine in auto double deep; do
    "$render" --quiet --from "$frame" --engine $engine "$work/f-$engine.png" 2>"$work/err" ||
      fail "--from frame $f --engine $engine: $(cat "$work/err")"
  done
  expected=double
  [ $f -le 2 ] || expected=deep
  cmp -s "$work/f-auto.png" "$frame" || fail "sequence frame $f: not its view's single render"
  cmp -s "$work/f-double.png" "$work/f-deep.png" && fail "sequence frame $f: both engines agree"
  cmp -s "$frame" "$work/f-$expected.png" || fail "sequence frame $f: not drawn in $expected"
done

# warned TEXT ARGS...: written, with TEXT on standard error.
warned() {
  local expected=$1
  shift
  "$render" --quiet "$@" 2>"$work/err" || fail "$*: $(cat "$work/err")"
  grep -qF -- "$expected" "$work/err" || fail "$*: no '$expected' in: $(cat "$work/err")"
}
warned "will not bring this depth back" --size 20x15 --center 0,1 --width 1e-30 "$work/deep.bmp"
warned "finer than the fixed-point grid" --size 64x48 \
  --params "-0.7436439,0.1318259,-0.7436438,0.131826,300,0,0,1,0,100" "$work/q28.bmp"
"$render" --quiet --size 64x48 --params "-0.7436439,0.1318259,-0.7436438,0.131826,300,0,0,0,0,100" \
  "$work/double.bmp" 2>"$work/err"
[ ! -s "$work/err" ] || fail "a double view got a warning: $(cat "$work/err")"

# refused EXPECTED-TEXT ARGS...: exit 2, the text on standard error, no file.
refused() {
  local expected=$1
  shift
  rm -f "$work/out.png"
  "$render" --quiet "$@" "$work/out.png" 2>"$work/err"
  local status=$?
  [ "$status" -eq 2 ] || fail "$* gave $status, expected 2"
  grep -qF -- "$expected" "$work/err" || fail "$*: no '$expected' in: $(cat "$work/err")"
  [ ! -e "$work/out.png" ] || fail "$*: wrote a file"
}
refused "above zero" --center 0,0 --width 0
refused "above zero" --center 0,0 --width -1e-5
refused "finite decimal" --center 0,0 --width inf
refused "finite decimal" --center 0,0 --width 1e
refused "two finite decimals" --center nan,0 --width 1
refused "two finite decimals" --center 0 --width 1
refused "bits of precision" --center 0,0 --width 1e-400000
refused "below the range" --center 0,0 --width 1e-99999999999999999999
refused "1 to 2147483647" --center 0,0 --width 1 --iterations 2147483648
refused "1 to 2147483647" --center 0,0 --width 1 --iterations 0
refused "both --center and --width" --center 0,0
refused "both --center and --width" --width 1e-5 --iterations 50
refused "exclude --params" --center 0,0 --width 1 --params "-2,-1.5,2,1.5,200,0,0,0,0,100"
refused "go together" --center 0,0 --width 1 --zoom-to-center 0,1 --frames 3
refused "needs a deep view" --zoom-to-center 0,1 --zoom-to-width 1e-9 --frames 3
refused "needs --zoom-to-center" --center 0,0 --width 1 --iterations-to 500
refused "--zoom-to-center and --frames go together" --center 0,0 --width 1 --zoom-to-center 0,1 \
  --zoom-to-width 1e-9
refused "simple, relief or tesseral" --center 0,0 --width 1 --method spiral
refused "Mandelbrot and Julia only" --type 1 --center 0,0 --width 1
refused "Julia's" --center 0,0 --width 1 --c 0,1
refused "Mandelbrot's" --type julia --center 0,0 --width 1 --z0 0,1
refused "auto, double or deep" --center 0,0 --width 1 --engine fast
refused "auto, double or deep" --center 0,0 --width 1 --engine ""
refused "--engine is for a deep view" --engine deep
refused "--engine is for a deep view" --params "-2,-1.5,2,1.5,200,0,0,0,0,100" --engine double
refused "holds no deep view" --from "$work/m-simple-params.bmp" --engine deep
refused "holds a deep view, which a parameter text cannot reach" --from "$work/deep.png" \
  --zoom-to x --frames 3
refused "holds a deep view, which a parameter text cannot reach" --from "$work/deep.png" \
  --zoom-to "-1,-1,1,1,300,0,0,0,0,100" --frames 3
refused "beyond the range of double precision" --center 0,1 --width 1e-310 --engine double
refused "beyond the range of double precision" --center 0,1 --width 1e-9 --zoom-to-center 0,1 \
  --zoom-to-width 1e-400 --frames 3 --engine double

finish "deep case(s)" "render_deep_cases: all cases passed"
