#!/usr/bin/env bash
# tools/setup's stages, on a stand-in machine: dpkg-query says which packages are missing, id says
# who runs it (never root, so nothing is installed), and npm only notes that it was asked.
#   setup_stages_test.sh tools/setup SCRATCH
set -euo pipefail
setup=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cat > "$scratch/bin/dpkg-query" <<'FAKE'
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE
for package in $QOR_FAKE_MISSING; do
  [ "$package" = "$3" ] && exit 1
done
printf 'install ok installed'
FAKE
printf '#!/bin/sh\necho 1000\n' > "$scratch/bin/id"
printf '#!/bin/sh\n' > "$scratch/bin/node"
printf '#!/bin/sh\necho "npm $*" >> "%s/npm.txt"\n' "$scratch" > "$scratch/bin/npm"
# Should the stand-in id ever be passed by, nothing is installed all the same.
printf '#!/bin/sh\necho "apt-get: not on a stand-in machine" >&2\nexit 100\n' > "$scratch/bin/apt-get"
chmod +x "$scratch/bin/"*

faults=0
# missing packages|stages asked for|exit code|what the output must hold (a grep -E pattern)
while IFS='|' read -r missing stages code pattern; do
  set +e
  # shellcheck disable=SC2086  # the stages are words
  out=$(PATH="$scratch/bin:$PATH" QOR_FAKE_MISSING="$missing" "$setup" $stages 2>&1)
  status=$?
  set -e
  if [ "$status" -ne "$code" ] || ! grep -qE -- "$pattern" <<< "$out"; then
    printf 'tools/setup %s, missing %s: exit %s, expected %s and output matching %s\n%s\n' \
      "$stages" "$missing" "$status" "$code" "$pattern" "$out"
    faults=1
  fi
done <<'CASES'
wine wine64|linux|0|^setup: linux: every package is installed$
wine wine64|linux sandbox|0|^setup: done: linux sandbox$
wine wine64|win64|1|^setup: win64: missing wine wine64$
wine wine64|linux win64|1|^setup: run as root:  apt-get update && apt-get install -y wine wine64$
wine wine64||1|^setup: win64: missing wine wine64$
cmake clang|fuzz linux|1|apt-get install -y cmake clang$
cmake|fuzz win64|1|^setup: win64: missing cmake$
xvfb|win64|1|^setup: win64: missing xvfb$
xvfb|sandbox win64|1|apt-get install -y xvfb$
libstb-dev|linux|0|^setup: done: linux$
libstb-dev|sandbox|1|^setup: sandbox: missing libstb-dev$
|moon|2|^tools/setup: unknown stage moon
|--fast|2|^tools/setup: unknown option --fast
|--help|0|^usage: tools/setup \[STAGE\.\.\.\]
CASES
exit "$faults"
