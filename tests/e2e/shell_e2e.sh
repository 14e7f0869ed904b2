#!/usr/bin/env bash
# vortaxa.exe as a user meets it: started under Wine on a virtual display with
# a window manager, driven with real X input, checked by screenshots against
# vortaxa-render, by the registry and by the files it saves.
#   tests/e2e/shell_e2e.sh path/to/vortaxa.exe path/to/vortaxa-render.exe
set -u
for tool in wine xdotool import convert compare Xvfb fvwm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ $# -eq 2 ] || { echo "usage: $0 vortaxa.exe vortaxa-render.exe"; exit 2; }
vortaxa=$(readlink -f "$1")
render=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
key='HKCU\Software\Kelmor\Vortaxa'

work=$(mktemp -d /tmp/vortaxa-e2e.XXXXXX)
eval "$("$scripts/wine-session.sh" start)"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" >/dev/null 2>&1
  "$scripts/wine-session.sh" stop "$VORTAXA_WINE_SESSION"
  if [ "${failed:-0}" = 0 ]; then rm -rf "$work"; else echo "kept for inspection: $work"; fi
}
trap cleanup EXIT

failed=0
fail() { echo "FAIL: $*"; failed=1; exit 1; }
pass() { echo "ok: $*"; }

# as_png IN OUT: a picture as PNG. Our picture files are read by our own
# decoder: some ImageMagick versions refuse a bitmap with a trailer behind its
# pixels. Fails, with the decoder's message, when nothing could be read.
as_png() {
  rm -f "$2" "$2.ppm"
  case "$1" in
    *.bmp) python3 "$here/../support/bmp_to_ppm.py" "$1" "$2.ppm" && convert "$2.ppm" "$2" ;;
    *) convert "$1" "$2" ;;
  esac && [ -s "$2" ]
}

# Differing pixels of two pictures; -1 when either cannot be read or the
# comparison gives no count, which every caller takes as a failure.
pixel_difference() {
  as_png "$1" "$work/a.png" && as_png "$2" "$work/b.png" || { echo -1; return; }
  local count
  count=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)
  count=${count%% *}
  [[ "$count" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo -1; return; }
  echo "${count%%.*}"
}

shot() { timeout 30 import -window "$wid" "$1" 2>/dev/null; }

# The picture part of a window shot: the client area above the menu bar.
picture_of() { convert "$1" -crop 240x268+0+0 +repage "$2"; }

# Waits until the picture stops changing: three equal shots in a row.
wait_until_stable() {
  local out=$1 previous="" equal=0
  for _ in $(seq 1 240); do
    xdotool mousemove 900 700 >/dev/null 2>&1  # no tooltip over the window
    shot "$work/poll.png" || continue
    picture_of "$work/poll.png" "$work/poll-picture.png"
    if [ -n "$previous" ] && [ "$(pixel_difference "$previous" "$work/poll-picture.png")" = 0 ]; then
      equal=$((equal + 1))
      if [ $equal -ge 3 ]; then cp "$work/poll.png" "$out"; return 0; fi
    else
      equal=0
    fi
    cp "$work/poll-picture.png" "$work/previous.png"
    previous="$work/previous.png"
    sleep 0.25
  done
  return 1
}

