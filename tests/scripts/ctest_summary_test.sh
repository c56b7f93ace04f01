#!/usr/bin/env bash
# tools/ctest-summary against ctest's own words: ctest_output.txt is a real run with a pass, a
# failure, a skip and a crash, whose skip ctest counts as passed and whose crash has no "Failed".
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
exit "$faults"
