#!/bin/sh
# Keys typed on the virtual X display's keyboard reach the plug-in through the game window's
# procedure, read with the layout the display has: F1 opens the editor and Ctrl+S saves the map,
# and until they are typed the editor stays shut and nothing is saved; then a name typed into Map
# File > Name..., capitals, shifted symbols and a space in it, names the map that Ctrl+S saves
# as the name's rule makes it of what was typed. The layout's keys for the name are its own.
# usage: typed_keys.sh WINE_RUN WINE QOR_SIM X_KEYS GAME us|de|fr SECONDS
# SECONDS bounds the whole run, so that the display gets its layout back before the time-out of
# the test could end the script.
set -u
wine_run=$1 wine=$2 sim=$3 keys=$4 game=$5 layout=$6 seconds=$7
deadline=$(($(date +%s) + seconds))
display_file=${QOR_WINE_PREFIX:?QOR_WINE_PREFIX is not set}/qor-display/display
if [ ! -f "$display_file" ]; then
  echo "skipped: no virtual X display could start, so Wine runs on its null driver, which has no keyboard"
  exit 77
fi
DISPLAY=$(cat "$display_file")
export DISPLAY
title="QOR simulated game"

# "Yard_(2) B!" typed as each layout has it, the keys by where they sit (the names X gives the
# places of a 105-key keyboard: AD06 is where US keyboards have Y); Shift_L is held around a key
# written with a + before it. The name's rule keeps letters, digits, _ and blanks: "Yard_2 B".
case $layout in
  us) name_keys="+AD06 AC01 AD04 AC03 +AE11 +AE09 AE02 +AE10 SPCE +AB05 +AE01" ;;
  # QWERTZ: Y and Z change places, _ ( ) are Shift on - 8 9.
  de) name_keys="+AB01 AC01 AD04 AC03 +AB10 +AE08 AE02 +AE09 SPCE +AB05 +AE01" ;;
  # AZERTY: A is where US has Q, the digit row types symbols unshifted and digits with Shift.
  fr) name_keys="+AD06 AD01 AD04 AC03 AE08 AE05 +AE02 AE11 SPCE +AB05 AB10" ;;
  *) echo "FAIL: no layout \"$layout\" here (us, de or fr)"; exit 1 ;;
esac
typed_name="Yard_(2) B!"
saved_name="Yard_2 B"

rm -rf "$game" "$game.txt"
mkdir -p "$(dirname "$game")"
out=$game.stdout err=$game.stderr
sim_pid=
ctrl_held=
finish() {
  # A key left down would stay down for the display's later tests, and so would the layout.
  [ -z "$ctrl_held" ] || "$keys" "" 0 -Control_L
  setxkbmap -display "$DISPLAY" -layout us 2>/dev/null
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
}
fail() {
  echo "FAIL ($layout): $1"
  if [ -n "$sim_pid" ]; then
    echo "--- qor-sim's output:"; cat "$out"
    echo "--- its errors:"; tail -n 40 "$err"
    echo "--- the maps:"; ls -l "$game/QORMapEditor/Maps"
  fi
  finish
  exit 1
}
trap 'fail "interrupted"' INT TERM

# Wine reads the display's keyboard map as each program starts, so the layout is set before.
command -v setxkbmap >/dev/null 2>&1 || fail "no setxkbmap to set the display's layout: tools/setup win64"
setxkbmap -display "$DISPLAY" -layout "$layout" || fail "setxkbmap -layout $layout"
symbols=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null | grep -m1 xkb_symbols)
case $symbols in
  *"+$layout+"*) ;;
  *) fail "the display kept its keyboard map: $symbols, not the $layout layout" ;;
esac

