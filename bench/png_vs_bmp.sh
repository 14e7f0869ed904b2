#!/usr/bin/env bash
# PNG output against BMP output of the same render, as whole runs of
# vortaxa-render: 1024 x 768 on one thread and 4096 x 3072 on every core. The
# two run in pairs (BMP PNG BMP PNG ...) so that a drift of the machine's speed
# hits both; prints the medians of the wall time and of the peak memory
# (/usr/bin/time's maximum resident set) and the median of the pair-by-pair
# ratios PNG / BMP.
#   bench/png_vs_bmp.sh path/to/vortaxa-render [RUNS [RENDER_OPTIONS]]
# RENDER_OPTIONS go to every run ("--no-sync" leaves the files to the system).
set -u
render=${1:?usage: png_vs_bmp.sh path/to/vortaxa-render [RUNS [RENDER_OPTIONS]]}
runs=${2:-15}
extra=${3:-}
[ -x /usr/bin/time ] || { echo "png_vs_bmp.sh needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run OUTPUT OPTIONS...: one render; prints "seconds peak-KiB".
run() {
  local output=$1
  shift
  local start end
  start=$(date +%s%N)
  # shellcheck disable=SC2086  # the extra options split on purpose
  /usr/bin/time -f %M -o "$work/rss" "$render" "$@" $extra --quiet "$work/$output" || exit 1
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $(cat "$work/rss")"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

compare() {  # compare LABEL OPTIONS...
  local label=$1
  shift
  run warm.bmp "$@" >/dev/null
  run warm.png "$@" >/dev/null
  : >"$work/pairs"
  for _ in $(seq "$runs"); do
    echo "$(run a.bmp "$@") $(run a.png "$@")" >>"$work/pairs"
  done
  local bmp_ms png_ms bmp_mib png_mib time_ratio memory_ratio
  bmp_ms=$(awk '{print $1 / 1000}' "$work/pairs" | median)
  png_ms=$(awk '{print $3 / 1000}' "$work/pairs" | median)
  bmp_mib=$(awk '{print $2 / 1024}' "$work/pairs" | median)
  png_mib=$(awk '{print $4 / 1024}' "$work/pairs" | median)
  time_ratio=$(awk '{print $3 / $1}' "$work/pairs" | median)
  memory_ratio=$(awk '{print $4 / $2}' "$work/pairs" | median)
  printf '%-28s time BMP %8.1f ms  PNG %8.1f ms  PNG/BMP %.3f   peak BMP %6.1f MiB  PNG %6.1f MiB  PNG/BMP %.3f\n' \
    "$label" "$bmp_ms" "$png_ms" "$time_ratio" "$bmp_mib" "$png_mib" "$memory_ratio"
}

echo "$runs pairs each (medians)"
compare "1024x768, one thread" --size 1024x768 --threads 1
compare "4096x3072, all cores" --size 4096x3072
