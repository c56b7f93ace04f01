# qor_add_scenarios: one ctest test per scenario script, each run through qor-sim in a fresh game
# folder of its own under the build folder (see run_scenario.cmake for the checks).
#
#   qor_add_scenarios(
#     PREFIX name            test names are PREFIX.<script name without .txt>
#     EXE file              qor-sim, e.g. $<TARGET_FILE:qor-sim>
#     [EMULATOR cmd...]     what runs EXE, e.g. a Wine runner
#     [PLUGIN file]         put this plug-in into each game folder instead of the build's
#     [SKIP_LINUX_ONLY]     leave out scripts carrying a line "# linux-only: WHY"
#     [TIMEOUT kind]        the kind of test, for its time-out (cmake/test-timeouts.cmake): RUN
#                           unless given; WINE_RUN for runs under Wine
#     [OUT_TESTS var]       the names of the tests made, for more properties
#     SCRIPTS file...)
#
# Scripts are named to qor-sim relative to the source folder, from which they run, so messages read
# "tests/scenarios/x.txt:3: ..." on every system.
include_guard(GLOBAL)

set(QOR_SCENARIO_DRIVER ${CMAKE_CURRENT_LIST_DIR}/run_scenario.cmake)

function(qor_add_scenarios)
  cmake_parse_arguments(PARSE_ARGV 0 arg "SKIP_LINUX_ONLY" "PREFIX;EXE;PLUGIN;OUT_TESTS;TIMEOUT"
    "EMULATOR;SCRIPTS")
  string(JOIN "|" emulator ${arg_EMULATOR})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT RUN)
  endif()
  set(made "")
  foreach(script IN LISTS arg_SCRIPTS)
    get_filename_component(name ${script} NAME_WE)
    if(name STREQUAL "CMakeLists")  # a *.txt glob finds it too
      continue()
    endif()
    if(arg_SKIP_LINUX_ONLY)
      file(STRINGS ${script} linux_only REGEX "^# linux-only")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
      if(linux_only)
        # The reason goes with it, so what Windows never runs is known and why.
        if(NOT linux_only MATCHES "^# linux-only: [^ \t\r]")
          message(FATAL_ERROR "${script}: \"# linux-only\" wants its reason: \"# linux-only: WHY\"")
        endif()
        continue()
      endif()
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${script})
    set(test ${arg_PREFIX}.${name})
    set(plugin "")
    if(arg_PLUGIN)
      set(plugin -DPLUGIN=${arg_PLUGIN} -DPLUGIN_AS=$<TARGET_FILE_NAME:QORMapEditor>)
    endif()
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DQOR_SIM=${arg_EXE} "-DEMULATOR=${emulator}" -DSCRIPT=${relative}
        -DGAME=${CMAKE_CURRENT_BINARY_DIR}/games/${test} ${plugin}
        -DTIMEOUT=${QOR_DRIVER_TIMEOUT_${arg_TIMEOUT}} -P ${QOR_SCENARIO_DRIVER}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    qor_test_timeout(${arg_TIMEOUT} ${test})
    list(APPEND made ${test})
  endforeach()
  if(arg_OUT_TESTS)
    set(${arg_OUT_TESTS} ${made} PARENT_SCOPE)
  endif()
endfunction()

# qor_add_unreadable_script_tests(PREFIX name EXE file [EMULATOR cmd...] [OUT_TESTS var]
# [TIMEOUT kind]): a script that can't be read, missing or a folder, is exit 2 and one line with
# the system's reason. Tests PREFIX.missing_file and PREFIX.script_is_a_folder.
function(qor_add_unreadable_script_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;EXE;OUT_TESTS;TIMEOUT" "EMULATOR")
  string(JOIN "|" emulator ${arg_EMULATOR})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT RUN)
  endif()
  set(made "")
  foreach(case
      "missing_file|tests/scenarios/bad/no_such_script.txt|No such file or directory"
      "script_is_a_folder|tests/scenarios/bad|is a folder")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 script)
    list(GET case 2 reason)
    string(REPLACE "." "\\." pattern "${script}")
    set(test ${arg_PREFIX}.${name})
    set(game ${CMAKE_CURRENT_BINARY_DIR}/games/${test})
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DQOR_SIM=${arg_EXE} "-DEMULATOR=${emulator}" -DGAME=${game}
        "-DARGS=--script|${script}|--game|${game}" -DEXPECT_EXIT=2 -DEXPECT_STDOUT=^$
        "-DEXPECT_STDERR=^qor-sim: cannot read the script ${pattern}: ${reason}\n$"
        -DTIMEOUT=${QOR_DRIVER_TIMEOUT_${arg_TIMEOUT}} -P ${QOR_SCENARIO_DRIVER}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    qor_test_timeout(${arg_TIMEOUT} ${test})
    list(APPEND made ${test})
  endforeach()
  if(arg_OUT_TESTS)
    set(${arg_OUT_TESTS} ${made} PARENT_SCOPE)
  endif()
endfunction()
