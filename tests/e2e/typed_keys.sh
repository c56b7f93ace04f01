#!/bin/sh
# Keys typed on the virtual X display's keyboard reach the plug-in through the game window's
# procedure: F1 opens the editor and Ctrl+S saves the map, and until they are typed the editor
# stays shut and nothing is saved.
# usage: typed_keys.sh WINE_RUN WINE QOR_SIM X_KEYS GAME
set -u
wine_run=$1 wine=$2 sim=$3 keys=$4 game=$5
display_file=${QOR_WINE_PREFIX:?QOR_WINE_PREFIX is not set}/qor-display/display
if [ ! -f "$display_file" ]; then
  echo "skipped: no virtual X display could start, so Wine runs on its null driver, which has no keyboard"
  exit 77
fi
DISPLAY=$(cat "$display_file")
export DISPLAY
title="QOR simulated game"
limit=120  # seconds any one step may take: far beyond what it needs on a loaded machine

rm -rf "$game" "$game.txt"
mkdir -p "$(dirname "$game")"
out=$game.stdout err=$game.stderr
# Paced frames for longer than the test's time-out; the run is ended once the map is saved.
printf 'option key-repeat off\nframes 30000\n' > "$game.txt"
"$wine_run" "$wine" "$sim" --script "$game.txt" --game "$game" </dev/null >"$out" 2>"$err" &
sim_pid=$!
ctrl_held=
fail() {
  echo "FAIL: $1"
  # A key left down would stay down for the display's later tests.
  [ -z "$ctrl_held" ] || "$keys" "" 0 -Control_L
  echo "--- qor-sim's output:"; cat "$out"
  echo "--- its errors:"; tail -n 40 "$err"
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  exit 1
}
# Waits for qor-sim's output to have a line matching the pattern.
await() {
  waited=0
  until grep -q "$1" "$out"; do
    kill -0 "$sim_pid" 2>/dev/null || fail "qor-sim ended before \"$1\""
    [ $waited -lt $((limit * 10)) ] || fail "no \"$1\" within $limit s"
    sleep 0.1
    waited=$((waited + 1))
  done
}
type_keys() {
  "$keys" "$title" "$limit" "$@" || fail "x_keys $*"
}
saved=$game/QORMapEditor/Maps/untitled.xml

await "ready (game"
# With the window focused and no key typed, nothing opens and nothing is saved.
type_keys
grep -q "on: WASD fly" "$out" && fail "the editor opened before F1 was typed"
[ -e "$saved" ] && fail "a map was saved before Ctrl+S was typed"

type_keys F1
await "notify: QOR Map Editor: on: WASD fly"
# Ctrl stays down until the save is seen: the editor reads it as held in the frame after the S.
ctrl_held=yes
type_keys +Control_L s
await "notify: QOR Map Editor: saved untitled.xml"
type_keys -Control_L
ctrl_held=
[ -f "$saved" ] || fail "the log says saved, but $saved isn't there"

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
echo "F1 and Ctrl+S typed on $DISPLAY opened the editor and saved $saved"
exit 0
