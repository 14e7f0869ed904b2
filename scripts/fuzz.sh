#!/bin/sh
# A fuzzing pass: each harness runs for SECONDS (default 60) in parallel, one
# process each at low priority, then what it found that covers new code is
# merged into its saved corpus under tests/fuzz/corpus (commit that).
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     (default: every harness)
# A crash or broken check leaves its input in build/fuzz/artifacts and makes
# the script fail.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
harnesses=${*:-"bitmap_decoder file_trailer palette_text complex_parameter_text orbit_parameter_text number_text slideshow_listing png_chunks zoom_sequence"}
build="$root/build/fuzz"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORTAXA_FUZZ=ON -DVORTAXA_BENCH=OFF >/dev/null
fi
targets=""
for h in $harnesses; do targets="$targets ${h}_fuzz"; done
cmake --build "$build" -j "${VORTAXA_JOBS:-4}" --target $targets >/dev/null

mkdir -p "$build/artifacts"
pids=""
for h in $harnesses; do
  work="$build/work/$h"
  rm -rf "$work" && mkdir -p "$work" "$root/tests/fuzz/corpus/$h"
  (
    nice -n 10 "$build/tests/fuzz/${h}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$h-" \
      "$work" "$root/tests/fuzz/corpus/$h" >"$build/$h.log" 2>&1 &&
      "$build/tests/fuzz/${h}_fuzz" -merge=1 "$root/tests/fuzz/corpus/$h" "$work" \
        >>"$build/$h.log" 2>&1
  ) &
  pids="$pids $!"
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
for h in $harnesses; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$h.log" | grep -o '[0-9]*$' || true)
  echo "$h: ${runs:-?} inputs in ${seconds} s, corpus $(ls "$root/tests/fuzz/corpus/$h" | wc -l) files"
done
[ "$status" -eq 0 ] || echo "a harness failed: see build/fuzz/*.log and build/fuzz/artifacts" >&2
exit "$status"
