#!/usr/bin/env bash
# Format drift and tidy findings: fails when clang-format would change a
# tracked C++ file or clang-tidy (.clang-tidy) reports anything in the native
# build's sources or in the Windows build's own (the shell, the launcher,
# *_win.cpp and their tests, read for the mingw target with its headers).
# The lane files' objects define their entry points only
# (scripts/check-lane-symbols.sh).
#   scripts/lint.sh [format|tidy|symbols]   (all when no argument; VORTAXA_JOBS, default 2)
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${VORTAXA_JOBS:-2}
what=${1:-all}
status=0

# need PROGRAM...: fails at once, naming it, when a program is missing, so
# that a missing tool never passes as a check with no findings.
need() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "error: $program is not installed (scripts/install-deps.sh)"; exit 1; }
  done
}

if [ "$what" = all ] || [ "$what" = format ]; then
  echo "--- clang-format"
  need clang-format git
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
fi

if [ "$what" = all ] || [ "$what" = tidy ]; then
  echo "--- clang-tidy"
  need clang-tidy python3 x86_64-w64-mingw32-g++-posix
  if [ ! -f build/native/compile_commands.json ]; then
    cmake --preset native >/dev/null || exit 1
  fi
  if [ ! -f build/windows/compile_commands.json ]; then
    cmake --preset windows >/dev/null || exit 1
  fi
  # Our own sources only: not GoogleTest's, not generated files. The Windows
  # build adds only what the native one does not compile.
  folders='bench|complex|engine|files|orbit|render|resources|settings|setup|shell|tests|types|zoom'
  native_regex="^$root/($folders)/"
  windows_regex="^$root/(shell/|setup/|tests/windows/|.*_win\.cpp$)"
  # clang reads the mingw target with the cross compiler's C++ and system
  # headers, but its own built-in ones instead of gcc's.
  windows_args=(--extra-arg=--target=x86_64-w64-mingw32)
  while read -r dir; do
    windows_args+=("--extra-arg=-isystem$dir")
  done < <(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
    sed -n '/#include <...> search starts here/,/End of search/p' | grep '^ /' |
    grep -v -E 'gcc/[^/]+/[^/]+/include(-fixed)?$' | xargs -n 1 readlink -f)
  sources() {  # sources BUILD REGEX: the compiled C++ files of a build that match
    python3 -c 'import json, sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
      "$1/compile_commands.json" | grep -E "$2" | grep -E '\.cpp$'
  }
  sources build/native "$native_regex" >build/lint-native-sources.txt
  sources build/windows "$windows_regex" >build/lint-windows-sources.txt
  for list in build/lint-native-sources.txt build/lint-windows-sources.txt; do
    [ -s "$list" ] || { echo "error: no sources to check in $list (is compile_commands.json complete?)"; exit 1; }
  done
  {
    xargs -P "$jobs" -n 1 clang-tidy -p build/native --quiet <build/lint-native-sources.txt || status=1
    xargs -P "$jobs" -n 1 clang-tidy -p build/windows --quiet "${windows_args[@]}" \
      <build/lint-windows-sources.txt || status=1
  } >build/lint-tidy.log 2>&1
  # clang-tidy's own progress lines say nothing; the findings are what matters.
  grep -E "(warning|error):" build/lint-tidy.log | sort -u
  if [ $status -eq 0 ]; then
    echo "no tidy findings in $(cat build/lint-*-sources.txt | wc -l) files"
  elif ! grep -qE "(warning|error):" build/lint-tidy.log; then
    tail -n 20 build/lint-tidy.log  # a failure without findings: show why
  fi
fi
if [ "$what" = all ] || [ "$what" = symbols ]; then
  echo "--- lane symbols"
  scripts/check-lane-symbols.sh || status=1
fi
exit $status
