#!/usr/bin/env bash
# Times vortaxa-render against Debian's xaos and fractalnow on the same view,
# size and iteration limit, one thread each, the pairs interleaved (A B A B ...)
# so that a drift of the machine's speed hits both; prints the median of the
# pair-by-pair ratios time(vortaxa-render) / time(peer).
#   bench/compare_peers.sh path/to/vortaxa-render [RUNS [RENDER_OPTIONS]]
# RENDER_OPTIONS go to every vortaxa-render run: "--no-sync" leaves the file to
# the system as the peers do, instead of waiting for the disk to hold it.
# PAIRS=TEXT in the environment runs only the pairs whose name holds TEXT.
set -u
render=${1:?usage: compare_peers.sh path/to/vortaxa-render [RUNS [RENDER_OPTIONS]]}
runs=${2:-5}
extra=${3:-}
# The runs start in the scratch folder: a relative path is made absolute first.
render=$(command -v "$render" || echo "$render")
case $render in /*) ;; *) render=$PWD/$render ;; esac
render="$render $extra"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in xaos fractalnow; do
  if ! command -v "$tool" >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get install -y "$tool" >/dev/null || { echo "cannot install $tool" >&2; exit 1; }
  fi
done

# One thread each, so both sides of a pair run on the same processor when
# taskset is there (the machines here are shared: a move between processors
# shows as noise); the all-cores pair runs unpinned.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(($(nproc) - 1))"); fi

seconds() {  # seconds COMMAND: wall time of one run, in this shell's own clock
  local start end
  start=$EPOCHREALTIME
  eval "$1" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.6f", e - s}'
}

ratio() {  # ratio NAME "COMMAND A" "COMMAND B"
  local name=$1 a=$2 b=$3 ratios=()
  [[ $name == *"${PAIRS:-}"* ]] || return 0
  for _ in $(seq "$runs"); do
    local ta tb
    ta=$(seconds "$a")
    tb=$(seconds "$b")
    ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.6f", a / b}')")
  done
  printf '%-48s %s\n' "$name" "$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR]=$1} END {printf "%.3f", v[int((NR+1)/2)]}')"
}

# xaos writes its frames (anim000000.png) into the current directory.
cd "$work" || exit 1
view="-2.5,-1.3125,1,1.3125"
for max in 200 5000; do
  printf '(formula '"'"'mandel) (maxiter %d) (view -0.75 0 3.5 2.625)\n' "$max" >"$work/m$max.xaf"
  # fractalnow's configuration (format C075 of its documentation): the view as
  # centre and spans, escape radius 2 and the limit, then plain iteration
  # count colouring (8 bits, black inside, a blue-white gradient).
  cat >"$work/m$max.config" <<CONFIG
c075
mandelbrot
-0.75 0 3.5 2.625
2 $max
1
0x0
iterationcount
discrete
identity
0.025 0
0 0xff 0.5 0xffffff 1 0xff
CONFIG
  tess="${pin[*]} $render --quiet --threads 1 --size 1024x768 --params $view,$max,0,0,0,2,100 $work/t.bmp"
  simple="${pin[*]} $render --quiet --threads 1 --size 1024x768 --params $view,$max,0,0,0,0,100 $work/s.bmp"
  xaos="QT_QPA_PLATFORM=offscreen ${pin[*]} xaos -render $work/m$max.xaf -size 1024x768 -renderimage 256 -threads 1"
  fnow="${pin[*]} fractalnow -q -c $work/m$max.config -x 1024 -y 768 -j 1 -l double -o $work/f.ppm"
  ratio "Tesseral / xaos, $max iterations" "$tess" "$xaos"
  ratio "Simple / fractalnow default, $max iterations" "$simple" "$fnow"
  ratio "Simple / fractalnow -i 1, $max iterations" "$simple" "$fnow -i 1"
  all="$render --quiet --size 1024x768 --params $view,$max,0,0,0,0,100 $work/a.bmp"
  ratio "all cores / fractalnow -j $(nproc), $max iterations" "$all" \
    "fractalnow -q -c $work/m$max.config -x 1024 -y 768 -j $(nproc) -l double -o $work/f.ppm"
done

# Deep views (--center, --width). Points on the boundary of the set, to 120 digits:
# z4 = z5 and z3 = z5 of the orbit of 0.
m41=-0.101096363845622161025785445738622565463805442826253483876931177660780840740470584274821219810516779033404531908556741194
m41=$m41,0.956286510809141500771096057729977435809833336510529170034314321500524659065716732526978410787339807204344472492646928437
m32=-0.228155493653961819214572014099126006737398351174508032379597981084415663036013066757421042711970437268939585386816469905
m32=$m32,1.115142508039937359745764636315014068188778090467954603627468033481040909294635516857257200687476522887210032245103332467
# The seahorse valley at 1e-15, 5000 iterations, one thread: the deep engine against long double.
printf "(formula 'mandel) (maxiter 5000) (view -0.743643887037151 0.131825904205330 1e-15 7.5e-16)\n" \
  >"$work/deep15.xaf"
ratio "deep 1e-15 Tesseral / xaos, 5000 iterations" \
  "${pin[*]} $render --quiet --threads 1 --size 1024x768 --center -0.743643887037151,0.131825904205330 --width 1e-15 --iterations 5000 --method tesseral $work/d.png" \
  "QT_QPA_PLATFORM=offscreen ${pin[*]} xaos -render $work/deep15.xaf -size 1024x768 -renderimage 256 -threads 1"
# 1e-30 and 1e-100 at 20000 iterations on all cores against fractalnow's MPFR with enough bits.
deep_config() {  # deep_config FILE RE IM WIDTH HEIGHT
  printf 'c075\nmandelbrot\n%s %s %s %s\n2 20000\n1\n0x0\niterationcount\ndiscrete\nidentity\n0.025 0\n0 0xff 0.5 0xffffff 1 0xff\n' \
    "$2" "$3" "$4" "$5" >"$1"
}
deep_config "$work/d30.config" "${m41%,*}" "${m41#*,}" 1e-30 7.5e-31
deep_config "$work/d100.config" "${m32%,*}" "${m32#*,}" 1e-100 7.5e-101
ratio "deep 1e-30 all cores / fractalnow -l mp -L 192" \
  "$render --quiet --size 640x480 --center $m41 --width 1e-30 --iterations 20000 --method simple $work/d.png" \
  "fractalnow -q -c $work/d30.config -x 640 -y 480 -j $(nproc) -l mp -L 192 -o $work/f.ppm"
ratio "deep 1e-100 all cores / fractalnow -l mp -L 448" \
  "$render --quiet --size 640x480 --center $m32 --width 1e-100 --iterations 20000 --method simple $work/d.png" \
  "fractalnow -q -c $work/d100.config -x 640 -y 480 -j $(nproc) -l mp -L 448 -o $work/f.ppm"
# Ours against ours: the deep engine at 1e-30 against the double kernel on the same picture
# shallower (every pixel escaping after about 2600 iterations), and bilinear steps against none
# inside the minibrot of period 3 at 1e-300 (its nucleus moved by 1e-280), a million iterations.
ratio "deep 1e-30 / double 2.7e-6, 5000 iterations, one thread" \
  "${pin[*]} $render --quiet --threads 1 --size 640x480 --center 0.2500015,0 --width 1e-30 --iterations 5000 --method simple $work/d.png" \
  "${pin[*]} $render --quiet --threads 1 --size 640x480 --params 0.250001,-0.000001,0.250002,0.000001,5000,0,0,0,0,100 $work/s.png"
# The same at 1e-12, as a deep view the double engine is made to draw (auto would take the deep
# engine there): both pictures one colour, every pixel escaping after about 2600 iterations.
ratio "deep 1e-30 / --engine double 1e-12, 5000 iterations, one thread" \
  "${pin[*]} $render --quiet --threads 1 --size 640x480 --center 0.2500015,0 --width 1e-30 --iterations 5000 --method simple $work/d.png" \
  "${pin[*]} $render --quiet --threads 1 --size 640x480 --center 0.2500015,0 --width 1e-12 --iterations 5000 --method simple --engine double $work/s.png"
p3=-1.754877666246692760049508896358528691894606617772793143989283970646080655128081090738227
p3=${p3}092842250303648377367912813422938297597115606275852148133329138478338040445370936863559844
p3=${p3}672448154970842223466286249864962942241799070770338842144876771448112365863248144555095125
p3=${p3}216621355224993127091863010777538187439719936359818705747603326337124731813564636570875203
p3=${p3}0594733071670874922794
ratio "bilinear / every step, 1e-300, 1000000 iterations" \
  "${pin[*]} $render --quiet --threads 1 --size 16x12 --center $p3,0 --width 1e-300 --iterations 1000000 $work/d.png" \
  "${pin[*]} $render --quiet --threads 1 --size 16x12 --center $p3,0 --width 1e-300 --iterations 1000000 --no-bilinear $work/n.png"
