#!/usr/bin/env bash
# End-to-end cases of vortaxa-render: every type writes a valid picture file,
# bad arguments and unwritable outputs fail with the right status and leave
# nothing behind, and a file rendered from its own trailer is the same file.
#   tests/e2e/render_cases.sh path/to/vortaxa-render
set -u
render=${1:?usage: render_cases.sh path/to/vortaxa-render}
# shellcheck source=../../scripts/check_helpers.sh
source "$(dirname "$0")/../../scripts/check_helpers.sh"

u32_at() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
u16_at() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

# check_picture FILE TYPE_ID WIDTH HEIGHT: header and trailer as the program writes them.
check_picture() {
  local file=$1 type=$2 width=$3 height=$4
  [ -f "$file" ] || { fail "$file not written"; return; }
  local row=$(( (3 * width + 3) / 4 * 4 ))
  local bitmap=$(( 58 + row * height ))
  [ "$(head -c2 "$file")" = "BM" ] || fail "$file: no BM"
  [ "$(u32_at "$file" 2)" = "$bitmap" ] || fail "$file: bitmap size field"
  [ "$(u32_at "$file" 10)" = 58 ] || fail "$file: pixel offset"
  [ "$(u32_at "$file" 18)" = "$width" ] || fail "$file: width"
  [ "$(u32_at "$file" 22)" = "$height" ] || fail "$file: height"
  [ "$(u16_at "$file" 28)" = 24 ] || fail "$file: bits per pixel"
  [ "$(u32_at "$file" "$bitmap")" = "$type" ] || fail "$file: type number"
  local size text_bytes
  size=$(wc -c <"$file")
  text_bytes=$(( size - bitmap - 4 ))
  if [ "$text_bytes" -lt 20 ] || [ "$text_bytes" -gt 254 ] || [ $(( text_bytes % 2 )) -ne 0 ]; then
    fail "$file: parameter text of $text_bytes bytes"
  fi
  [ "$(u16_at "$file" $(( size - 2 )))" = 0 ] || fail "$file: text not terminated"
  # A picture, not a blank page: more than one colour among the pixels.
  local colours
  colours=$(tail -c +59 "$file" | head -c $(( row * height )) | od -An -v -tx1 -w3 | sort -u | head -3 | wc -l)
  [ "$colours" -ge 2 ] || fail "$file: a single colour"
}

names=(Hopalong Quadruptwo Threeply Chip Mandelbrot Julia Martin Henon Gingerbreadman)
for id in 1 2 3 4 5 6 7 8 9; do
  name=${names[$((id - 1))]}
  run 0 --type "$name" --points 20000 --seed 7 --quiet "$work/$name.bmp"
  check_picture "$work/$name.bmp" "$id" 240 268
done
run 0 --type 6 --size 241x50 --quiet "$work/odd.bmp"
check_picture "$work/odd.bmp" 6 241 50
run 0 --type JULIA --size 241x50 --quiet "$work/odd2.bmp"
cmp -s "$work/odd.bmp" "$work/odd2.bmp" || fail "type by number and by name differ"

# The same seed gives the same orbit picture.
run 0 --type hopalong --points 20000 --seed 7 --quiet "$work/again.bmp"
cmp -s "$work/Hopalong.bmp" "$work/again.bmp" || fail "same seed, different picture"

# --from: the trailer's type and text give the same file back.
for name in Julia Chip; do
  run 0 --from "$work/$name.bmp" --points 20000 --seed 7 --quiet "$work/from-$name.bmp"
  cmp -s "$work/$name.bmp" "$work/from-$name.bmp" || fail "--from $name.bmp is not the same file"
