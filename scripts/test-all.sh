#!/usr/bin/env bash
# Every test: native unit tests, the core tests under ThreadSanitizer and under
# AddressSanitizer + UBSan, and the Windows tests under Wine + Xvfb in a fresh
# WINEPREFIX. Prints each runner's summary; exits non-zero on any failure.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${VORTAXA_JOBS:-2}
status=0
summary=()

scripts/install-deps.sh || exit 1

step() {  # step NAME COMMAND...
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then
    summary+=("PASS  $name")
  else
    summary+=("FAIL  $name")
    status=1
  fi
}

configure() {  # configure PRESET
  cmake --preset "$1" -DVORTAXA_WERROR=ON >"build-$1.log" 2>&1 || { cat "build-$1.log"; return 1; }
  rm -f "build-$1.log"
}

native() {
  configure native && cmake --build build/native -j "$jobs" &&
    ctest --preset native -j "$jobs"
}

sanitized() {  # sanitized PRESET
  configure "$1" && cmake --build "build/$1" -j "$jobs" --target core_tests &&
    ctest --preset "$1" -j "$jobs"
}

windows() {
  configure windows && cmake --build build/windows -j "$jobs" || return 1
  local session
  session=$(scripts/wine-session.sh start) || return 1
  eval "$session"
  # One Wine session for the run; the tests run one at a time because they share its registry.
  ctest --preset windows
  local result=$?
  scripts/wine-session.sh stop "$VORTAXA_WINE_SESSION"
  unset VORTAXA_WINE_SESSION
  return $result
}

mkdir -p build
step "includes follow the layers" scripts/check-includes.py
step "native tests" native
step "format and tidy" scripts/lint.sh
step "core tests under ThreadSanitizer" sanitized native-tsan
step "core tests under AddressSanitizer + UBSan" sanitized native-asan
step "Windows tests under Wine" windows
step "packages (cmake --install, .deb, Windows zip)" env VORTAXA_JOBS="$jobs" scripts/package.sh

echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $status
