#!/usr/bin/env bash
# Format drift and tidy findings: fails when clang-format would change a
# tracked C++ file or clang-tidy (.clang-tidy) reports anything in the native
# build's sources.
#   scripts/lint.sh [format|tidy]   (both when no argument; VORTAXA_JOBS, default 2)
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${VORTAXA_JOBS:-2}
what=${1:-all}
status=0

if [ "$what" = all ] || [ "$what" = format ]; then
  echo "--- clang-format"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
fi

if [ "$what" = all ] || [ "$what" = tidy ]; then
  echo "--- clang-tidy"
  if [ ! -f build/native/compile_commands.json ]; then
    cmake --preset native >/dev/null || exit 1
  fi
  # Our own sources only: not GoogleTest's, not generated files.
  folders='bench|complex|engine|files|orbit|render|resources|settings|setup|shell|tests|types|zoom'
  files_regex="^$root/($folders)/"
  if command -v run-clang-tidy >/dev/null; then
    run-clang-tidy -p build/native -j "$jobs" -quiet "$files_regex" >build/lint-tidy.log 2>&1 ||
      status=1
  else
    python3 -c 'import json, sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
        build/native/compile_commands.json | grep -E "$files_regex" |
      xargs -P "$jobs" -n 1 clang-tidy -p build/native --quiet >build/lint-tidy.log 2>&1 || status=1
  fi
  # clang-tidy's own progress lines say nothing; the findings are what matters.
  grep -E "(warning|error):" build/lint-tidy.log | sort -u
  [ $status -eq 0 ] && echo "no tidy findings"
fi
exit $status
