#!/usr/bin/env bash
# vortaxa-render --threads N writes the same file as --threads 1: every
# escape-time type and order, both algorithms, views inside and outside the
# set; an orbit type stays one orbit whatever N says.
#   tests/e2e/render_threads.sh path/to/vortaxa-render
set -u
render=${1:?usage: render_threads.sh path/to/vortaxa-render}
# shellcheck source=../../scripts/check_helpers.sh
source "$(dirname "$0")/../../scripts/check_helpers.sh"

# same NAME ARGS...: renders with 1, 2, 3 and 8 threads and compares the files.
same() {
  local name=$1
  shift
  for threads in 1 2 3 8; do
    if ! "$render" --quiet --threads "$threads" "$@" "$work/$name-$threads.bmp" 2>"$work/err"; then
      fail "$name --threads $threads: $(cat "$work/err")"
      return
    fi
    if [ "$threads" != 1 ] && ! cmp -s "$work/$name-1.bmp" "$work/$name-$threads.bmp"; then
      fail "$name: --threads $threads differs from --threads 1"
    fi
  done
}

views=("-2.5,-1.3125,1,1.3125" "-0.3,-0.2,0.1,0.2" "-0.7436439,0.1318259,-0.7436438,0.131826")
for type in 5 6; do
  for view in "${views[@]}"; do
    for order in 0 1 2; do
      for integer in 0 1; do
        same "t$type-$order-$integer-${view%%,*}" --type "$type" --size 301x203 \
          --params "$view,2000,-0.7,0.3,$integer,$order,100"
      done
    done
  done
done
same mandelbrot-defaults --type 5 --size 97x61
same hopalong --type 1 --points 50000 --seed 3 --size 120x90

finish "thread case(s)" "render_threads: all cases passed"
