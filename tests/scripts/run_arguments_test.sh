#!/usr/bin/env bash
# tools/run's command line: what it refuses and says why, and what it hands the sandbox, with a
# stand-in sandbox that prints its arguments (no build, no window).
#   run_arguments_test.sh tools/run SCRATCH
set -euo pipefail
run=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
printf '#!/bin/sh\necho "sandbox: $*"\n' > "$scratch/bin/qor-sandbox"
chmod +x "$scratch/bin/qor-sandbox"
printf '# arguments: --virtual-clock --build 0x3039\nframes 1\n' > "$scratch/script.txt"
cd "$(dirname "$run")/.."

faults=0
# display|arguments (blank-separated)|exit code|what the output must hold (a grep -E pattern)
while IFS='|' read -r display arguments code pattern; do
  set +e
  # shellcheck disable=SC2086  # the arguments are words
  out=$(env -u WAYLAND_DISPLAY DISPLAY="$display" QOR_RUN_BIN="$scratch/bin" \
        QOR_RUN_DIR="$scratch/run" "$run" $arguments 2>&1 < /dev/null)
  status=$?
  set -e
  if [ "$status" -ne "$code" ] || ! grep -qE -- "$pattern" <<< "$out"; then
    printf 'tools/run %s (DISPLAY=%s): exit %s, expected %s and output matching %s\n%s\n' \
      "$arguments" "$display" "$status" "$code" "$pattern" "$out"
    faults=1
  fi
done <<CASES
|--help|0|^usage: tools/run \[SCRIPT\]
|--world empty|2|^tools/run: unknown option --world
|$scratch/script.txt --quick|2|^tools/run: unknown option --quick
|$scratch/script.txt $scratch/script.txt|2|^tools/run: one SCRIPT at most, not 2
|$scratch|2|^tools/run: cannot read the script $scratch: it is a folder
|$scratch/none.txt|2|^tools/run: cannot read the script $scratch/none.txt
:77||0|^sandbox: --world yard$
:77|$scratch/script.txt|0|^sandbox: --script $scratch/script.txt --build 0x3039$
:77|$scratch/script.txt|0|without --virtual-clock of its arguments
CASES
exit "$faults"