registry_value() {
  timeout 60 wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

render_with() {  # out.bmp [renderer options...]
  local out=$1
  shift
  (cd "$work" && timeout 120 wine "$render" --quiet --size 240x268 "$@" "$out")
}

render_reference() {  # out.bmp [parameter text]
  if [ -n "${2:-}" ]; then render_with "$1" --params "$2"; else render_with "$1"; fi
}

# Button centres on the menu bar, found by the colours of their images: the
# blue corner of "Select zoom area", the navy arrow of "Zoom previous";
# "Zoom out" sits half-way between them.
find_buttons() {
  convert "$1" -crop 240x26+0+268 +repage txt:- >"$work/bar.txt"
  local blue navy
  blue=$(awk -F'[,:]' '/#0000FF/ { if (min == "" || $1 < min) min = $1 } END { print min }' "$work/bar.txt")
  navy=$(awk -F'[,:]' '/#000080/ { if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 } END { print int((min + max) / 2) }' "$work/bar.txt")
  [ -n "$blue" ] && [ -n "$navy" ] || return 1
  select_x=$((blue - 11 + 8))
  previous_x=$navy
  zoom_out_x=$(((select_x + previous_x) / 2))
  bar_y=$((268 + 13))
}

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

# An open popup menu is an unnamed top-level X window of the program.
popup_open() {
  xwininfo -root -children 2>/dev/null |
    grep -Eq '\(has no name\): \("vortaxa.exe" "vortaxa.exe"\) +[0-9]{2,}x[0-9]{2,}\+'
}

# The Fractal drop-down button: the second run of dark text columns on the
# menu bar, left of the "Select zoom area" image.
find_fractal_button() {
  convert "$1" -crop 240x26+0+268 +repage -colorspace gray -threshold 50% txt:- >"$work/bar-bw.txt"
  fractal_x=$(awk -F'[,:]' -v limit=$((select_x - 10)) '
    /#000000/ && $1 < limit { dark[$1] = 1 }
    END {
      n = 0; last = -100
      for (x = 0; x < limit; x++) if (x in dark) { if (x - last > 6) { n++; first[n] = x } end[n] = x; last = x }
      if (n >= 2) print int((first[2] + end[2]) / 2)
    }' "$work/bar-bw.txt")
  [ -n "$fractal_x" ]
}

# Opens the menu of the drop-down button at x and sends keys to it; true once
# the popup was seen.
menu_keys() {
  local attempt menu_x=$1
  shift
  for attempt in 1 2 3; do
    # A tap on the picture first (outside selection mode it changes nothing):
    # the click that activates a window would otherwise end the menu at once.
    # A tap on the picture (outside selection mode it changes nothing), then
    # wait for the focus: an activation that arrives while the popup opens ends it.
    click 120 134
    for _ in $(seq 1 40); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && break; sleep 0.25; done
    sleep 0.3
    click "$menu_x" "$bar_y"
    for _ in $(seq 1 40); do popup_open && break; sleep 0.25; done
    if popup_open; then
      sleep 0.2
      # The last key may close the window on its press; its release then goes
      # to the display, as press_return explains, so that no key stays held.
      local last=${*: -1}
      [ $# -gt 1 ] && xdotool key --window "$wid" "${@:1:$#-1}" 2>/dev/null
      xdotool keydown --window "$wid" "$last" 2>/dev/null
      sleep 0.1
      xdotool keyup "$last" 2>/dev/null
      return 0
    fi
    xwininfo -root -children >"$work/windows-$attempt.txt" 2>&1
    timeout 30 import -window root "$work/screen-$attempt.png" 2>/dev/null
  done
  return 1
}
file_menu_keys() { menu_keys 15 "$@"; }
fractal_menu_keys() { menu_keys "$fractal_x" "$@"; }

# As a new user: no settings, pictures go to a folder of our own.
mkdir -p "$work/pictures"
pictures_win="Z:$(echo "$work/pictures" | tr '/' '\\')"
forget_settings() {
  timeout 60 wine reg delete "$key" /f >/dev/null 2>&1
  timeout 60 wine reg add "$key" /v ImagePath /t REG_SZ /d "$pictures_win" /f >/dev/null ||
    fail "could not prepare the registry"
}

# start_program WHEN: starts vortaxa.exe and waits for its window ($wid).
start_program() {
  (cd "$work" && exec wine "$vortaxa") >>"$work/vortaxa.log" 2>&1 &
  app_pid=$!
  wid=$(timeout 120 xdotool search --sync --onlyvisible --name '^Vortaxa$' | head -n 1)
  [ -n "$wid" ] || fail "the main window did not appear $1"
}

# ---- start as a new user
forget_settings
start_program "at the first start"
pass "main window $wid"

size=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
[ "${size%x*}" = 240 ] || fail "client width is ${size%x*}, not 240"

# ---- the first picture is the default Mandelbrot, pixel for pixel
wait_until_stable "$work/start.png" || fail "the first picture never settled"
picture_of "$work/start.png" "$work/start-picture.png"
render_reference "$work/default.bmp" || fail "vortaxa-render failed"
d=$(pixel_difference "$work/start-picture.png" "$work/default.bmp")
[ "$d" = 0 ] || fail "first picture differs from the rendered default in $d pixels"
pass "first picture equals the rendered default Mandelbrot"
find_buttons "$work/start.png" || fail "menu-bar buttons not found on the screenshot"

# ---- select zoom area, drag on the picture
click "$select_x" "$bar_y"
sleep 0.5
title=$(xdotool getwindowname "$wid")
[ "$title" = "Select area:" ] || fail "caption after 'Select zoom area' is '$title'"
xdotool mousemove --window "$wid" 60 60 mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid" $((60 + step * 20)) $((60 + step * 22))
  sleep 0.05
done
xdotool mouseup 1
wait_until_stable "$work/zoomed.png" || fail "the zoomed picture never settled"
title=$(xdotool getwindowname "$wid")
[ "$title" = "Vortaxa" ] || fail "caption after the drag is '$title'"
picture_of "$work/zoomed.png" "$work/zoomed-picture.png"
d=$(pixel_difference "$work/zoomed-picture.png" "$work/start-picture.png")
[ "$d" -gt 1000 ] || fail "the drag did not zoom (only $d pixels changed)"
pass "the drag zoomed"

# ---- zoom out: stopping stores the zoomed view, which must render the same
click "$zoom_out_x" "$bar_y"
wait_until_stable "$work/out.png" || fail "the zoomed-out picture never settled"
zoomed_text=$(registry_value Mandelbrot)
[ -n "$zoomed_text" ] || fail "no Mandelbrot parameters in the registry"
render_reference "$work/zoomed.bmp" "$zoomed_text" || fail "vortaxa-render failed on '$zoomed_text'"
# The text keeps six decimals of the view, so only nearly all pixels agree;
# the exact comparison follows after a restart, which loads the same text.
d=$(pixel_difference "$work/zoomed-picture.png" "$work/zoomed.bmp")
[ "$d" -ge 0 ] && [ "$d" -lt 1300 ] ||
  fail "zoomed picture differs from its rendering in $d pixels ($zoomed_text)"
pass "zoomed picture matches the rendering of the stored view ($d of 64320 pixels differ)"
picture_of "$work/out.png" "$work/out-picture.png"
d=$(pixel_difference "$work/out-picture.png" "$work/zoomed-picture.png")
[ "$d" -gt 1000 ] || fail "'Zoom out' changed only $d pixels"
pass "zoom out"

# ---- File > Save... through the real dialog, with the proposed name
file_menu_keys Down Down Return || fail "the File menu did not open"
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Save fractal:$' | head -n 1)
[ -n "$dialog" ] || fail "the save dialog did not open"
sleep 1
xdotool key --window "$dialog" Return
for _ in $(seq 1 120); do [ -s "$work/pictures/Mandelbrot001.bmp" ] && break; sleep 0.25; done
[ -s "$work/pictures/Mandelbrot001.bmp" ] || fail "Save did not write Mandelbrot001.bmp"
d=$(pixel_difference "$work/pictures/Mandelbrot001.bmp" "$work/out-picture.png")
[ "$d" = 0 ] || fail "the saved picture differs from the window in $d pixels"
stored=$(registry_value ImagePath)
[ "$stored" = "$pictures_win" ] || fail "ImagePath is '$stored', not '$pictures_win'"
pass "saved Mandelbrot001.bmp as shown"

# ---- File > Exit stores the type and the parameters of the view shown
exit_by_menu() {
  local attempt
  for attempt in 1 2 3; do
    file_menu_keys Down Down Down Down Down Down Down Return || fail "the File menu did not open"
    for _ in $(seq 1 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$app_pid" 2>/dev/null || { app_pid=""; return 0; }
    xdotool key --window "$wid" Escape 2>/dev/null
  done
  fail "Exit did not end the program"
}
exit_by_menu
[ "$(registry_value Fractal)" = 0x5 ] || fail "Fractal is '$(registry_value Fractal)', not 0x5"
final_text=$(registry_value Mandelbrot)
[ -n "$final_text" ] || fail "no Mandelbrot parameters stored on exit"
pass "Exit stored Fractal = 5 and the parameters ($final_text)"

# ---- the next start continues from the stored parameters, pixel for pixel
start_program "on the second start"
wait_until_stable "$work/again.png" || fail "the picture of the second start never settled"
picture_of "$work/again.png" "$work/again-picture.png"
render_reference "$work/final.bmp" "$final_text" || fail "vortaxa-render failed on '$final_text'"
d=$(pixel_difference "$work/again-picture.png" "$work/final.bmp")
[ "$d" = 0 ] || fail "second start differs from the rendering of '$final_text' in $d pixels"
pass "second start equals the rendering of the stored parameters"

# ---- closing by the desktop's own key (Alt+F4) also stores the type
timeout 60 wine reg delete "$key" /v Fractal /f >/dev/null 2>&1
# A key sent while the window manager still holds the focus is lost: tap the
# picture (it changes nothing outside selection mode) and wait for the focus.
for attempt in 1 2 3; do
  click 120 134
  for _ in $(seq 1 40); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && break; sleep 0.25; done
  # The releases go to the display, as press_return explains: sent to the
  # closed window they are lost, and the keys stay held for the next start.
  xdotool keydown --window "$wid" alt+F4 2>/dev/null
  sleep 0.2
  xdotool keyup alt+F4 2>/dev/null
  for _ in $(seq 1 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
  kill -0 "$app_pid" 2>/dev/null || break
  echo "Alt+F4 attempt $attempt did not end the program"
done
kill -0 "$app_pid" 2>/dev/null && fail "Alt+F4 did not end the program"
app_pid=""
[ "$(registry_value Fractal)" = 0x5 ] || fail "closing stored Fractal '$(registry_value Fractal)'"
pass "Alt+F4 closed the program and stored Fractal = 5"

# ---- The dialogs through the real menus
# A dialog of the program by its caption; waits until it is shown.
wait_for_dialog() {
  timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
# Opens the dialog of the n-th item of the Fractal menu, gives it a moment to
# take the keyboard focus and prints its window.
open_fractal_dialog() {  # n caption
  local attempt dialog keys
  keys=$(for _ in $(seq 1 "$1"); do printf 'Down '; done)
  for attempt in 1 2 3; do
    # shellcheck disable=SC2086
    fractal_menu_keys $keys Return || continue
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1)
    if [ -n "$dialog" ]; then
      for _ in $(seq 1 40); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ] && break; sleep 0.25; done
      echo "$dialog"
      return 0
    fi
  done
  return 1
}

# Return in a dialog. Ok closes it on the key press, so the release cannot go
# to the dialog; it goes to the display as a user's does. A release that is
# never delivered leaves Return held down on the display, and Wine then
# replays it into the window's next popup menu, which closes at once.
press_return() {  # dialog
  xdotool keydown --window "$1" Return 2>/dev/null
  sleep 0.2
  xdotool keyup Return 2>/dev/null
}

wait_until_closed() {  # caption
  for _ in $(seq 1 120); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.25
  done
  return 1
}

# Replaces the text of the focused edit box.
type_into_focus() {
  xdotool key --window "$1" End shift+Home
  xdotool type --window "$1" -- "$2"
}

# ---- Fractal > Type... and Fractal > Parameters...
start_program "for the dialogs"
wait_until_stable "$work/dialogs-start.png" || fail "the picture before the dialogs never settled"
find_fractal_button "$work/dialogs-start.png" || fail "the Fractal button was not found on the menu bar"

# The type list is sorted; its first letter picks Julia, and Return is Ok.
dialog=$(open_fractal_dialog 1 'Fractal Type') || fail "Fractal > Type... opened no 'Fractal Type' dialog"
xdotool key --window "$dialog" j
press_return "$dialog"
wait_until_closed 'Fractal Type' || fail "the type dialog did not close on Return"
wait_until_stable "$work/julia.png" || fail "the Julia picture never settled"
picture_of "$work/julia.png" "$work/julia-picture.png"
render_with "$work/julia.bmp" --type Julia || fail "vortaxa-render failed on --type Julia"
d=$(pixel_difference "$work/julia-picture.png" "$work/julia.bmp")
[ "$d" = 0 ] || fail "the picture after choosing Julia differs from the rendered Julia in $d pixels"
pass "Type... chose Julia; the picture equals the rendered default Julia"

# The iterations field has the focus with its text selected; 50 and Return.
dialog=$(open_fractal_dialog 2 'Complex Parameters') ||
  fail "Fractal > Parameters... opened no 'Complex Parameters' dialog"
xdotool key --window "$dialog" End BackSpace BackSpace BackSpace BackSpace BackSpace 5 0
press_return "$dialog"
wait_until_closed 'Complex Parameters' || fail "the parameters dialog did not close on Return"
wait_until_stable "$work/julia50.png" || fail "the picture with 50 iterations never settled"
julia_text=$(registry_value Julia)
[ "$(echo "$julia_text" | cut -d, -f5)" = 50 ] || fail "stored Julia parameters '$julia_text' lack 50 iterations"
picture_of "$work/julia50.png" "$work/julia50-picture.png"
render_with "$work/julia50.bmp" --type Julia --params "$julia_text" ||
  fail "vortaxa-render failed on '$julia_text'"
# The stored view keeps six decimals of the widened corners: nearly all pixels agree.
d=$(pixel_difference "$work/julia50-picture.png" "$work/julia50.bmp")
[ "$d" -ge 0 ] && [ "$d" -lt 200 ] ||
  fail "the picture with 50 iterations differs from the rendering of '$julia_text' in $d pixels"
d_before=$(pixel_difference "$work/julia50-picture.png" "$work/julia-picture.png")
[ "$d_before" -gt 1000 ] || fail "50 iterations changed only $d_before pixels"
pass "Parameters... set 50 iterations; the picture matches the rendering of '$julia_text' ($d pixels differ)"

exit_by_menu
[ "$(registry_value Fractal)" = 0x6 ] || fail "Fractal is '$(registry_value Fractal)' after Exit, not 0x6"
final_julia=$(registry_value Julia)
[ "$(echo "$final_julia" | cut -d, -f5)" = 50 ] || fail "Julia parameters after Exit are '$final_julia'"
pass "Exit stored Fractal = 6 and Julia with 50 iterations ($final_julia)"

# ---- View, Options, Statistics and About, from a new user's start
view_options_statistics_about() {
  local dialog stored rest d width
  forget_settings
  start_program "for the second dialogs"
  wait_until_stable "$work/dialogs-start.png" || fail "the default picture never settled"
  find_fractal_button "$work/dialogs-start.png" || fail "the Fractal button was not found on the menu bar"

  # Fractal > View...: x and y from -2 to 2, Ok with the Return key.
  fractal_menu_keys Down Down Down Return || fail "the Fractal menu did not open"
  dialog=$(wait_for_dialog View)
  [ -n "$dialog" ] || fail "the view dialog did not open"
  sleep 0.5
  for corner in -2 2 -2 2; do
    type_into_focus "$dialog" "$corner"
    xdotool key --window "$dialog" Tab
  done
  press_return "$dialog"
  wait_until_closed View || fail "the view dialog did not close"
  wait_until_stable "$work/view.png" || fail "the picture of the typed view never settled"
  # Stopping for the new view stored the parameters of the old one: its
  # fields after the four corners are the type's parameters.
  stored=$(registry_value Mandelbrot)
  rest=$(echo "$stored" | cut -d, -f5-)
  [ -n "$rest" ] || fail "no Mandelbrot parameters stored by the view change ('$stored')"
  render_reference "$work/view.bmp" "-2,-2,2,2,$rest" || fail "vortaxa-render failed on the view"
  picture_of "$work/view.png" "$work/view-picture.png"
  d=$(pixel_difference "$work/view-picture.png" "$work/view.bmp")
  [ "$d" = 0 ] || fail "the typed view differs from its rendering in $d pixels"
  pass "View: x and y from -2 to 2 equal the rendering of that view"

  # File > Options...: alarm on, animated zoom off, half a second.
  file_menu_keys Down Down Down Down Down Return || fail "the File menu did not open"
  dialog=$(wait_for_dialog Options)
  [ -n "$dialog" ] || fail "the options dialog did not open"
  sleep 0.5
  xdotool key --window "$dialog" space Tab space Tab
  type_into_focus "$dialog" 0.5
  press_return "$dialog"
  wait_until_closed Options || fail "the options dialog did not close"
  pass "Options changed"

  # Fractal > Statistics and File > About open and close with Return.
  fractal_menu_keys Down Down Down Down Return || fail "the Fractal menu did not open"
  dialog=$(wait_for_dialog Statistics)
  [ -n "$dialog" ] || fail "the statistics dialog did not open"
  sleep 1.5  # at least one refresh of its own
  press_return "$dialog"
  wait_until_closed Statistics || fail "the statistics dialog did not close"
  file_menu_keys Down Down Down Down Down Down Return || fail "the File menu did not open"
  dialog=$(wait_for_dialog About)
  [ -n "$dialog" ] || fail "the about dialog did not open"
  # The program's own OK, at the right of the dialog's top bar, by a click;
  # then, with the pointer away from every window, the keyboard belongs to
  # the main window again, not to the window manager.
  sleep 0.5
  width=$(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
  xdotool mousemove --window "$dialog" $((width - 20)) 10 click 1
  wait_until_closed About || fail "a click on the top bar's OK did not close the about dialog"
  xdotool mousemove 900 700
  for _ in $(seq 1 20); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && break; sleep 0.25; done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] ||
    fail "after the about dialog the focus is on window $(xdotool getwindowfocus 2>/dev/null), not the program's"
  pass "Statistics and About opened and closed; the focus is back on the main window"

  exit_by_menu
  [ "$(registry_value SlideshowDelay)" = 0x1f4 ] ||
    fail "SlideshowDelay is '$(registry_value SlideshowDelay)', not 0x1f4"
  [ "$(registry_value AnimZoom)" = 0x0 ] || fail "AnimZoom is '$(registry_value AnimZoom)', not 0x0"
  [ "$(registry_value Alarm)" = 0x1 ] || fail "Alarm is '$(registry_value Alarm)', not 0x1"
  stored=$(registry_value Mandelbrot)
  case "$stored" in
    -2.000000,-2.233333,2.000000,2.233333,*) ;;
    *) fail "the view stored on exit is '$stored'" ;;
  esac
  pass "Exit stored the options (500 ms, no animation, alarm) and the view"
}
view_options_statistics_about

echo "all end-to-end checks passed"
