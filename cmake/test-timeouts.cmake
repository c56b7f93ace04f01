# Every test's time-out, in one place. Each CTest test gets the time-out of its kind, several times
# what the kind takes on a busy machine of two cores (ctest -j4 there), so that a slow machine
# fails no test while a test that hangs or spins ends. The sanitized builds multiply each by
# QOR_TIMEOUT_FACTOR. The test ctest.every_test_has_a_timeout fails when a test has none.
include_guard(GLOBAL)

set(QOR_TIMEOUT_FACTOR "" CACHE STRING
  "Multiplies every test's time-out; empty: 5 in the sanitized builds, 1 otherwise")
if(QOR_TIMEOUT_FACTOR)
  set(qor_timeout_factor ${QOR_TIMEOUT_FACTOR})
elseif(QOR_SANITIZE OR QOR_TSAN)
  # The kinds' slowest tests ran 7 to 20 times slower there (on two cores, address sanitizer).
  set(qor_timeout_factor 5)
else()
  set(qor_timeout_factor 1)
endif()
if(NOT qor_timeout_factor MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "QOR_TIMEOUT_FACTOR is a whole number, not \"${qor_timeout_factor}\"")
endif()

# The kinds, in seconds for the plain build, with the longest time each took on two busy cores
# (plain build, and with the address sanitizer where it runs).
#   CASE        one GoogleTest case in a process of its own: 10 s (KillDuringSave), asan 25 s
#   SUITE       every case of a GoogleTest program in one process: 7 s, asan 77 s
#   RUN         a program or script run a few times by a driver (a scenario through qor-sim, a tool's
#               case, the monkey, the sandbox on Xvfb, a CMake script): 3 s, asan 20 s
#   WINE_SETUP  the Wine prefix made or readied: 5 s, made afresh
#   WINE_RUN    a program run a few times under Wine (a scenario, a tool's case, the package
#               installed and played); one case of a GoogleTest program under Wine: 12 s
#   WINE_PART   one part of a GoogleTest program's cases under Wine, a Wine process each: 31 s;
#               room for one case that hangs until its WINE_RUN and the rest of the part
#   FUZZ_OVER   what a fuzz target may take beyond its QOR_FUZZ_SECONDS: 1 s
set(qor_timeout_kinds CASE 60 SUITE 120 RUN 60 WINE_SETUP 300 WINE_RUN 300 WINE_PART 600
  FUZZ_OVER 120)
# QOR_TIMEOUT_<KIND>: the kind's time-out in this build. QOR_DRIVER_TIMEOUT_<KIND>: the time a
# driver of that kind (a cmake -P script, -DTIMEOUT=...) gives the programs it runs, all of them
# together (see cmake/deadline.cmake): a little less, so that the driver is still there to stop
# the program that hangs, show what it printed and say which it was.
while(qor_timeout_kinds)
  list(POP_FRONT qor_timeout_kinds kind seconds)
  math(EXPR QOR_TIMEOUT_${kind} "${seconds} * ${qor_timeout_factor}")
  math(EXPR margin "${QOR_TIMEOUT_${kind}} / 10")
  if(margin LESS 10)
    set(margin 10)
  endif()
  math(EXPR QOR_DRIVER_TIMEOUT_${kind} "${QOR_TIMEOUT_${kind}} - ${margin}")
endwhile()
# The time a GoogleTest program has to list its cases at build time (gtest_discover_tests).
set(QOR_TEST_DISCOVERY_TIMEOUT 60)

# qor_test_timeout(KIND test...): gives the tests, of this folder, the time-out of KIND.
function(qor_test_timeout kind)
  if(NOT DEFINED QOR_TIMEOUT_${kind})
    message(FATAL_ERROR "qor_test_timeout: no kind of test ${kind} (cmake/test-timeouts.cmake)")
  endif()
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${QOR_TIMEOUT_${kind}})
endfunction()

# qor_discover_gtests(target [gtest_discover_tests arguments...]): a ctest test for each case of
# the GoogleTest program, each run in a process of its own with the CASE time-out.
function(qor_discover_gtests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${QOR_TEST_DISCOVERY_TIMEOUT}
    PROPERTIES TIMEOUT ${QOR_TIMEOUT_CASE} ${ARGN})
endfunction()

# qor_add_timeout_check(): the test ctest.every_test_has_a_timeout, which lists this build's
# tests, those found in the GoogleTest programs too, and fails naming each that has no time-out.
function(qor_add_timeout_check)
  add_test(NAME ctest.every_test_has_a_timeout
    COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
      -DTIMEOUT=${QOR_DRIVER_TIMEOUT_RUN} -P ${CMAKE_SOURCE_DIR}/cmake/test-timeouts-check.cmake)
  qor_test_timeout(RUN ctest.every_test_has_a_timeout)
endfunction()