# Paced frames for longer than the test's time-out; the run is ended once the map is saved. Each
# frame says the keys of the window it saw, so each key below can be made to land in a frame of
# its own: the menu takes a key pressed twice in one frame as one press.
printf 'option key-repeat off\noption print-window-keys on\nframes 30000\n' > "$game.txt"
"$wine_run" "$wine" "$sim" --script "$game.txt" --game "$game" </dev/null >"$out" 2>"$err" &
sim_pid=$!
left() { echo $((deadline - $(date +%s))); }
step=60  # seconds a step may take: far beyond what one needs on a loaded machine
# Waits for qor-sim's output to have a line matching the pattern, or `count` of them.
await() {
  give_up=$(($(date +%s) + step))
  until [ "$(grep -c -- "$1" "$out")" -ge "${2:-1}" ]; do
    kill -0 "$sim_pid" 2>/dev/null || fail "qor-sim ended before \"$1\""
    [ "$(left)" -gt 0 ] || fail "no \"$1\" (${2:-1} of them) within the run's $seconds s"
    [ "$(date +%s)" -lt "$give_up" ] || fail "no \"$1\" (${2:-1} of them) within $step s"
    sleep 0.1
  done
}
type_keys() {
  [ "$(left)" -gt 0 ] || fail "no time left for x_keys $* within the run's $seconds s"
  "$keys" "$title" "$(left)" "$@" || fail "x_keys $*"
}
# A frame's line saying the window's key NAME (the scenario's name for it) went up; the lines end
# in CR LF, as Wine's C runtime writes text.
said_up() { printf '%s' "[:,] up $1\\([^A-Z0-9]\\|\$\\)"; }
ups() {  # how many said so
  grep -c -- "$(said_up "$1")" "$out"
}
# Types the X key (a press, or only its release), and waits for a frame to say it went up: a key
# typed after lands in a later frame.
tap() {
  before=$(ups "$2")
  type_keys "$1"
  await "$(said_up "$2")" $((before + 1))
}
maps=$game/QORMapEditor/Maps

await "ready (game"
# With the window focused and no key typed, nothing opens and nothing is saved.
type_keys
grep -q "on: WASD fly" "$out" && fail "the editor opened before F1 was typed"
[ -e "$maps/untitled.xml" ] && fail "a map was saved before Ctrl+S was typed"

tap F1 F1
await "notify: QOR Map Editor: on: WASD fly"
# Ctrl stays down until the save is seen: the editor reads it as held in the frame after the S.
ctrl_held=yes
type_keys +Control_L s
await "notify: QOR Map Editor: saved untitled.xml"
tap -Control_L CTRL
ctrl_held=
[ -f "$maps/untitled.xml" ] || fail "the log says saved, but $maps/untitled.xml isn't there"

# Down eight rows to Map File, in, and Name... opens the entry box.
for _ in 1 2 3 4 5 6 7 8; do tap Down DOWN; done
tap Return ENTER
tap Return ENTER
# The box holds the name so far, "untitled": eight Backspaces, the name, and Enter, in one go,
# as a quick typist's keys come.
words=
for _ in 1 2 3 4 5 6 7 8; do words="$words BackSpace"; done
for key in $name_keys; do
  case $key in
    +*) words="$words +Shift_L @${key#+} -Shift_L" ;;
    *) words="$words @$key" ;;
  esac
done
before=$(ups ENTER)
# shellcheck disable=SC2086  # one word a key
type_keys $words Return
await "$(said_up ENTER)" $((before + 1))
ctrl_held=yes
type_keys +Control_L s
await "notify: QOR Map Editor: saved " 2
tap -Control_L CTRL
ctrl_held=
saved=$(grep "notify: QOR Map Editor: saved " "$out" | tail -n 1 | tr -d '\r')
case $saved in
  *"saved $saved_name.xml"*) ;;
  *) fail "typed \"$typed_name\" as the name; the editor said ${saved#notify: QOR Map Editor: }, not saved $saved_name.xml" ;;
esac
[ -f "$maps/$saved_name.xml" ] || fail "the log says saved, but $maps/$saved_name.xml isn't there"
grep -q "<QORMap[^>]* name=\"$saved_name\"" "$maps/$saved_name.xml" ||
  fail "$maps/$saved_name.xml doesn't name the map \"$saved_name\": $(head -n 2 "$maps/$saved_name.xml")"

finish
echo "On $DISPLAY with the $layout layout: F1 and Ctrl+S opened the editor and saved" \
  "untitled.xml; \"$typed_name\" typed as the map's name saved $saved_name.xml"
exit 0
