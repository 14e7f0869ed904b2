#!/usr/bin/env bash
# Builds both packages from the configured build folders and tries them: the
# Debian package of the renderer (lintian, then extracted with dpkg-deb and its
# renderer run) and the Windows zip (its contents listed against what it must
# hold, its programs without debug sections).
#   scripts/package.sh    (after the native and windows presets were built)
set -u
cd "$(dirname "$0")/.."
jobs=${VORTAXA_JOBS:-2}
# shellcheck source=check_helpers.sh
source scripts/check_helpers.sh
# has_debug_sections FILE: whether an ELF or PE file still holds DWARF sections.
has_debug_sections() { objdump -h "$1" | grep -q '\.debug_'; }
version=$(sed -n 's/^project(Vortaxa VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

for preset in native windows; do
  cmake --build "build/$preset" -j "$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "$preset build"; }
  rm -rf "build/$preset/packages"
  (cd "build/$preset" && cpack >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack in build/$preset"; }
done

# cmake --install into a folder: the renderer, its manual page and the palettes.
cmake --install build/native --prefix "$work/prefix" >/dev/null || fail "cmake --install"
for file in bin/vortaxa-render share/man/man1/vortaxa-render.1.gz share/vortaxa/palettes/ember.pal \
  share/doc/vortaxa-render/README.md; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install left out $file"
done
# Installed, the renderer finds its palettes by name.
"$work/prefix/bin/vortaxa-render" --palettes | grep -q "^ember  $work/prefix/share/vortaxa/palettes/ember.pal" ||
  fail "the installed renderer does not list its palettes"

deb=build/native/packages/vortaxa-render_${version}_amd64.deb
if [ -f "$deb" ]; then
  # Errors and warnings fail; the notes lintian gives a run as root do not.
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian on $deb"; }
  dpkg-deb -x "$deb" "$work/deb"
  renderer="$work/deb/usr/bin/vortaxa-render"
  [ "$("$renderer" --version)" = "vortaxa-render $version" ] || fail "packaged --version"
  "$renderer" --size 32x24 --palette "$work/deb/usr/share/vortaxa/palettes/ocean.pal" --quiet "$work/tiny.png" ||
    fail "packaged renderer could not render"
  [ -s "$work/tiny.png" ] || fail "packaged renderer wrote nothing"
  zgrep -qF 'zoom\-to' "$work/deb/usr/share/man/man1/vortaxa-render.1.gz" || fail "manual page missing from the package"
  grep -q '^License: MIT' "$work/deb/usr/share/doc/vortaxa-render/copyright" || fail "copyright file without the licence"
  has_debug_sections "$renderer" && fail "packaged renderer is not stripped"
  dbgsym=build/native/packages/vortaxa-render-dbgsym_${version}_amd64.ddeb
  dpkg-deb -c "$dbgsym" 2>/dev/null | grep -q '/usr/lib/debug/.build-id/.*\.debug$' || fail "no debug symbols in $dbgsym"
  dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "package does not depend on zlib"
else
  fail "no $deb"
fi

zip=build/windows/packages/vortaxa-${version}-windows-x86_64.zip
if [ -f "$zip" ]; then
  unzip -Z1 "$zip" | sed "s|^vortaxa-${version}-windows-x86_64/||" | sort >"$work/zip.txt"
  # The deep engine's LGPL DLLs ship with their licences and sources.
  for entry in vortaxa.exe vortaxa-setup.exe vortaxa-render.exe README.txt LICENSE.txt palettes/ember.pal \
    libgmp-10.dll libmpfr-6.dll libwinpthread-1.dll third-party/gmp/COPYING.LESSERv3 \
    third-party/mpfr/COPYING.LESSER third-party/mingw-w64/copyright; do
    grep -qx "$entry" "$work/zip.txt" || fail "$zip lacks $entry"
  done
  for source in 'gmp_.*\.dsc' 'gmp_.*\.orig\.tar\..*' 'mpfr4_.*\.dsc' 'mpfr4_.*\.orig\.tar\..*'; do
    grep -qx "third-party/sources/$source" "$work/zip.txt" || fail "$zip lacks the source $source"
  done
  unzip -q "$zip" -d "$work/zip"
  for program in "$work/zip/vortaxa-${version}-windows-x86_64/"*.exe; do
    has_debug_sections "$program" && fail "$(basename "$program") in the zip is not stripped"
  done
  # The zipped renderer finds the DLLs beside it and renders a deep view.
  scripts/wine-run.sh "$work/zip/vortaxa-${version}-windows-x86_64/vortaxa-render.exe" --quiet \
    --size 8x6 --center 0,1 --width 1e-300 "$work/zip-deep.bmp" >/dev/null 2>&1 &&
    [ -s "$work/zip-deep.bmp" ] || fail "the zipped renderer does not render a deep view"
else
  fail "no $zip"
fi

finish "package check(s)" "packages: $deb, $zip"
