#!/usr/bin/env bash
# Builds the Windows program and starts it (under Wine on Linux).
# Without a display it starts a virtual one and saves a screenshot instead.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build build/windows -j "${VORTAXA_JOBS:-2}" --target vortaxa
exe=build/windows/shell/vortaxa.exe
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe"
fi
echo "No display: starting Vortaxa on a virtual display; a screenshot goes to build/vortaxa-screenshot.png"
eval "$(scripts/wine-session.sh start)"
wine "$exe" &
status=0
if timeout 120 xdotool search --sync --name Vortaxa >/dev/null; then
  sleep 5  # let the first picture finish growing
  import -window root build/vortaxa-screenshot.png && echo "screenshot: build/vortaxa-screenshot.png" || status=1
else
  echo "error: the Vortaxa window did not appear" >&2
  status=1
fi
wineserver -k || true
scripts/wine-session.sh stop "$VORTAXA_WINE_SESSION"
exit $status
