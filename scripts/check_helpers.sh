# Sourced by the check scripts: a temporary folder $work removed on exit, a
# failure count, and the closing summary.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fail MESSAGE...: reports one failed check and counts it.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# finish WHAT PASSED-MESSAGE: exits 1 with the count of failed WHAT, or prints
# the message.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures $1 failed" >&2
    exit 1
  fi
  echo "$2"
}

# differ A B: both files are there, not empty, and not the same. A check that
# two outputs differ must not pass because one of them is missing.
differ() {
  [ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"
}

# run EXPECTED_STATUS ARGS...: runs the renderer ($render: a path, or an array
# holding a command), its output in $work/out and $work/err; a failure when
# the status is not the expected one.
run() {
  local expected=$1
  shift
  "${render[@]}" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "vortaxa-render $* gave $status, expected $expected: $(cat "$work/err")"
}
