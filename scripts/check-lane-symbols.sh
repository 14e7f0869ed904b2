#!/usr/bin/env bash
# Each file built for its own instruction set (it includes a lanes header, or
# is the deep engine's lanes) may define no external symbol but its entry
# points, the EscapeCounts* functions of complex/escape_kernels*.h and the
# DeepLanes ones of complex/deep_lanes.h: a weak copy of another file's
# inline function, built for AVX2, could be linked in place of the portable
# one and run on a processor without it. The files are compiled here at -O0
# too, where nothing is inlined away, with the native build's own flags.
#   scripts/check-lane-symbols.sh [BUILD_DIR]   (default build/native)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/native}
[ -f "$build/compile_commands.json" ] || cmake --preset native >/dev/null || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
entries=$(grep -ho '^int EscapeCounts[A-Za-z0-9]*(' complex/escape_kernels*.h | sed 's/^int //; s/($//'
  grep -o '^  static [a-z]* [A-Za-z0-9]*(' complex/deep_lanes.h | sed 's/.* /DeepLanes::/; s/($//')
status=0
for source in $(grep -l '#include "complex/escape_lanes' complex/*.cpp) complex/deep_lanes_*.cpp; do
  for level in -O2 -O0; do
    command=$(python3 - "$build/compile_commands.json" "$(pwd)/$source" "$level" "$work/lane.o" <<'PY'
import json, shlex, sys
db, source, level, out = sys.argv[1:]
entry = next(e for e in json.load(open(db)) if e["file"] == source)
args = shlex.split(entry["command"])
args = [level if a.startswith("-O") else a for a in args]
args[args.index("-o") + 1] = out
print(shlex.join(args))
PY
    ) || { echo "$source: not in $build/compile_commands.json"; status=1; continue; }
    (cd "$build" && eval "$command") || { status=1; continue; }
    while read -r symbol; do
      name=${symbol%%(*}
      # The pointer to the C++ personality routine: data, the same in every object.
      [ "$name" = DW.ref.__gxx_personality_v0 ] && continue
      if ! grep -qx -- "$name" <<<"$entries"; then
        echo "$source ($level) defines an external symbol that is no entry point: $symbol"
        status=1
      fi
    done < <(nm -g --defined-only -C "$work/lane.o" | cut -d' ' -f3-)
  done
done
[ $status -eq 0 ] && echo "lane objects define their entry points only"
exit $status
