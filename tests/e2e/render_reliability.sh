#!/usr/bin/env bash
# Hostile inputs to vortaxa-render: views that overflow once fitted to the
# picture, unreachable zoom targets, file errors named in words, names that are
# not UTF-8, a progress reader that goes away, inputs without an end.
#   tests/e2e/render_reliability.sh path/to/vortaxa-render
set -u
[ $# -eq 1 ] || { echo "usage: render_reliability.sh VORTAXA-RENDER" >&2; exit 2; }
render=$1
# shellcheck source=../../scripts/check_helpers.sh
source "$(dirname "$0")/../../scripts/check_helpers.sh"

# expect_error TEXT: the last run's message holds TEXT.
expect_error() { grep -qF -- "$1" "$work/err" || fail "expected '$1' in: $(cat "$work/err")"; }

# Views: refused with exit 2 before any file is written.
view_cases=(
  "--params -8.5e307,-1,8.5e307,1,60,0,0,0,0,100|not finite or has no size"
  "--zoom-to 0,0,0,0,60,0,0,0,0,100 --frames 3|--zoom-to"
  "--zoom-to -0.5,0,-0.5,1e-320,60,0,0,0,0,100 --frames 3|no size"
  "--params -8.5e307,-1,8.5e307,1,60,0,0,0,0,100 --zoom-to -1,-1,1,1,60,0,0,0,0,100 --frames 3|not finite"
)
for case in "${view_cases[@]}"; do
  IFS='|' read -r args message <<<"$case"
  rm -f "$work"/view*
  # shellcheck disable=SC2086  # the case's options split on purpose
  run 2 $args --quiet "$work/view.png"
  expect_error "$message"
  compgen -G "$work/view*" >/dev/null && fail "$args wrote a file"
done

# Refusals name the file and the cause in words, PNG as BMP; the target stays.
mkfifo "$work/fifo.bmp" "$work/fifo.png"
for ext in bmp png; do
  echo "kept" >"$work/readonly.$ext" && chmod a-w "$work/readonly.$ext"
  for case in "readonly|the file is read-only" "fifo|not a regular file"; do
    IFS='|' read -r name message <<<"$case"
    run 1 --size 8x8 --quiet "$work/$name.$ext"
    expect_error "'$work/$name.$ext': $message"
  done
  [ "$(cat "$work/readonly.$ext")" = kept ] || fail "the read-only $ext was changed"
done

# --from: a type number that names no type, and a PNG whose chunks are not
# all whole, refused alike for both formats.
for ext in bmp png; do
  "$render" --size 8x8 --quiet "$work/five.$ext" || fail "rendering five.$ext"
done
python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
bmp = bytearray(open(f"{work}/five.bmp", "rb").read())
trailer = struct.unpack("<I", bmp[10:14])[0] + 8 * 24  # after the pixels' 8 rows of 24 bytes
bmp[trailer:trailer + 4] = struct.pack("<I", 99)
open(f"{work}/type99.bmp", "wb").write(bmp)
png = open(f"{work}/five.png", "rb").read()
chunks, at = [], 8
while at < len(png):
    length, kind = struct.unpack(">I4s", png[at:at + 8])
    chunks.append([kind, png[at + 8:at + 8 + length]])
    at += 12 + length
def write(name, chunks, bad=None):
    out = bytearray(png[:8])
    for kind, data in chunks:
        crc = zlib.crc32(kind + data) ^ (1 if kind == bad else 0)
        out += struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)
    open(f"{work}/{name}", "wb").write(out)
for chunk in chunks:
    if chunk[1].startswith(b"Vortaxa type\0"):
        chunk[1] = b"Vortaxa type\0" + b"99"
write("type99.png", chunks)
chunks = [c for c in chunks if not c[1].startswith(b"Vortaxa type\0")]
write("bad-idat.png", chunks[:1] + [[b"tEXt", b"Vortaxa type\x005"]] + chunks[1:], bad=b"IDAT")
PY
for case in "type99.bmp|type number 99 is not a type" "type99.png|type number 99 is not a type" \
  "bad-idat.png|damaged"; do
  IFS='|' read -r name message <<<"$case"
  rm -f "$work/from-out.bmp"
  run 1 --from "$work/$name" --quiet "$work/from-out.bmp"
  expect_error "'$work/$name': "
  expect_error "$message"
  [ -e "$work/from-out.bmp" ] && fail "--from $name wrote its output"
done

# Names that are not UTF-8 reach the system as the bytes given.
latin=$'caf\xe9.png'
odd=$'in\xff.png'
mkdir "$work/names"
run 0 --size 8x8 --quiet "$work/names/$latin"
[ -f "$work/names/$latin" ] || fail "the output $(printf %q "$latin") was not written under its own name: $(ls "$work/names")"
cp "$work/names/$latin" "$work/names/$odd"
run 0 --from "$work/names/$odd" --size 8x8 --quiet "$work/names/again.bmp"
run 1 --from "$work/names/missing-$odd" --quiet "$work/names/again.bmp"
expect_error "'$work/names/missing-$odd': No such file"

# A palette from an endless stream ends at its limit with a message.
timeout 20 "$render" --palette <(yes "") --size 8x8 --quiet "$work/palette.bmp" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "--palette from an endless stream gave $status"
expect_error "bytes a palette file may have"

# Worker buffers follow the picture's size, not its height alone: a tall
# narrow picture peaks at most twice as high as the wide one of as many pixels.
peak() { /usr/bin/time -f %M "$render" --size "$1" --threads 64 --quiet --no-sync "$work/peak.bmp" 2>&1 >/dev/null | tail -1; }
tall=$(peak 1x32768)
wide=$(peak 32768x1)
[ "$tall" -le $((2 * wide)) ] || fail "peak memory of 1x32768 $tall KB, of 32768x1 $wide KB"

# A progress reader that goes away ends the progress line, not the render.
mkdir "$work/piped"
"$render" --progress --size 400x400 --zoom-to -0.76,0.09,-0.73,0.11,60,0,0,0,0,100 --frames 20 \
  "$work/piped/seq.png" 2>&1 >/dev/null | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "--progress into a closed pipe gave $status"
[ -e "$work/piped/seq-0020.png" ] || fail "--progress into a closed pipe did not write every frame"

finish "reliability case(s)" "all reliability cases passed"
