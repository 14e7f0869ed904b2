#!/usr/bin/env bash
# Deep views of the Windows renderer (under Wine) against the native one: the
# same bitmap byte for byte, trailer included; for a PNG the same pixels and
# view text (the encoders differ), and --from it the same bitmap again.
#   tests/e2e/render_deep_wine.sh NATIVE-RENDERER WINDOWS-RENDERER-COMMAND...
# Exits 77 (skipped) when the native renderer has not been built.
set -u
if [ $# -lt 2 ]; then
  echo "usage: render_deep_wine.sh NATIVE-RENDERER WINDOWS-COMMAND..." >&2
  exit 2
fi
native=$1
shift
windows=("$@")
if [ ! -x "$native" ]; then
  echo "skipped: no native renderer at $native (build the native preset first)"
  exit 77
fi
# shellcheck source=../../scripts/check_helpers.sh
source "$(dirname "$0")/../../scripts/check_helpers.sh"

# both NAME ARGS... OUTPUT-SUFFIX: each renderer writes $work/NAME-{native,windows}SUFFIX.
both() {
  local name=$1 suffix=${*: -1}
  local args=("${@:2:$#-2}")
  "$native" --quiet "${args[@]}" "$work/$name-native$suffix" 2>"$work/err" ||
    fail "$name: the native render failed: $(cat "$work/err")"
  "${windows[@]}" --quiet "${args[@]}" "$work/$name-windows$suffix" 2>"$work/err" ||
    fail "$name: the Windows render failed: $(cat "$work/err")"
}
# same NAME FILE-SUFFIX: the native file written, and the Windows one equal to it.
same() {
  [ -s "$work/$1-native$2" ] && cmp -s "$work/$1-native$2" "$work/$1-windows$2" ||
    fail "$1$2: the Windows file differs from the native one (or is missing)"
}

m32="-0.22815549365396181921457201409912600673983511745080323795,1.11514250803993735974576463631501406818"
seahorse="-0.743643887037151,0.131825904205330"
# name|options: plain and scaled differences, a Julia, and the seahorse view,
# whose lingering pixels each renderer's workers count directly in MPFR.
cases=(
  "m-1e-30|--center $m32 --width 1e-30 --iterations 3000 --method tesseral"
  "m-1e-400|--center 0,1 --width 1e-400 --iterations 3000 --method simple --threads 3"
  "julia-1e-300|--type julia --center $m32 --width 1e-300 --c $m32 --iterations 2500 --method relief"
  "seahorse|--center $seahorse --width 1e-15 --iterations 5000 --threads 4"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  # shellcheck disable=SC2206  # the case's options split on purpose
  options=(--size 40x30 ${entry#*|})
  both "$name" "${options[@]}" .bmp
  same "$name" .bmp
done

# One frame of a deep sequence, each frame's view computed in MPFR.
both frame --size 32x24 --center -0.5,0 --width 4 --iterations 200 --zoom-to-center "$m32" \
  --zoom-to-width 1e-100 --iterations-to 3000 --frames 9 --frame-range 7-7 .bmp
same frame -0007.bmp

# A deep PNG: the same pixels and view text; --from either, the same bitmap.
both png --size 40x30 --center "$m32" --width 1e-40 --iterations 1500 --smooth .png
for side in native windows; do
  convert "$work/png-$side.png" -depth 8 "rgb:$work/png-$side.rgb" 2>/dev/null || fail "png-$side: no pixels"
  grep -ao "center=[^;]*;width=[^;]*;iterations=[0-9]*" "$work/png-$side.png" >"$work/png-$side.view"
done
same png .rgb
same png .view
"$native" --quiet --from "$work/png-native.png" "$work/from-native.bmp" 2>"$work/err" ||
  fail "--from the native PNG: $(cat "$work/err")"
"${windows[@]}" --quiet --from "$work/png-windows.png" "$work/from-windows.bmp" 2>"$work/err" ||
  fail "--from the Windows PNG: $(cat "$work/err")"
same from .bmp

finish "Windows deep check(s)" "the Windows renderer's deep files are the native renderer's"
