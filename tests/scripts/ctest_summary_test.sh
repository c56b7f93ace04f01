#!/usr/bin/env bash
# tools/ctest-summary against ctest's own words: ctest_output.txt is a real run with a pass, a
# failure, a skip and a crash, whose skip ctest counts as passed and whose crash has no "Failed";
# ctest_junit.xml beside it is that run's --output-junit file, with GoogleTest's skips in it.
#   ctest_summary_test.sh tools/ctest-summary ctest_output.txt
set -euo pipefail
summary=$1
fixture=$2
faults=0

check() {  # what, expected, found
  if [ "$2" != "$3" ]; then
    printf '%s:\n--- expected\n%s\n--- found\n%s\n' "$1" "$2" "$3"
    faults=1
  fi
}

check counts "4 1 2 1" "$("$summary" counts < "$fixture")"
check "failed names" $'bad.one\ncrash.one' "$("$summary" failed < "$fixture")"
cut=$'--- bad.one\nline one\nline two\n    (2 more lines in the log)\n'
cut+=$'--- crash.one\nboom\n\n    (1 more lines in the log)'
check "failed output, cut" "$cut" "$("$summary" output 2 < "$fixture")"
# A run that stopped before its verdict (a bad preset, no tests) must not read as a pass of 0.
check "no verdict" "0 0 0 0" "$(printf 'No tests were found!!!\n' | "$summary" counts)"
passed=$'100% tests passed, 0 tests failed out of 3\n\nTotal Test time (real) =   1.00 sec'
check "all passed" "3 3 0 0" "$("$summary" counts <<< "$passed")"
check "nothing failed" "" "$(printf '100%% tests passed, 0 tests failed out of 3\n' | "$summary" failed)"

junit="$(dirname "$fixture")/ctest_junit.xml"
# A case skipped in its own test and again in the all-in-one test is named once.
skips=$'Gt.Skipped: the game\'s window isn\'t in front here\n'
skips+=$'Gt.Inside: no window for "the game" & its registration <here>'
skips+=$' (in good.one, counted as passed)\n'
skips+=$'Gt.Bare: (no reason given) (in good.one, counted as passed)\n'
skips+=$'Win.Case: (the Windows run keeps no reason) (in good.one, counted as passed)'
check "skipped, from the JUnit file" "$skips" "$("$summary" skipped "$junit")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# What is listed when ctest skipped the one test t.one, which printed OUTPUT.
skippedRun() {  # output
  printf '<testcase name="t.one" status="notrun">\n<skipped message="SKIP_RETURN_CODE=77"/>\n' \
    > "$work/junit"
  printf '<system-out>%s</system-out>\n</testcase>\n' "$1" >> "$work/junit"
  "$summary" skipped "$work/junit"
}
# what | the test's output | what is listed
while IFS='|' read -r what output expected; do
  check "skipped: $what" "$expected" "$(skippedRun "$(printf '%b' "$output")")"
done <<'CASES'
its last line says why|starting\nskipped: xvfb-run is missing\n\n|t.one: xvfb-run is missing
no newline at the end|no display|t.one: no display
nothing printed||t.one: (no reason in its output)
Wine's line ends|[ RUN      ] W.C\r\nw.cpp:3: Skipped\r\nno pad\r\n[  SKIPPED ] W.C (5 ms)\r\n|W.C: no pad
CASES
check "skipped, no file" "2" "$("$summary" skipped "$work/none" 2>/dev/null; echo $?)"
exit "$faults"
