#!/usr/bin/env bash
# Runs one Windows program under Wine with a time-out, in the session that
# wine-session.sh started, or in a private one when none is running.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]   (VORTAXA_WINE_TIMEOUT seconds, default 600)
set -u
here=$(cd "$(dirname "$0")" && pwd)
own_session=""
if [ -z "${VORTAXA_WINE_SESSION:-}" ]; then
  eval "$("$here/wine-session.sh" start)"
  own_session=$VORTAXA_WINE_SESSION
fi
timeout --kill-after=10 "${VORTAXA_WINE_TIMEOUT:-600}" wine "$@"
status=$?
# Wine ends a program's processes but may keep its server; never let it hang a run.
timeout 60 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1
[ -n "$own_session" ] && "$here/wine-session.sh" stop "$own_session"
exit $status
