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
echo "No display: starting Vortaxa on a virtual display for 20 seconds; screenshot in build/vortaxa-screenshot.png"
eval "$(scripts/wine-session.sh start)"
wine "$exe" &
sleep 20
import -window root build/vortaxa-screenshot.png || true
wineserver -k || true
scripts/wine-session.sh stop "$VORTAXA_WINE_SESSION"
