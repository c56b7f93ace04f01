# Runs every case of a GoogleTest program under Wine, each in a process of its own as on Linux (the
# plug-in's module state must start fresh), and fails when any case fails or none is found.
#   cmake -DWINE_RUN=<cmake/wine-run> -DWINE=<wine> -DPROGRAM=<tests.exe> -P wine-gtest.cmake
#     -DOUTPUT_DIR=<folder for the runs' output>
# Optional: -DFILTER=<gtest filter> to run a part; -DSHARD=<i> -DSHARDS=<n> to run every n-th case
# from the i-th on (0-based), so that ctest can run the parts side by side; -DTIMEOUT=<seconds>
# for the whole run and -DCASE_TIMEOUT=<seconds> for each case (cmake/test-timeouts.cmake): a
# case that runs longer is stopped and fails, named, and the rest still run in the time left.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/deadline.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wine-log.cmake)

set(run ${WINE_RUN} ${WINE} ${PROGRAM})
set(list_args --gtest_list_tests)
if(FILTER)
  list(APPEND list_args --gtest_filter=${FILTER})
endif()
# Output goes through a file: a Wine server or service started by a run would inherit a pipe and
# hold it open, and the runner would wait for them. A new file for every run: the desktop process
# a run starts can outlive it, still writing to the run's output, at its own place in the file.
if(NOT DEFINED SHARD)
  set(SHARD 0)
endif()
get_filename_component(program_name ${PROGRAM} NAME_WE)
set(output_base ${OUTPUT_DIR}/${program_name}-part${SHARD})
set(output_file ${output_base}-list.out)
foreach(attempt 1 2)
  qor_run_timeout(limit ${CASE_TIMEOUT})
  execute_process(COMMAND ${run} ${list_args} INPUT_FILE /dev/null OUTPUT_FILE ${output_file}
    ERROR_FILE ${output_file} RESULT_VARIABLE status ${limit})
  if(NOT status STREQUAL qor_wine_killed)  # killed by Wine's server after it ended: once more
    break()
  endif()
endforeach()
file(READ ${output_file} listing)
file(REMOVE ${output_file})
qor_split_wine_log(listing wine_log)
if(NOT status EQUAL 0)
  qor_wine_log_tail(wine_log 60 wine_tail)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${wine_tail}")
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
if(NOT cases)
  message(FATAL_ERROR "${PROGRAM} lists no test")
endif()
if(SHARDS GREATER 1)
  set(index 0)
  set(mine "")
  foreach(case IN LISTS cases)
    math(EXPR slot "${index} % ${SHARDS}")
    if(slot EQUAL SHARD)
      list(APPEND mine ${case})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(cases ${mine})
endif()
list(LENGTH cases total)

# While a death test runs, its parent's stderr is a temporary file that collects the child's, so
# a parent that aborts then leaves its reason there and nothing in the output. The files of the
# prefix written since `since` (in seconds) that hold such a reason, into the variable `out`.
function(qor_death_test_notes since out)
  set(prefix "$ENV{WINEPREFIX}")
  if(prefix STREQUAL "")
    set(prefix "$ENV{QOR_WINE_PREFIX}")
  endif()
  file(GLOB files "${prefix}/drive_c/users/*/Temp/gte*.tmp")
  set(notes "")
  foreach(file IN LISTS files)
    file(TIMESTAMP ${file} written "%s")
    if(written GREATER_EQUAL since)
      file(READ ${file} text)
      if(text MATCHES "CHECK failed|FATAL|[Dd]eath test")
        string(APPEND notes "--- ${file} (a death test's parent's stderr)\n${text}\n")
      endif()
    endif()
  endforeach()
  set(${out} "${notes}" PARENT_SCOPE)
endfunction()

set(failed "")
set(index 0)
foreach(case IN LISTS cases)
  qor_time_left(left)
  if(left STREQUAL "0")
    # The part's time is up: the cases not yet run fail unrun, rather than each at once.
    list(SUBLIST cases ${index} -1 unrun)
    list(LENGTH unrun rest)
    math(EXPR rest "${rest} - 1")
    message("FAILED  ${case} and the ${rest} cases after it, not run: the part's ${TIMEOUT} s are up")
    list(APPEND failed ${unrun})
    break()
  endif()
  string(TIMESTAMP start "%s%f")
  string(TIMESTAMP start_seconds "%s")
  math(EXPR index "${index} + 1")
  set(output_file ${output_base}-${index}.out)
  # Against a hung case only, far beyond what any case takes on a busy machine; unlike the whole
  # part's time-out, it names the case.
  qor_run_timeout(limit ${CASE_TIMEOUT})
  execute_process(COMMAND ${run} --gtest_filter=${case} --gtest_color=no
    INPUT_FILE /dev/null OUTPUT_FILE ${output_file} ERROR_FILE ${output_file} RESULT_VARIABLE status
    ${limit})
  file(READ ${output_file} out)
  file(REMOVE ${output_file})
  qor_split_wine_log(out wine_log)
  # A process that ended before GoogleTest gave any verdict, on a loaded machine once in many
  # hundred runs of the death tests under Wine, is run once more, as is one that Wine's server
  # killed after it ended (see wine-log.cmake); the first ending is kept in the output, with what
  # Wine said of it. A case that fails, or dies again, still fails; one that was stopped at its
  # time-out is not run again.
  if(NOT status EQUAL 0 AND NOT status STREQUAL qor_timed_out
     AND (NOT out MATCHES "\\[  (FAILED|PASSED|SKIPPED) " OR status STREQUAL qor_wine_killed))
    qor_wine_log_tail(wine_log 60 wine_tail)
    qor_death_test_notes(${start_seconds} notes)
    set(first "first run ended without a verdict, or was killed after it (exit ${status}):\n"
      "${out}${wine_tail}${notes}")
    set(output_file ${output_base}-${index}-again.out)
    qor_run_timeout(limit ${CASE_TIMEOUT})
    execute_process(COMMAND ${run} --gtest_filter=${case} --gtest_color=no
      INPUT_FILE /dev/null OUTPUT_FILE ${output_file} ERROR_FILE ${output_file}
      RESULT_VARIABLE status ${limit})
    file(READ ${output_file} out)
    file(REMOVE ${output_file})
    qor_split_wine_log(out wine_log)
    message("rerun   ${case}: ${first}")
  endif()
  string(TIMESTAMP end "%s%f")
  math(EXPR milliseconds "(${end} - ${start}) / 1000")
  if(status EQUAL 0 AND out MATCHES "\\[  PASSED  \\] 1 test")
    message("passed  ${case} (${milliseconds} ms)")
  elseif(status EQUAL 0 AND out MATCHES "\\[  SKIPPED \\] 1 test")
    # What it printed holds its reason, for tools/test to list.
    message("${out}skipped ${case}")
  else()
    qor_wine_log_tail(wine_log 60 wine_tail)
    qor_death_test_notes(${start_seconds} notes)
    message("FAILED  ${case} (exit ${status}, ${milliseconds} ms)\n${out}${wine_tail}${notes}")
    list(APPEND failed ${case})
  endif()
endforeach()

list(LENGTH failed failures)
if(failures GREATER 0)
  list(JOIN failed "\n  " names)
  message(FATAL_ERROR "${failures} of ${total} cases failed:\n  ${names}")
endif()
message("all ${total} cases passed")
