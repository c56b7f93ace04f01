#!/bin/sh
# The sandbox on a virtual X display says what the game would: the host's notifications on screen,
# each gone some seconds on; on the first frame, which key opens the editor (settings.ini's
# editor_key), gone once it opens; and a window closed with unsaved changes leaves the editor's
# autosave and names it, while one closed with nothing unsaved writes none.
# usage: run_speaks.sh QOR_SANDBOX SHOT_CHECK WORK_FOLDER notices|hint|close
set -u
sandbox=$1 check=$2 work=$3 case=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is missing (Debian's xvfb package; tools/setup installs it)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
# As in run_sandbox.sh: SDL's video start leaves blocks no suppression can name.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# name, game folder, then the sandbox's own arguments
shoot() {
  name=$1 game=$2
  shift 2
  if ! xvfb-run -a -s "-screen 0 1280x800x24" "$sandbox" --game "$game" \
      --screenshot "$work/$name.png" "$@" >"$work/$name.log" 2>&1; then
    echo "qor-sandbox failed ($name):"
    cat "$work/$name.log"
    exit 1
  fi
}

fails() {
  echo "$1 ($work/$2.log):"
  cat "$work/$2.log"
  exit 1
}

# The feed's panel just above the help bar, left, and the hint's box at the top centre, at
# 1280 x 720: most of each is the panel's colour, the text over it the rest.
panel=0x0B0F14D8
feed="0.025 0.20 0.915 0.945 $panel"
hint="0.40 0.60 0.098 0.140 $panel"

case $case in
notices)
  # The editor says it opened at frame 3; five seconds are 300 frames.
  shoot shown "$work/game" --press F1@3 --frames 20
  shoot gone "$work/game" --press F1@3 --frames 330
  grep -q "^notify: QOR Map Editor: on: " "$work/shown.log" || fails "no notification" shown
  "$check" "$work/shown.png" --size 1280 720 --blend $feed || exit 1
  "$check" "$work/gone.png" --size 1280 720 --no-blend $feed || exit 1
  echo "the editor's notification shown at frame 20, gone by frame 330: $work"
  ;;
hint)
  shoot first "$work/game" --frames 1
  "$check" "$work/first.png" --size 1280 720 --blend $hint || exit 1
  grep -q "^hint: Press F1 to open the map editor$" "$work/first.log" || fails "no F1 hint" first
  shoot opened "$work/game" --press F1@3 --frames 5
  "$check" "$work/opened.png" --no-blend $hint || exit 1
  printf 'editor_key=F5\n' >"$work/game/QORMapEditor/settings.ini"
  shoot f5 "$work/game" --press F5@3 --frames 5
  grep -q "^hint: Press F5 to open the map editor$" "$work/f5.log" || fails "no F5 hint" f5
  grep -q "^notify: QOR Map Editor: on: " "$work/f5.log" || fails "F5 didn't open it" f5
  "$check" "$work/f5.png" --no-blend $hint || exit 1
  echo "the hint on the first frame, gone once the editor opened, naming settings.ini's key: $work"
  ;;
close)
  cat >"$work/take.txt" <<'SCRIPT'
option world yard
frames 3
key F1
frames 10
hold W 30
frames 2
key F
frames 5
expect notify "prop_barrel_low_01 is now part of your map"
SCRIPT
  cp "$work/take.txt" "$work/save.txt"
  printf 'down CTRL\nkey S\nup CTRL\nframes 5\nexpect notify "saved"\n' >>"$work/save.txt"
  autosave="$work/dirty/QORMapEditor/Maps/Autosave.xml"
  shoot dirty "$work/dirty" --script "$work/take.txt" --close 3
  said="qor-sandbox: closed with unsaved changes: autosaved to $autosave"
  grep -qxF "$said (Map File > Load > Autosave)" "$work/dirty.log" ||
    fails "closing didn't say where it autosaved" dirty
  grep -q '<Item kind="prop" model="prop_barrel_low_01"' "$autosave" ||
    fails "the autosave doesn't hold the barrel" dirty
  shoot clean "$work/clean" --press F1@2 --close 6
  shoot saved "$work/saved" --script "$work/save.txt" --close 3
  for name in clean saved; do
    if [ -e "$work/$name/QORMapEditor/Maps/Autosave.xml" ]; then
      fails "closing with nothing unsaved wrote an autosave" $name
    fi
    if grep -q "^qor-sandbox: closed" "$work/$name.log"; then
      fails "closing with nothing unsaved said something" $name
    fi
  done
  echo "closed with unsaved changes: autosaved and named; with none: nothing written: $work"
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