done
# --from restores the file's size unless --size says otherwise; from a PNG of
# ours also the palette and the seed, unless given.
run 0 --type julia --size 61x40 --quiet "$work/small.bmp"
run 0 --from "$work/small.bmp" --quiet "$work/from-small.bmp"
cmp -s "$work/small.bmp" "$work/from-small.bmp" || fail "--from did not restore the size"
run 0 --from "$work/small.bmp" --size 30x20 --quiet "$work/from-small.bmp"
check_picture "$work/from-small.bmp" 6 30 20
run 0 --type chip --size 50x40 --points 5000 --seed 9 --palette ember --quiet "$work/chip.png"
run 0 --from "$work/chip.png" --points 5000 --quiet "$work/from-chip.png"
cmp -s "$work/chip.png" "$work/from-chip.png" || fail "--from a PNG did not restore the palette and the seed"
run 0 --from "$work/chip.png" --points 5000 --seed 10 --quiet "$work/from-chip.png"
cmp -s "$work/chip.png" "$work/from-chip.png" && fail "--seed did not override the PNG's seed"
run 0 --type mandelbrot --size 40x30 --palette ember --quiet "$work/m.png"
run 0 --from "$work/m.png" --quiet "$work/from-m.png"
cmp -s "$work/m.png" "$work/from-m.png" || fail "--from a PNG did not restore the palette"
run 0 --from "$work/m.png" --palette grey --quiet "$work/from-m.png"
cmp -s "$work/m.png" "$work/from-m.png" && fail "--palette did not override the PNG's palette"
# An orbit picture without --seed records the seed it used.
run 0 --type hopalong --size 40x30 --points 5000 --quiet "$work/h.png"
run 0 --from "$work/h.png" --points 5000 --quiet "$work/from-h.png"
cmp -s "$work/h.png" "$work/from-h.png" || fail "--from an unseeded orbit PNG is not the same picture"
rm "$work"/small.bmp "$work"/from-small.bmp "$work"/chip.png "$work"/from-chip.png "$work"/m.png \
  "$work"/from-m.png "$work"/h.png "$work"/from-h.png

# A text that the type applies renders the view it names.
run 0 --type mandelbrot --size 60x40 --params "-0.800000,-0.200000,-0.600000,0.000000,300,0,0,1,0,100" \
  --quiet "$work/params.bmp"
check_picture "$work/params.bmp" 5 60 40
trailer_text=$(tail -c +$(( 58 + 180 * 40 + 5 )) "$work/params.bmp" | tr -d '\000')
case "$trailer_text" in
  -0.850000,-0.200000,-0.550000,0.000000,300,0,0,1,0,100) ;;  # x widened to the 3:2 surface
  *) fail "--params text not in the trailer: $trailer_text" ;;
esac

# Bad arguments: status 2, the argument named, nothing written.
before=$(ls "$work")
run 2 --type nosuchtype "$work/bad1.bmp"
grep -q -- "--type" "$work/err" || fail "bad --type message does not name it"
run 2 --type 12 "$work/bad2.bmp"
run 2 --type julia --params "1,2,3" "$work/bad3.bmp"
grep -q -- "--params" "$work/err" || fail "bad --params message does not name it"
run 2 --type hopalong --params "-1.0,-1.0,1.0,1.0,1,2,3,100" "$work/bad4.bmp"
run 2 --size 0x5 "$work/bad5.bmp"
run 2 --frobnicate "$work/bad6.bmp"
run 2
[ "$(ls "$work")" = "$before" ] || fail "a refused run left a file: $(ls "$work")"

# Read and write failures: status 1, the path and a reason, nothing left behind.
run 1 --quiet "$work/no/such/folder/x.bmp"
grep -q "no/such/folder/x.bmp" "$work/err" || fail "unwritable output message lacks the path"
mkdir "$work/taken.bmp"
run 1 --size 20x20 --quiet "$work/taken.bmp"
[ -d "$work/taken.bmp" ] || fail "output folder replaced"
run 1 --from "$work/missing.bmp" "$work/y.bmp"
grep -q "missing.bmp" "$work/err" || fail "missing --from message lacks the path"
echo "not a bitmap" >"$work/text.bmp"
run 1 --from "$work/text.bmp" "$work/z.bmp"
run 1 --palette "$work/missing.pal" "$work/p.bmp"
rmdir "$work/taken.bmp"
rm "$work/text.bmp"
[ "$(ls "$work")" = "$before" ] || fail "a failed run left a file: $(ls "$work")"

