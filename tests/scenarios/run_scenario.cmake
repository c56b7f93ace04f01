# Runs qor-sim once in a fresh game folder and checks how it ended.
#   cmake -DQOR_SIM=<qor-sim> -DGAME=<folder> [-DSCRIPT=<script>] [-DARGS=<more arguments>]
#         [-DEMULATOR=<runner>] [-DPLUGIN=<file> -DPLUGIN_AS=<name>]
#         [-DEXPECT_EXIT=N] [-DEXPECT_STDERR=regex] [-DEXPECT_STDOUT=regex] [-DSTDERR_LINES=N]
#         [-DFOLDERS=<folder in the game folder>|...] [-DTIMEOUT=<seconds>]
#         -P run_scenario.cmake
# Lists (EMULATOR, ARGS) come with | between their items. With SCRIPT, qor-sim gets
# --script SCRIPT --game GAME, and the script's marker comments override the EXPECT_* values:
#   # expect-exit: N          the exit code (default 0)
#   # expect-stderr: REGEX    matched against all of stderr (CMake regex: . matches newlines too,
#                             and \n in a marker stands for a newline)
#   # expect-stdout: REGEX    matched against all of stdout; ^$ means nothing was printed
#   # arguments: WORDS        more arguments for qor-sim, blank-separated
# Exit codes 1 and 2 must come with exactly one line on stderr (STDERR_LINES unless given): that
# is qor-sim's promise for a failed expectation and for bad input. With TIMEOUT, a qor-sim that
# runs longer (its runs together, when it plays twice) is stopped and the test fails with what it
# printed (cmake/deadline.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/deadline.cmake)

foreach(required QOR_SIM GAME)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_scenario.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGS}")

if(DEFINED SCRIPT)
  list(PREPEND arguments --script ${SCRIPT} --game ${GAME})
  if(EXISTS ${SCRIPT})
    file(STRINGS ${SCRIPT} markers REGEX "^# (expect-exit|expect-stderr|expect-stdout|arguments): ")
    foreach(marker IN LISTS markers)
      string(REGEX REPLACE "^# ([a-z-]+): (.*)$" "\\1" name "${marker}")
      string(REGEX REPLACE "^# ([a-z-]+): (.*)$" "\\2" value "${marker}")
      string(REPLACE "\\n" "\n" value "${value}")
      if(name STREQUAL "expect-exit")
        set(EXPECT_EXIT "${value}")
      elseif(name STREQUAL "expect-stderr")
        set(EXPECT_STDERR "${value}")
      elseif(name STREQUAL "expect-stdout")
        set(EXPECT_STDOUT "${value}")
      else()
        separate_arguments(more UNIX_COMMAND "${value}")
        list(APPEND arguments ${more})
      endif()
    endforeach()
  endif()
endif()

# playOnce(): qor-sim run once in a fresh game folder (nothing of an earlier run may make this one
# pass), its exit in `status` and its output in `out` and `err`.
macro(playOnce)
  file(REMOVE_RECURSE ${GAME})
  # Folders where the game wants files, made before qor-sim sets the rest of the game folder up.
  string(REPLACE "|" ";" folders "${FOLDERS}")
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY ${GAME}/${folder})
  endforeach()
  if(DEFINED PLUGIN)
    # Put in place after the build, so it is newer than the build's plug-in and qor-sim keeps it.
    file(MAKE_DIRECTORY ${GAME})
    file(COPY_FILE ${PLUGIN} ${GAME}/${PLUGIN_AS})
    file(TOUCH ${GAME}/${PLUGIN_AS})
  endif()

  # Output goes through files: a Wine service started by the run would inherit pipes and hold
  # them open until Wine shuts down, long after qor-sim has ended.
  get_filename_component(games ${GAME} DIRECTORY)
  file(MAKE_DIRECTORY ${games})
  qor_run_timeout(limit)
  execute_process(COMMAND ${emulator} ${QOR_SIM} ${arguments} INPUT_FILE /dev/null
    OUTPUT_FILE ${GAME}.stdout ERROR_FILE ${GAME}.stderr RESULT_VARIABLE status ${limit})
  file(READ ${GAME}.stdout out)
  file(READ ${GAME}.stderr err)
  file(REMOVE ${GAME}.stdout ${GAME}.stderr)
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine-log.cmake)
playOnce()
set(first_ending "")
if(emulator AND status STREQUAL qor_wine_killed)
  # Wine's server killed a program that had already ended (see wine-log.cmake): its exit code is
  # lost, so it plays once more.
  set(first_ending "--- the first run ended as \"${status}\", after:\n${out}")
  playOnce()
endif()

# The sanitized build says this once per process at the first fiber switch; it is not qor-sim's.
string(REGEX REPLACE "==[0-9]+==WARNING: ASan doesn't fully support makecontext/swapcontext[^\n]*\n"
  "" err "${err}")
# Under Wine, Wine's own lines are not qor-sim's either; they are shown when the run fails.
qor_split_wine_log(err wine_log)

set(faults "")
if(status STREQUAL qor_timed_out)
  string(APPEND faults "still running after the ${TIMEOUT} s it was given: stopped\n")
elseif(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
  string(APPEND faults "exit code ${status}, expected ${EXPECT_EXIT}\n")
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  string(APPEND faults "stderr does not match: ${EXPECT_STDERR}\n")
endif()
if(DEFINED EXPECT_STDOUT AND NOT out MATCHES "${EXPECT_STDOUT}")
  string(APPEND faults "stdout does not match: ${EXPECT_STDOUT}\n")
endif()
if(NOT DEFINED STDERR_LINES AND (EXPECT_EXIT EQUAL 1 OR EXPECT_EXIT EQUAL 2))
  set(STDERR_LINES 1)
endif()
if(DEFINED STDERR_LINES)
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines count)
  if(NOT count EQUAL STDERR_LINES OR NOT err MATCHES "\n$")
    string(APPEND faults "stderr is not exactly ${STDERR_LINES} lines\n")
  endif()
endif()

string(JOIN " " command ${emulator} ${QOR_SIM} ${arguments})
if(faults)
  qor_wine_log_tail(wine_log 60 wine_tail)
  message(FATAL_ERROR
    "${command}\n${faults}--- stdout\n${out}--- stderr\n${err}${wine_tail}${first_ending}")
endif()
message("${command}\n--- stdout\n${out}--- stderr\n${err}${first_ending}")
