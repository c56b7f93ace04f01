# Checks the include check (check_includes.cmake) on small stand-in trees that it writes into WORK:
# a clean tree passes, and each tree with one bad include fails with exit code 1 and exactly the
# line that names the edge.
#   cmake -DWORK=<scratch folder> [-DTIMEOUT=<seconds for all its runs>] -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/deadline.cmake)
if(NOT WORK)
  message(FATAL_ERROR "check_includes_test.cmake needs -DWORK=<scratch folder>")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# The clean tree: every kind of include the check allows. Each entry is "file|lines".
set(clean
  "src/platform/game_types.h|#include <cstdint>"
  "src/platform/os.h|#include <string>"
  "src/platform/posix/sim_hooks.h|#include <cstdint>"
  "src/platform/posix/raw_input.h|#include <X11/Xlib.h>"
  "src/platform/posix/os_posix.cpp|#include <unistd.h>\n#include \"platform/os.h\"\n#include \"platform/posix/sim_hooks.h\""
  "src/base/log.h|#include <string_view>\n#include \"platform/os.h\""
  "src/base/log.cpp|#include \"base/log.h\"\n#include \"log.h\""
  "src/editor/editor.h|#include \"base/log.h\"\n#include \"platform/game_types.h\""
  "src/ui/menu.h|#include \"editor/editor.h\""
  "src/ui/menu.cpp|#  include \"menu.h\"\n#include \"ui/menu.h\"\n#include <vector>"
  "sim/world/world.h|#include \"platform/game_types.h\"\n#include <map>"
  "sim/host/host.cpp|#include <dlfcn.h>\n#include \"world/world.h\"\n#include \"platform/posix/sim_hooks.h\""
  "sandbox/render/renderer.h|#include <SDL.h>\n#include \"world/world.h\""
  "sandbox/app/keys.h|#include \"platform/os.h\""
  "sandbox/app/main.cpp|#include \"keys.h\"\n#include \"render/renderer.h\"")

# Each case: name | the file added to the clean tree | its lines | the one line the check must
# print, a regex.
set(cases
  "upward|src/base/upward.cpp|#include \"editor/editor.h\"|src/base/upward\\.cpp: base -> editor \\(\"editor/editor\\.h\"\\) is not down the stack"
  "climbing|src/ui/climbing.cpp|#include \"../editor/editor.h\"|src/ui/climbing\\.cpp: \"\\.\\./editor/editor\\.h\" climbs out of its folder \\(to src/editor/editor\\.h\\): name it from src/, \"editor/editor\\.h\""
  "climbing_in_place|src/ui/in_place.cpp|#include \"../ui/menu.h\"|src/ui/in_place\\.cpp: \"\\.\\./ui/menu\\.h\" climbs out of its folder"
  "sim_into_editor|sim/world/editing.cpp|#include \"editor/editor.h\"|sim/world/editing\\.cpp: sim -> src/editor \\(\"editor/editor\\.h\"\\): sim/ reaches src/ only through src/platform/"
  "sim_climbing_into_src|sim/world/climbing.cpp|#include \"../../src/ui/menu.h\"|sim/world/climbing\\.cpp: \"\\.\\./\\.\\./src/ui/menu\\.h\" climbs out of its folder \\(to src/ui/menu\\.h\\)"
  "sandbox_into_base|sandbox/app/logging.cpp|#include \"base/log.h\"|sandbox/app/logging\\.cpp: sandbox -> src/base \\(\"base/log\\.h\"\\): sandbox/ reaches src/ only through src/platform/"
  "sandbox_into_a_platform_implementation|sandbox/app/os.cpp|#include \"platform/posix/raw_input.h\"|sandbox/app/os\\.cpp: sandbox -> src/platform \\(\"platform/posix/raw_input\\.h\"\\) reaches into a platform implementation"
  "not_standard|src/editor/system.cpp|#include <windows.h>|src/editor/system\\.cpp: <windows\\.h> is not a standard C\\+\\+ header"
  "folder_off_the_stack|src/runtime/run.cpp|#include \"base/log.h\"|src/runtime/run\\.cpp: the folder runtime has no place in the stack")

# Writes the clean tree into `root`, and the file `extra` with `lines` when given.
function(write_tree root extra lines)
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS clean)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 text)
    file(WRITE ${root}/${file} "${text}\n")
  endforeach()
  if(extra)
    file(WRITE ${root}/${extra} "${lines}\n")
  endif()
endfunction()

# The check on `root`: its exit code into `status`, the lines of its faults (one each) into `lines`.
function(run_check root status lines)
  qor_run_timeout(limit)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${check}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err ${limit})
  string(REPLACE "\n" ";" all "${out}${err}")
  # CMake indents the message by two spaces; each fault is indented by two more.
  list(FILTER all INCLUDE REGEX "^    [^ ]")
  list(TRANSFORM all STRIP)
  set(${status} "${result}" PARENT_SCOPE)
  set(${lines} "${all}" PARENT_SCOPE)
endfunction()

set(faults "")
write_tree(${WORK}/clean "" "")
run_check(${WORK}/clean status lines)
if(NOT status EQUAL 0 OR lines)
  list(JOIN lines "\n    " shown)
  string(APPEND faults "  clean: exit ${status}, expected 0 and no fault:\n    ${shown}\n")
else()
  message("passed  clean: exit 0")
endif()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  string(REGEX REPLACE "^[^|]*\\|[^|]*\\|(.*)\\|[^|]*$" "\\1" text "${case}")
  string(REGEX REPLACE "^.*\\|" "" expected "${case}")
  write_tree(${WORK}/${name} ${file} "${text}")
  run_check(${WORK}/${name} status lines)
  list(LENGTH lines count)
  list(JOIN lines "\n      " shown)
  if(NOT status EQUAL 1 OR NOT count EQUAL 1 OR NOT lines MATCHES "^${expected}")
    string(APPEND faults "  ${name}: exit ${status} and ${count} fault lines, expected exit 1 "
      "and the one line\n      ${expected}\n    got:\n      ${shown}\n")
  else()
    message("passed  ${name}: exit 1, ${shown}")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The include check judged trees wrongly:\n${faults}")
endif()
list(LENGTH cases count)
math(EXPR count "${count} + 1")
message("check_includes: all ${count} trees judged as they should be")