# A palette file changes the colours.
printf '255 0 0\n0 0 255\n' >"$work/two.pal"
run 0 --type mandelbrot --size 60x40 --palette "$work/two.pal" --quiet "$work/pal.bmp"
run 0 --type mandelbrot --size 60x40 --quiet "$work/nopal.bmp"
differ "$work/pal.bmp" "$work/nopal.bmp" || fail "--palette made no difference"
# The shipped palettes load, each with its own colours.
shipped=$(cd "$(dirname "$0")/../../palettes" && pwd)
for palette in "$shipped"/*.pal; do
  name=$(basename "$palette" .pal)
  run 0 --type mandelbrot --size 60x40 --palette "$palette" --quiet "$work/pal-$name.bmp"
  differ "$work/pal-$name.bmp" "$work/nopal.bmp" || fail "palette $name made no difference"
  [ "$(wc -l <"$palette")" -eq 48 ] || fail "palette $name: not 48 colours"
done
[ "$(ls "$work"/pal-*.bmp | sort -u | xargs md5sum | cut -d' ' -f1 | sort -u | wc -l)" -eq "$(ls "$shipped"/*.pal | wc -l)" ] ||
  fail "two shipped palettes give the same picture"
rm -f "$work"/pal-*.bmp

# Palettes by name: from the source tree when run from the build folder, from
# PREFIX/share/vortaxa/palettes when installed; --palettes lists them.
run 0 --palettes
[ "$(cut -d' ' -f1 "$work/out" | tr '\n' ' ')" = "aurora candy ember grey ocean " ] ||
  fail "--palettes from the build folder: $(cat "$work/out")"
run 0 --type mandelbrot --size 60x40 --palette ember --quiet "$work/byname.bmp"
run 0 --type mandelbrot --size 60x40 --palette "$shipped/ember.pal" --quiet "$work/bypath.bmp"
cmp -s "$work/byname.bmp" "$work/bypath.bmp" || fail "--palette ember is not palettes/ember.pal"
mkdir -p "$work/prefix/bin" "$work/prefix/share/vortaxa/palettes"
cp "$render" "$work/prefix/bin/"
cp "$shipped/ocean.pal" "$work/prefix/share/vortaxa/palettes/deep.pal"
"$work/prefix/bin/$(basename "$render")" --palettes >"$work/out" 2>"$work/err" || fail "installed --palettes: $(cat "$work/err")"
[ "$(cat "$work/out")" = "deep  $work/prefix/bin/../share/vortaxa/palettes/deep.pal" ] ||
  [ "$(cat "$work/out")" = "deep  $work/prefix/share/vortaxa/palettes/deep.pal" ] ||
  fail "installed --palettes: $(cat "$work/out")"
"$work/prefix/bin/$(basename "$render")" --type mandelbrot --size 60x40 --palette deep --quiet "$work/deep.bmp" ||
  fail "installed --palette deep failed"
run 0 --type mandelbrot --size 60x40 --palette "$shipped/ocean.pal" --quiet "$work/ocean.bmp"
cmp -s "$work/deep.bmp" "$work/ocean.bmp" || fail "installed --palette deep is not its file"
rm -r "$work/prefix" "$work"/byname.bmp "$work"/bypath.bmp "$work"/deep.bmp "$work"/ocean.bmp

# GIMP palettes and colour maps with their comments give the colours of the same .pal file.
printf 'GIMP Palette\nName: Two\nColumns: 0\n#\n255   0   0\tRed\n  0   0 255\tBlue\n' >"$work/two.gpl"
printf '; two colours\n255 0 0 red\n0 0 255 blue ; the last\n' >"$work/two.map"
for file in two.gpl two.map; do
  run 0 --type mandelbrot --size 60x40 --palette "$work/$file" --quiet "$work/other.bmp"
  cmp -s "$work/other.bmp" "$work/pal.bmp" || fail "--palette $file does not give the colours of two.pal"
done
# A file without a colour, or with a line that is none, is refused, never replaced by the built-in table.
before=$(ls "$work")
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$work/passwd"
printf 'GIMP Palette\nName: none\n' >"$work/none.gpl"
printf '255 0 0\n300 0 0\n' >"$work/bad.map"
for file in passwd none.gpl bad.map; do
  run 1 --size 20x20 --palette "$work/$file" "$work/refused.bmp"
  grep -q "$file" "$work/err" || fail "--palette $file: message does not name it: $(cat "$work/err")"
done
run 1 --size 20x20 --palette nosuch "$work/refused.bmp"
grep -q "palettes lists them" "$work/err" || fail "--palette nosuch: $(cat "$work/err")"
rm "$work/passwd" "$work/none.gpl" "$work/bad.map"
[ "$(ls "$work")" = "$before" ] || fail "a refused palette left a file: $(ls "$work")"
rm "$work/two.gpl" "$work/two.map" "$work/other.bmp"

# Inputs read once: a picture and a palette from a pipe or a FIFO are the same
# as from a file; an endless input that is no picture is refused at its start.
run 0 --type julia --size 40x30 --quiet "$work/seedpic.bmp"
run 0 --from "$work/seedpic.bmp" --quiet "$work/fromfile.bmp"
"$render" --from /dev/stdin --quiet "$work/frompipe.bmp" <"$work/seedpic.bmp" 2>"$work/err" ||
  fail "--from /dev/stdin from a pipe: $(cat "$work/err")"
cat "$work/seedpic.bmp" | "$render" --from /dev/stdin --quiet "$work/frompipe.bmp" 2>"$work/err" ||
  fail "--from /dev/stdin from a pipe: $(cat "$work/err")"
cmp -s "$work/fromfile.bmp" "$work/frompipe.bmp" || fail "--from a pipe lost the trailer"
mkfifo "$work/fifo"
(cat "$work/seedpic.bmp" >"$work/fifo" &)
timeout 30 "$render" --from "$work/fifo" --quiet "$work/fromfifo.bmp" 2>"$work/err" ||
  fail "--from a FIFO failed or hung: $(cat "$work/err")"
cmp -s "$work/fromfile.bmp" "$work/fromfifo.bmp" || fail "--from a FIFO differs"
cat "$work/two.pal" | "$render" --type mandelbrot --size 60x40 --palette /dev/stdin --quiet \
  "$work/palpipe.bmp" 2>"$work/err" || fail "--palette from a pipe: $(cat "$work/err")"
cmp -s "$work/pal.bmp" "$work/palpipe.bmp" || fail "--palette from a pipe differs"
timeout 30 "$render" --from /dev/zero "$work/zero.bmp" 2>"$work/err"
[ $? -eq 1 ] || fail "--from /dev/zero not refused: $(cat "$work/err")"
grep -q "not a bitmap" "$work/err" || fail "--from /dev/zero message: $(cat "$work/err")"

# Another program's bitmap (no trailer) renders the type's defaults, not a placeholder.
head -c $(( 58 + 120 * 30 )) "$work/seedpic.bmp" >"$work/plain.bmp"
run 0 --from "$work/plain.bmp" --size 40x30 --quiet "$work/fromplain.bmp"
run 0 --type mandelbrot --size 40x30 --quiet "$work/defaults.bmp"
cmp -s "$work/fromplain.bmp" "$work/defaults.bmp" || fail "--from a plain bitmap did not give the defaults"

# Outputs that must be refused, named with the real cause, and left as they were.
run 2 --size 20x20 --quiet ""
grep -q "no file name" "$work/err" || fail "empty output message: $(cat "$work/err")"
echo "keep" >"$work/readonly.bmp"
chmod 444 "$work/readonly.bmp"
run 1 --size 20x20 --quiet "$work/readonly.bmp"
grep -q "readonly.bmp.*read-only" "$work/err" || fail "read-only output message: $(cat "$work/err")"
[ "$(cat "$work/readonly.bmp")" = keep ] || fail "read-only output replaced"
mkfifo "$work/fifo.bmp"
run 1 --size 20x20 --quiet "$work/fifo.bmp"
grep -q "not a regular file" "$work/err" || fail "FIFO output message: $(cat "$work/err")"
[ -p "$work/fifo.bmp" ] || fail "FIFO output replaced"
rm "$work/fifo.bmp"
ln -s "$work/real.bmp" "$work/link.bmp"
run 0 --size 20x20 --quiet "$work/link.bmp"
[ -L "$work/link.bmp" ] && [ -f "$work/real.bmp" ] || fail "a link output was not followed"
# A text that is not finite does not apply, in either family.
run 2 --params "nan,-1,1,1,200,0,0,1,1,100" "$work/nan.bmp"
run 2 --type hopalong --params "-1,-1,1,1,inf,2,3,100,1" "$work/inf.bmp"
run 2 --params "-1e308,-1,1e308,1,200,0,0,1,1,100" "$work/huge.bmp"

run 0 --help
grep -q "usage: vortaxa-render" "$work/out" || fail "--help prints no usage"
cp "$work/out" "$work/help"
grep -q "Types: Hopalong, .*, Gingerbreadman" "$work/help" || fail "--help does not list the types"
grep -q "man vortaxa-render" "$work/help" || fail "--help does not point to the manual page"
run 0 -h
cmp -s "$work/out" "$work/help" || fail "-h is not --help"
run 0 -V
grep -q "^vortaxa-render " "$work/out" || fail "-V is not --version"

# Argument faults: one line and a pointer to --help, never a file of that name.
before=$(ls "$work")
for args in "-x" "-hx" "--frobnicate a.bmp" "a.jpg" "a" "--format gif -" "--format png a.bmp" \
  "--type nosuch a.bmp" "--type 0 a.bmp"; do
  # shellcheck disable=SC2086  # the case's words split on purpose
  (cd "$work" && "$render" $args >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq 2 ] || fail "vortaxa-render $args gave $status, expected 2"
  [ "$(wc -l <"$work/err")" -eq 2 ] && grep -q "^Try 'vortaxa-render --help'" "$work/err" ||
    fail "vortaxa-render $args: not one line and the pointer to --help: $(cat "$work/err")"
done
grep -q "\.bmp or \.png" <("$render" a.jpg 2>&1) || fail "a refused extension does not name the two"
for args in "--type nosuch a.bmp" "--type 0 a.bmp"; do
  # shellcheck disable=SC2086
  "$render" $args 2>&1 | grep -q "Hopalong, Quadruptwo, .*Gingerbreadman" ||
    fail "--type fault does not list the types: $args"
done
[ "$(ls "$work")" = "$before" ] || fail "a refused run left a file: $(ls "$work")"

# Standard output: the file's bytes, PNG unless --format bmp; a sequence's
# frames one after another, as ffmpeg's image2pipe reads them.
run 0 --size 30x20 --quiet "$work/one.png"
run 0 --size 30x20 --quiet "$work/one.bmp"
"$render" --size 30x20 --quiet - >"$work/stdout.png" || fail "- to standard output failed"
cmp -s "$work/stdout.png" "$work/one.png" || fail "- does not write the PNG file's bytes"
"$render" --size 30x20 --quiet --format bmp - >"$work/stdout.bmp" || fail "--format bmp - failed"
cmp -s "$work/stdout.bmp" "$work/one.bmp" || fail "--format bmp - does not write the BMP file's bytes"
mkdir "$work/frames"
run 0 --size 30x20 --zoom-to "-0.760000,0.090000,-0.730000,0.110000,200,0,0,1,0,100" --frames 3 \
  --quiet "$work/frames/f.png"
"$render" --size 30x20 --zoom-to "-0.760000,0.090000,-0.730000,0.110000,200,0,0,1,0,100" --frames 3 \
  --quiet - >"$work/stdout.png" || fail "a sequence to standard output failed"
cat "$work"/frames/f-000[123].png | cmp -s - "$work/stdout.png" ||
  fail "a sequence on standard output is not its frames one after another"
if command -v script >/dev/null; then
  script -qc "'$render' --size 30x20 --quiet -" /dev/null >"$work/tty" 2>&1
  grep -q "standard output is a terminal" "$work/tty" || fail "a picture written to a terminal: $(head -c 200 "$work/tty")"
fi
rm -r "$work/frames" "$work"/one.* "$work"/stdout.* "$work/help" "$work/tty"

# --version: the name and the one version number of CMakeLists.txt.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(Vortaxa VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
run 0 --version
[ "$(cat "$work/out")" = "vortaxa-render $version" ] || fail "--version: $(cat "$work/out"), expected $version"

# Zoom sequences: the first frame is the start view's single render, the last
# the target's, and pieces rendered apart equal the whole.
start_text="-2.000000,-1.000000,1.000000,1.000000,200,0,0,1,0,100"
target_text="-0.760000,0.090000,-0.730000,0.110000,200,0,0,1,0,100"
mkdir "$work/seq" "$work/piece"
run 0 --size 60x40 --params "$start_text" --quiet "$work/start.png"
run 0 --size 60x40 --params "$target_text" --quiet "$work/target.png"
run 0 --size 60x40 --params "$start_text" --zoom-to "$target_text" --frames 5 --quiet "$work/seq/z.png"
[ "$(ls "$work/seq" | tr '\n' ' ')" = "z-0001.png z-0002.png z-0003.png z-0004.png z-0005.png " ] ||
  fail "sequence frames: $(ls "$work/seq")"
cmp -s "$work/seq/z-0001.png" "$work/start.png" || fail "first frame is not the start view"
cmp -s "$work/seq/z-0005.png" "$work/target.png" || fail "last frame is not the target view"
differ "$work/seq/z-0002.png" "$work/seq/z-0003.png" || fail "frames 2 and 3 are the same"
run 0 --size 60x40 --params "$start_text" --zoom-to "$target_text" --frames 5 --frame-range 4-5 --quiet "$work/piece/z.png"
run 0 --size 60x40 --params "$start_text" --zoom-to "$target_text" --frames 5 --frame-range 1-3 --quiet "$work/piece/z.png"
for n in 1 2 3 4 5; do
  cmp -s "$work/seq/z-000$n.png" "$work/piece/z-000$n.png" || fail "frame $n in pieces differs from the whole"
done
# The target text's iterations: reached by a constant factor, the last frame
# the target's own render; --keep-iterations keeps the start's throughout.
deep_text="-0.760000,0.090000,-0.730000,0.110000,300,0,0,1,0,100"
run 0 --size 60x40 --params "$deep_text" --quiet "$work/deep.bmp"
run 0 --size 60x40 --params "$start_text" --zoom-to "$deep_text" --frames 5 --quiet "$work/seq/d.bmp"
cmp -s "$work/seq/d-0005.bmp" "$work/deep.bmp" || fail "last frame does not have the target's iterations"
iterations_of() { tail -c +$(( 58 + 180 * 40 + 5 )) "$1" | tr -d '\000' | cut -d, -f5; }
[ "$(for n in 1 2 3 4 5; do iterations_of "$work/seq/d-000$n.bmp"; done | tr '\n' ' ')" = "200 221 245 271 300 " ] ||
  fail "iterations across the frames: $(for n in 1 2 3 4 5; do iterations_of "$work/seq/d-000$n.bmp"; done | tr '\n' ' ')"
run 0 --size 60x40 --params "$start_text" --zoom-to "$deep_text" --frames 5 --keep-iterations --quiet "$work/seq/k.bmp"
[ "$(for n in 1 2 3 4 5; do iterations_of "$work/seq/k-000$n.bmp"; done | tr '\n' ' ')" = "200 200 200 200 200 " ] ||
  fail "--keep-iterations changed the iterations"
rm "$work/deep.bmp" "$work"/seq/d-*.bmp "$work"/seq/k-*.bmp

# An orbit sequence without --seed: the frames still equal in any run.
run 0 --type chip --size 50x50 --points 5000 --zoom-to "-20.000000,-20.000000,20.000000,20.000000,-15,-19,1,1000,1" \
  --frames 3 --quiet "$work/seq/c.bmp"
run 0 --type chip --size 50x50 --points 5000 --zoom-to "-20.000000,-20.000000,20.000000,20.000000,-15,-19,1,1000,1" \
  --frames 3 --frame-range 2-3 --quiet "$work/piece/c.bmp"
cmp -s "$work/seq/c-0003.bmp" "$work/piece/c-0003.bmp" || fail "orbit frame 3 in pieces differs"
check_picture "$work/seq/c-0002.bmp" 4 50 50
run 2 --size 60x40 --zoom-to "1,2" --frames 3 "$work/piece/bad.png"
grep -q -- "--zoom-to" "$work/err" || fail "bad --zoom-to message does not name it"
[ -e "$work/piece/bad-0001.png" ] && fail "a refused sequence wrote a frame"
rm -r "$work/seq" "$work/piece" "$work/start.png" "$work/target.png"

# The progress line: on a terminal, or with --progress; never with --quiet or when piped.
run 0 --size 60x40 "$work/prog.bmp"
[ -s "$work/err" ] && fail "progress written to a pipe: $(cat "$work/err")"
run 0 --size 60x40 --progress "$work/prog.bmp"
grep -q "100% of 2400 pixels, .* elapsed, .* left" "$work/err" || fail "--progress line: $(cat "$work/err")"
if command -v script >/dev/null; then
  script -qc "'$render' --size 60x40 '$work/prog.bmp'" /dev/null >"$work/tty" 2>&1
  grep -q "vortaxa-render: 100% of 2400 pixels" "$work/tty" || fail "no progress line on a terminal: $(cat "$work/tty")"
  script -qc "'$render' --size 60x40 --quiet '$work/prog.bmp'" /dev/null >"$work/tty" 2>&1
  [ -s "$work/tty" ] && fail "--quiet on a terminal printed: $(cat "$work/tty")"
  script -qc "'$render' --size 60x40 --params '$start_text' --zoom-to '$target_text' --frames 3 '$work/prog.bmp'" \
    /dev/null >"$work/tty" 2>&1
  grep -q "frame 3/3, 100% of 2400 pixels" "$work/tty" || fail "no frame number on a terminal: $(cat "$work/tty")"
  # A narrow terminal: every update shortened to fit, none wrapped onto a new line.
  script -qc "stty cols 30; '$render' --size 200x150 --params '$start_text' --zoom-to '$target_text' --frames 3 '$work/prog.bmp'" \
    /dev/null >"$work/tty" 2>&1
  longest=$(tr '\r' '\n' <"$work/tty" | awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }')
  [ "$longest" -lt 30 ] || fail "a progress line of $longest characters on a 30-column terminal: $(cat "$work/tty")"
  grep -q "3/3 100%" "$work/tty" || fail "the short progress line lacks the frame: $(cat "$work/tty")"
  rm -f "$work/tty" "$work"/prog-000*.bmp
fi
rm -f "$work/prog.bmp"

finish "render case(s)" "all render cases passed"
