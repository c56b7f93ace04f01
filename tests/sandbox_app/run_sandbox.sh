#!/bin/sh
# The sandbox on a virtual X display: a press of F1 through the window's event queue opens the
# editor, and its screenshot shows the menu's header and the crosshair where they belong; without
# the press, neither.
# A script plays first and the window goes on with the plug-in it left: the editor the script
# opened stays open.
# usage: run_sandbox.sh QOR_SANDBOX SHOT_CHECK WORK_FOLDER
set -u
sandbox=$1 check=$2 work=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is missing (Debian's xvfb package; tools/setup installs it)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
# In the sanitized build: SDL's video start on X leaves a few blocks of D-Bus's and of libraries it
# loads and unloads itself, whose frames are gone by the leak check, so no suppression can name
# them. The plug-in's and the host's leaks are checked by every test that runs without a display.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# name, then the sandbox's own arguments
shoot() {
  name=$1
  shift
  if ! xvfb-run -a -s "-screen 0 1280x800x24" "$sandbox" --game "$work/game" --frames 12 \
      --screenshot "$work/$name.png" "$@" >"$work/$name.log" 2>&1; then
    echo "qor-sandbox failed ($name):"
    cat "$work/$name.log"
    exit 1
  fi
}

shoot menu --press F1@3
shoot closed
cat >"$work/open.txt" <<'SCRIPT'
frames 3
key F1
frames 2
screenshot scripted.png
SCRIPT
shoot after_script --script "$work/open.txt"

header="0.018 0.268 0.100 0.152 0x081014F0"
# The idle crosshair's middle and its four arms, 6 pixels out.
crosshair=0xFFFFFFD0
"$check" "$work/menu.png" --size 1280 720 --blend $header --pixel 0.5 0.5 $crosshair \
  --pixel 0.4953 0.5 $crosshair --pixel 0.5047 0.5 $crosshair \
  --pixel 0.5 0.4917 $crosshair --pixel 0.5 0.5083 $crosshair || exit 1
"$check" "$work/closed.png" --size 1280 720 --no-blend $header --no-pixel 0.5 0.5 $crosshair ||
  exit 1
"$check" "$work/game/scripted.png" --blend $header || exit 1
"$check" "$work/after_script.png" --blend $header || exit 1
if ! grep -q "^notify: QOR Map Editor: on: " "$work/menu.log"; then
  echo "the editor didn't say it opened:"
  cat "$work/menu.log"
  exit 1
fi
echo "menu header and crosshair drawn after F1, absent without it, kept from a script: $work"
