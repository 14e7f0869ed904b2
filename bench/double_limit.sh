#!/usr/bin/env bash
# Where double precision stops drawing a deep view (--center, --width) as the
# deep engine does: each view at widths 1e-6 ... 1e-14 drawn both ways
# (--engine double, --engine deep), the share of pixels of the same colour,
# against the pixel step in units in the last place of the largest coordinate,
# and which of the two --engine auto chose (its file is one of theirs).
#   bench/double_limit.sh path/to/vortaxa-render [SIZE [ITERATIONS [THREADS [WIDTHS]]]]
set -u
render=${1:?usage: double_limit.sh path/to/vortaxa-render [SIZE [ITERATIONS [THREADS [WIDTHS]]]]}
size=${2:-1024x768}
iterations=${3:-5000}
threads=${4:-3}
widths=${5:-"1e-6 1e-7 1e-8 1e-9 1e-10 1e-11 1e-12 1e-13 1e-14"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# NAME TYPE CENTRE [--c RE,IM]: points on the boundary of the set or of a Julia set.
views=(
  "seahorse mandelbrot -0.743643887037151,0.131825904205330"
  "m32 mandelbrot -0.22815549365396181921457201409912600673983511745080323795,1.11514250803993735974576463631501406818"
  "tip-1.54 mandelbrot -1.54368901269207636157085597180174798652520329765095,0"
  "julia-i-1+i julia -1,1 --c 0,1"
  "julia-i-at-0 julia 0,0 --c 0,1"
)
same_share() {  # the share of equal pixels of two 24-bit bitmaps of one size
  python3 -c 'import sys
a=open(sys.argv[1],"rb").read(); b=open(sys.argv[2],"rb").read()
o=int.from_bytes(a[10:14],"little"); w=int.from_bytes(a[18:22],"little"); h=int.from_bytes(a[22:26],"little")
row=(3*w+3)//4*4; same=0
for r in range(h):
    p=a[o+r*row:o+r*row+3*w]; q=b[o+r*row:o+r*row+3*w]
    same+=sum(1 for i in range(0,3*w,3) if p[i:i+3]==q[i:i+3])
print("%.4f" % (100.0*same/(w*h)))' "$1" "$2"
}
step_ulps() {  # step_ulps CENTRE WIDTH COLUMNS ROWS: the step over ulp(largest coordinate)
  python3 -c 'import sys,math
from decimal import Decimal as D
re,im=(D(t) for t in sys.argv[1].split(",")); w=D(sys.argv[2]); c=int(sys.argv[3]); r=int(sys.argv[4])
s=w/c; top=max(abs(re)+w/2, abs(im)+s*r/2)
e=math.frexp(float(top))[1]
print("%.0f" % (float(s)*2.0**(53-e)))' "$@"
}
printf '%-14s %-7s %14s %9s %s\n' view width step/ulp same% auto
for v in "${views[@]}"; do
  read -r name type center extra <<<"$v"
  # shellcheck disable=SC2206  # --c and its value split on purpose
  more=($extra)
  for width in $widths; do
    for engine in double deep auto; do
      "$render" --quiet --no-sync --threads "$threads" --size "$size" --type "$type" --center "$center" \
        --width "$width" --iterations "$iterations" --method simple "${more[@]}" --engine "$engine" \
        "$work/$engine.bmp" 2>/dev/null || echo "$name $width $engine: failed" >&2
    done
    chose=neither
    cmp -s "$work/auto.bmp" "$work/deep.bmp" && chose=deep
    cmp -s "$work/auto.bmp" "$work/double.bmp" && chose=double
    cmp -s "$work/double.bmp" "$work/deep.bmp" && chose=both
    printf '%-14s %-7s %14s %9s %s\n' "$name" "$width" \
      "$(step_ulps "$center" "$width" "${size%x*}" "${size#*x}")" \
      "$(same_share "$work/double.bmp" "$work/deep.bmp")" "$chose"
  done
done
