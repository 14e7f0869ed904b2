#!/usr/bin/env bash
# Peak memory (/usr/bin/time's maximum resident set) of vortaxa-render where
# its buffers once grew past what the input needs: a tall narrow picture
# against the wide one of as many pixels, --from a PNG of 100 MiB against the
# file's size, and --from an endless pipe against the input limit.
#   bench/render_memory.sh path/to/vortaxa-render [THREADS]
set -u
render=${1:?usage: render_memory.sh path/to/vortaxa-render [THREADS]}
threads=${2:-64}
[ -x /usr/bin/time ] || { echo "render_memory.sh needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() {  # peak ARGS...: the run's peak in KiB
  /usr/bin/time -f %M -o "$work/rss" "$render" "$@" --quiet --no-sync >/dev/null 2>&1
  tail -1 "$work/rss"
}

tall=$(peak --size 1x32768 --threads "$threads" "$work/tall.bmp")
wide=$(peak --size 32768x1 --threads "$threads" "$work/wide.bmp")
echo "1x32768 / 32768x1 on $threads threads: $tall / $wide KiB = $(echo "scale=2; $tall / $wide" | bc)"

"$render" --size 8x8 --quiet "$work/small.png"
python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
png = open(f"{work}/small.png", "rb").read()
data = bytes(100 << 20)
chunk = struct.pack(">I", len(data)) + b"ruSt" + data + struct.pack(">I", zlib.crc32(b"ruSt" + data))
open(f"{work}/big.png", "wb").write(png[:33] + chunk + png[33:])  # after IHDR
PY
file_kib=$(($(stat -c %s "$work/big.png") / 1024))
from=$(peak --from "$work/big.png" --size 8x8 "$work/from.bmp")
echo "--from a PNG of $file_kib KiB: $from KiB = $(echo "scale=2; $from / $file_kib" | bc) x the file"

/usr/bin/time -f %M -o "$work/rss" bash -c "(printf BM; cat /dev/zero) | '$render' --from /dev/stdin --size 8x8 --quiet '$work/pipe.bmp'" 2>/dev/null
echo "--from an endless pipe (refused at the input limit): $(tail -1 "$work/rss") KiB"
