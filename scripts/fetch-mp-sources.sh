#!/usr/bin/env bash
# Fetches one Debian source package (checked against the signed Release by
# apt) and unpacks it with its Debian patches applied. Apt works on a private
# state folder inside DIR: the system's sources, lists and cache are only read.
#   scripts/fetch-mp-sources.sh DIR PACKAGE
# leaves DIR/PACKAGE (the unpacked tree) and the package's files in DIR.
set -eu
dir=$1 package=$2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
tree="$dir/$package"
[ -f "$tree/.unpacked" ] && exit 0

state="$dir/apt"
mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial"
# The system's archives as source indexes only (the binary ones are not needed).
for list in /etc/apt/sources.list.d/*.sources; do
  [ -f "$list" ] || continue
  sed -n '/^Types:/,/^$/p' "$list" | sed 's/^Types:.*/Types: deb-src/' \
    >"$state/sources.list.d/$(basename "$list")"
done
sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$state/sources.list" 2>/dev/null || true
apt_private=(-o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
dsc=$(ls "$dir/${package}_"*.dsc 2>/dev/null | head -n1 || true)
if [ -z "$dsc" ]; then
  apt-get "${apt_private[@]}" -qq update
  (cd "$dir" && apt-get "${apt_private[@]}" -qq source --download-only "$package")
  dsc=$(ls "$dir/${package}_"*.dsc | head -n1)
fi
rm -rf "$tree"
# apt checked the files against the signed index; dpkg-source's own signature
# check wants a keyring the build does not need, so its log shows only on failure.
dpkg-source -x "$dsc" "$tree" >"$dir/$package.log" 2>&1 || { cat "$dir/$package.log" >&2; exit 1; }
if [ "$package" = gmp ]; then
  # Debian's patch takes doc/ (not in its source) out of configure.ac and
  # Makefile.am and regenerates the rest with autoreconf; the same edit on the
  # generated files spares the build the autotools.
  sed -i 's| doc/Makefile | |' "$tree/configure"
  sed -i 's|^\(SUBDIRS = .*\) doc$|\1|' "$tree/Makefile.in"
  ! grep -q 'ac_config_files=.* doc/Makefile' "$tree/configure" ||
    { echo "gmp: doc/ still in configure" >&2; exit 1; }
fi
touch "$tree/.unpacked"
