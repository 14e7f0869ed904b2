#!/usr/bin/env bash
# Times vortaxa-render against Debian's xaos and fractalnow on the same view,
# size and iteration limit, one thread each, the pairs interleaved (A B A B ...)
# so that a drift of the machine's speed hits both; prints the median of the
# pair-by-pair ratios time(vortaxa-render) / time(peer).
#   bench/compare_peers.sh path/to/vortaxa-render [RUNS [RENDER_OPTIONS]]
# RENDER_OPTIONS go to every vortaxa-render run: "--no-sync" leaves the file to
# the system as the peers do, instead of waiting for the disk to hold it.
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
