#!/usr/bin/env bash
# Starts Xvfb, a window manager and a fresh WINEPREFIX for a run of Windows
# tests; prints the environment to source. Stop it with wine-session.sh stop DIR.
#   eval "$(scripts/wine-session.sh start)"   ...   scripts/wine-session.sh stop "$VORTAXA_WINE_SESSION"
set -u

start_session() {
  local dir display
  dir=$(mktemp -d /tmp/vortaxa-wine.XXXXXX)
  # Xvfb picks a free display itself, so that sessions started at once never collide.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 1 100); do
    display=$(cat "$dir/display" 2>/dev/null)
    [ -n "$display" ] && [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  DISPLAY=":$display" fvwm -f "$(cd "$(dirname "$0")" && pwd)/fvwm.conf" >"$dir/fvwm.log" 2>&1 &
  echo $! >"$dir/fvwm.pid"
  # The Windows tests expect the English formats of dates, times and numbers
  # that Wine derives from the C locale, whatever the caller's locale is.
  export DISPLAY=":$display" WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
  timeout 300 wineboot -i >"$dir/wineboot.log" 2>&1
  timeout 120 wineserver -w || wineserver -k
  echo "export DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=C.UTF-8 VORTAXA_WINE_SESSION=$dir"
}

stop_session() {
  local dir=$1
  [ -d "$dir" ] || return 0
  WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1
  for name in fvwm xvfb; do
    [ -f "$dir/$name.pid" ] && kill "$(cat "$dir/$name.pid")" >/dev/null 2>&1
  done
  rm -rf "$dir"
}

case "${1:-}" in
  start) start_session ;;
  stop) stop_session "${2:-}" ;;
  *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
