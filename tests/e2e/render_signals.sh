#!/usr/bin/env bash
# Signals during saves: a sequence is stopped by SIGINT, SIGTERM or SIGHUP at
# a random moment, 50 times. Each run must exit with 128 + the signal after a
# line naming what it stopped, leave no temporary, keep the target it had not
# yet replaced as it was, and keep every frame it wrote whole.
#   tests/e2e/render_signals.sh path/to/vortaxa-render
#   tests/e2e/render_signals.sh wine path/to/vortaxa-render.exe
# Under Wine (in the session of scripts/wine-session.sh, or one of its own)
# only SIGINT is the console's Ctrl-C, and each signal waits until the second
# frame is written, so that it never lands in Wine's start.
set -u
[ $# -ge 1 ] || { echo "usage: render_signals.sh RENDERER-COMMAND..." >&2; exit 2; }
render=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/check_helpers.sh
source "$here/../../scripts/check_helpers.sh"

rounds=50
program=$(basename "$1")
program=${program:0:15}  # the kernel's command name is cut at 15 bytes
signals=(INT TERM HUP)
started=""
if [ "$1" = wine ]; then
  rounds=20
  signals=(INT)
  started=seq-0002.bmp
  if [ -z "${VORTAXA_WINE_SESSION:-}" ]; then
    eval "$("$here/../../scripts/wine-session.sh" start)"
    trap 'rm -rf "$work"; "$here/../../scripts/wine-session.sh" stop "$VORTAXA_WINE_SESSION"' EXIT
  fi
fi
# Frames of 2 MB each that take about as long to write as to compute.
sequence=(--size 800x800 --zoom-to "-0.76,0.09,-0.73,0.11,60,0,0,0,0,100" --frames 400 --quiet)
mkdir "$work/reference"
echo "the file before" >"$work/before"

# The frame as an uninterrupted run writes it, rendered when first needed.
reference() {  # reference FRAME-FILE-NAME
  local file=$work/reference/$1
  if [ ! -e "$file" ]; then
    local frame=${1#seq-}
    frame=$((10#${frame%.bmp}))
    "${render[@]}" "${sequence[@]}" --frame-range "$frame-$frame" "$work/reference/seq.bmp" ||
      fail "reference frame $frame"
  fi
  echo "$file"
}

for ((round = 1; round <= rounds; round++)); do
  dir=$work/round
  rm -rf "$dir" && mkdir "$dir"
  cp "$work/before" "$dir/seq-0001.bmp"
  signal=${signals[RANDOM % ${#signals[@]}]}
  "${render[@]}" "${sequence[@]}" "$dir/seq.bmp" 2>"$work/err" &
  pid=$!
  number=$(kill -l "$signal")
  if [ -n "$started" ]; then
    for _ in $(seq 1 600); do [ -e "$dir/$started" ] && break; sleep 0.05; done
  else
    # A signal before the renderer takes it over kills the process as the
    # default does, which is not the case under test: wait until the renderer
    # (not the shell that forked it) blocks it for its signal thread.
    for _ in $(seq 1 600); do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$program" ] || { sleep 0.005; continue; }
      taken=$(awk '/^SigBlk:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
      [ -n "$taken" ] && (((0x$taken >> (number - 1)) & 1)) && break
      sleep 0.005
    done
  fi
  sleep "0.0$((RANDOM % 60 + 10))"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + number)) ] || fail "round $round: SIG$signal gave $status"
  grep -Eq "interrupted by (SIG$signal|Ctrl-C) while" "$work/err" || fail "round $round: message $(cat "$work/err")"
  compgen -G "$dir/~vortaxa-save-*" >/dev/null && fail "round $round: a temporary was left"
  for file in "$dir"/seq-*.bmp; do
    name=${file##*/}
    if [ "$name" = seq-0001.bmp ] && cmp -s "$file" "$work/before"; then continue; fi
    cmp -s "$file" "$(reference "$name")" || fail "round $round: $name is not whole"
  done
done

finish "signal round(s)" "$rounds signal rounds passed"
