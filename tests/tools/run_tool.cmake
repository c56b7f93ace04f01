# Runs a command-line tool once and checks how it ended.
#   cmake -DTOOL=<program> [-DARGS=a|b|c] [-DWORKDIR=dir] [-DEXPECT_EXIT=N]
#         [-DEXPECT_STDOUT=regex] [-DEXPECT_STDOUT_FILE=file] [-DEXPECT_STDERR=regex]
#         [-DEXPECT_STDERR_FILE=file] [-DEMULATOR=a|b] [-DTIMEOUT=seconds] -P run_tool.cmake
# ARGS come with | between them; an empty one is passed as an empty argument. EMULATOR, with |
# between its words too, is the command that runs TOOL (Wine's, for a Windows build); the tool
# runs in WORKDIR, this folder when not given. A literal \n in a
# regex stands for a newline. EXPECT_STDOUT_FILE is compared byte for byte, NUL bytes included;
# stderr is matched with a carriage return before a line feed dropped. Exit codes 1
# and 2 must come with something on stderr, and stdout must then be empty unless a regex or a
# file says otherwise. With TIMEOUT, a tool that runs longer is stopped (cmake/deadline.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/deadline.cmake)

if(NOT DEFINED TOOL)
  message(FATAL_ERROR "run_tool.cmake needs -DTOOL=...")
endif()
if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
foreach(name EXPECT_STDOUT EXPECT_STDERR)
  if(DEFINED ${name})
    string(REPLACE "\\n" "\n" ${name} "${${name}}")
  endif()
endforeach()

# Through a file of this run's own: a CMake variable ends at a NUL byte, and a tool may print one.
string(MD5 run "${TOOL}|${ARGS}")
set(captured ${CMAKE_CURRENT_BINARY_DIR}/run_tool-${run}.stdout)
# Each argument quoted as a bracket argument, so an empty one survives.
set(command "")
foreach(word IN LISTS emulator)
  string(APPEND command "[==[${word}]==] ")
endforeach()
string(APPEND command "[==[${TOOL}]==]")
foreach(argument IN LISTS arguments)
  string(APPEND command " [==[${argument}]==]")
endforeach()
if(NOT DEFINED WORKDIR)
  set(WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
# The time left is taken at each run.
set(run_once "qor_run_timeout(limit)
execute_process(COMMAND ${command} WORKING_DIRECTORY [==[${WORKDIR}]==]
  RESULT_VARIABLE status OUTPUT_FILE [==[${captured}]==] ERROR_VARIABLE err \${limit})")
cmake_language(EVAL CODE "${run_once}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine-log.cmake)
if(emulator AND status STREQUAL qor_wine_killed)
  # Wine's server killed a tool that had already ended (see wine-log.cmake): once more.
  cmake_language(EVAL CODE "${run_once}")
endif()
# Windows programs end their stderr lines with a carriage return too; stdout is compared as it is.
string(REPLACE "\r\n" "\n" err "${err}")
file(READ ${captured} out)
file(READ ${captured} out_hex HEX)
file(REMOVE ${captured})

set(faults "")
if(status STREQUAL qor_timed_out)
  string(APPEND faults "still running after the ${TIMEOUT} s it was given: stopped\n")
elseif(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
  string(APPEND faults "exit code ${status}, expected ${EXPECT_EXIT}\n")
endif()
if(DEFINED EXPECT_STDOUT AND NOT out MATCHES "${EXPECT_STDOUT}")
  string(APPEND faults "stdout does not match: ${EXPECT_STDOUT}\n")
endif()
if(DEFINED EXPECT_STDOUT_FILE)
  file(READ ${EXPECT_STDOUT_FILE} want HEX)
  if(NOT out_hex STREQUAL want)
    string(APPEND faults "stdout differs from ${EXPECT_STDOUT_FILE}\n")
  endif()
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  string(APPEND faults "stderr does not match: ${EXPECT_STDERR}\n")
endif()
if(DEFINED EXPECT_STDERR_FILE)
  file(READ ${EXPECT_STDERR_FILE} want)
  if(NOT err STREQUAL want)
    string(APPEND faults "stderr differs from ${EXPECT_STDERR_FILE}\n")
  endif()
endif()
if(EXPECT_EXIT EQUAL 1 OR EXPECT_EXIT EQUAL 2)
  if(err STREQUAL "")
    string(APPEND faults "nothing on stderr\n")
  endif()
  if(NOT DEFINED EXPECT_STDOUT AND NOT DEFINED EXPECT_STDOUT_FILE AND NOT out STREQUAL "")
    string(APPEND faults "stdout should be empty\n")
  endif()
endif()
if(faults)
  message(FATAL_ERROR "${TOOL} ${arguments}\n${faults}--- stdout\n${out}--- stderr\n${err}")
endif()
