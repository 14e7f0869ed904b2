#!/usr/bin/env bash
# Installs the Debian packages the build, the run and the tests need, once:
# only the missing ones, with a single apt-get run. Needs root when anything
# is missing. Then checks that every program the run and test commands call
# is there, and names the package of any that is not.
#   scripts/install-deps.sh           install what is missing, then check
#   scripts/install-deps.sh --check   only check
set -eu

# Packages the build needs but whose programs no script calls by name.
libraries=(googletest libgtest-dev libbenchmark-dev mingw-w64-x86-64-dev zlib1g-dev libmpfr-dev fonts-dejavu-core wine64)

# program:package for every program the scripts call (the Windows build's GMP
# and MPFR: apt-get and dpkg-source fetch their sources, GMP's configure runs m4).
programs=(
  cmake:cmake ctest:cmake cpack:cmake ninja:ninja-build g++:g++ gcc:gcc make:make git:git
  python3:python3 clang:clang clang++:clang clang-format:clang-format clang-tidy:clang-tidy
  valgrind:valgrind file:file unzip:unzip dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian
  munged:munge slurmctld:slurmctld slurmd:slurmd sbatch:slurm-client
  objdump:binutils zgrep:gzip gzip:gzip time:time
  apt-get:apt dpkg-source:dpkg-dev xz:xz-utils m4:m4
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-posix:gcc-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
  wine:wine wineboot:wine wineserver:wine
  Xvfb:xvfb fvwm:fvwm xdotool:xdotool xwininfo:x11-utils script:bsdutils
  convert:imagemagick compare:imagemagick identify:imagemagick import:imagemagick
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

install_missing() {
  local missing=() package
  for package in "${libraries[@]}" "${programs[@]#*:}"; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: packages are missing and installing them needs root (run as root or with sudo)" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

check_programs() {
  local entry absent=0
  for entry in "${programs[@]}"; do
    # Daemons live in sbin, which a user's PATH may not hold.
    PATH="$PATH:/usr/sbin:/sbin" command -v "${entry%%:*}" >/dev/null && continue
    echo "error: ${entry%%:*} is not installed (Debian package ${entry#*:})" >&2
    absent=1
  done
  return $absent
}

if [ "${1:-}" != --check ]; then
  install_missing
fi
check_programs
