# The Windows build's tests run under Wine, all in one prefix that a setup test makes first, on the
# virtual X display it starts (or Wine's null driver where none starts); the last test stops both.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows tests need Wine (wine64), which was not found")
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 QOR_WINE_RUN)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 QOR_WINE_PROGRAM)
# What Wine itself says goes into every run's output: its errors, and the processes it starts and
# the exceptions it dispatches, each line stamped with time, process and thread. A run that ends
# badly then shows how; the drivers keep these lines apart from the program's own output.
set(QOR_WINE_DEBUG "err+all,fixme-all,+timestamp,+pid,+process,+seh" CACHE STRING
  "WINEDEBUG for the Windows tests under Wine")
set(QOR_WINE_ENVIRONMENT QOR_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix
  WINEDEBUG=${QOR_WINE_DEBUG})

add_test(NAME wine-prefix
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix-setup ${QOR_WINE_PROGRAM})
set_tests_properties(wine-prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${QOR_WINE_ENVIRONMENT}"
  TIMEOUT ${QOR_TIMEOUT_WINE_SETUP})
add_test(NAME wine-prefix-stop
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix-setup ${QOR_WINE_PROGRAM} stop)
set_tests_properties(wine-prefix-stop PROPERTIES FIXTURES_CLEANUP wine
  ENVIRONMENT "${QOR_WINE_ENVIRONMENT}" TIMEOUT ${QOR_TIMEOUT_WINE_SETUP})

# Marks a test as one that runs under Wine. One at a time: the display has one pointer, which
# the system's input of one run moves, and Wine hands its moves to whichever run's window lies
# under it, as a mouse of that run's own.
function(qor_wine_test_properties name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "${QOR_WINE_ENVIRONMENT}" RESOURCE_LOCK wine-pointer ${ARGN})
endfunction()

# Runs every case of the GoogleTest program `target` under Wine as the test `name`, or, with
# SHARDS n, as the n tests name.1 ... name.n that share the cases out between them, every n-th
# case each, so that neighbouring cases of one costly suite go to different parts. Each part has
# the WINE_PART time-out, and each case in it the WINE_RUN one.
function(qor_wine_gtest name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SHARDS" "")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${arg_SHARDS})
    set(test ${name})
    if(arg_SHARDS GREATER 1)
      set(test ${name}.${shard})
    endif()
    math(EXPR index "${shard} - 1")
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -DWINE_RUN=${QOR_WINE_RUN} -DWINE=${QOR_WINE_PROGRAM}
        -DPROGRAM=$<TARGET_FILE:${target}> -DOUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}
        -DSHARD=${index} -DSHARDS=${arg_SHARDS} -DTIMEOUT=${QOR_DRIVER_TIMEOUT_WINE_PART}
        -DCASE_TIMEOUT=${QOR_DRIVER_TIMEOUT_WINE_RUN} -P ${CMAKE_SOURCE_DIR}/cmake/wine-gtest.cmake
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>)
    qor_wine_test_properties(${test} TIMEOUT ${QOR_TIMEOUT_WINE_PART})
  endforeach()
endfunction()
