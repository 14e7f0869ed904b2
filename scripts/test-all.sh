#!/usr/bin/env bash
# Every test: native unit tests, the core tests under ThreadSanitizer, under
# AddressSanitizer (with leak checks) + UBSan and under valgrind, and the
# Windows tests under Wine + Xvfb in a fresh WINEPREFIX. Prints each runner's
# summary; exits non-zero on any failure.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${VORTAXA_JOBS:-2}
status=0
summary=()

step() {  # step NAME COMMAND...
  local name=$1 started=$SECONDS
  shift
  echo "=== $name"
  if "$@"; then
    summary+=("PASS  $name ($((SECONDS - started)) s)")
  else
    summary+=("FAIL  $name ($((SECONDS - started)) s)")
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

# The native core tests under valgrind (memory errors and leaks), on the
# native build. Valgrind runs one thread at a time, so the two thread-heavy
# tests, which ThreadSanitizer covers, would take minutes: they are left out
# (the rest takes about half a minute on an idle machine).
memcheck() {
  command -v valgrind >/dev/null || { echo "valgrind is not installed"; return 1; }
  # --fair-sched: without it a thread that waits for another by polling can
  # keep valgrind's one running thread for seconds at a time.
  valgrind --quiet --fair-sched=yes --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect \
    --suppressions=tests/valgrind.supp build/native/tests/native/core_tests --gtest_brief=1 \
    --gtest_filter='-thread_stress.*:fractal_types.dropping_a_running_fractal_of_any_type_ends_its_thread_first'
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
# Every later step needs these tools: without them, stop with the names of the missing packages.
step "tools installed" scripts/install-deps.sh
if [ $status -ne 0 ]; then
  printf '%s\n' "${summary[@]}"
  exit 1
fi
step "includes follow the layers" scripts/check-includes.py
step "native tests" native
step "format and tidy" scripts/lint.sh
step "core tests under ThreadSanitizer" sanitized native-tsan
step "core tests under AddressSanitizer + UBSan" sanitized native-asan
step "core tests under valgrind" memcheck
step "Windows tests under Wine" windows
step "packages (cmake --install, .deb, Windows zip)" env VORTAXA_JOBS="$jobs" scripts/package.sh

echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $status
