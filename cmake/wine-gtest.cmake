# Runs every case of a GoogleTest program under Wine, each in a process of its own as on Linux (the
# plug-in's module state must start fresh), and fails when any case fails or none is found.
#   cmake -DWINE_RUN=<cmake/wine-run> -DWINE=<wine> -DPROGRAM=<tests.exe> -P wine-gtest.cmake
#     -DOUTPUT_DIR=<folder for the runs' output>
# Optional: -DFILTER=<gtest filter> to run a part.
cmake_minimum_required(VERSION 3.25)

set(run ${WINE_RUN} ${WINE} ${PROGRAM})
set(list_args --gtest_list_tests)
if(FILTER)
  list(APPEND list_args --gtest_filter=${FILTER})
endif()
# Output goes through a file: a Wine server or service started by a run would inherit a pipe and
# hold it open, and the runner would wait for them.
string(RANDOM LENGTH 8 tag)
set(output_file ${OUTPUT_DIR}/wine-gtest-${tag}.out)
execute_process(COMMAND ${run} ${list_args} INPUT_FILE /dev/null OUTPUT_FILE ${output_file}
  ERROR_FILE ${output_file} RESULT_VARIABLE status)
file(READ ${output_file} listing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(cases "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ ]*#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*\\.)$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(case ${suite}${CMAKE_MATCH_1})
    if(NOT case MATCHES "(^|[./])DISABLED_")
      list(APPEND cases ${case})
    endif()
  endif()
endforeach()
list(LENGTH cases total)
if(total EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test")
endif()

set(failed "")
foreach(case IN LISTS cases)
  string(TIMESTAMP start "%s")
  execute_process(COMMAND ${run} --gtest_filter=${case} --gtest_color=no
    INPUT_FILE /dev/null OUTPUT_FILE ${output_file} ERROR_FILE ${output_file} RESULT_VARIABLE status)
  file(READ ${output_file} out)
  string(TIMESTAMP end "%s")
  math(EXPR seconds "${end} - ${start}")
  if(status EQUAL 0 AND out MATCHES "\\[  PASSED  \\] 1 test")
    message("passed  ${case} (${seconds} s)")
  elseif(status EQUAL 0 AND out MATCHES "\\[  SKIPPED \\] 1 test")
    message("skipped ${case}")
  else()
    message("FAILED  ${case} (exit ${status})\n${out}")
    list(APPEND failed ${case})
  endif()
endforeach()

file(REMOVE ${output_file})
list(LENGTH failed failures)
if(failures GREATER 0)
  list(JOIN failed "\n  " names)
  message(FATAL_ERROR "${failures} of ${total} cases failed:\n  ${names}")
endif()
message("all ${total} cases passed")
